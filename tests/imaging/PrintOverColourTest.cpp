// The photograph laid over a colour in one pass against the whole-image steps
// it stands for, byte for byte: random photographs (every alpha), masks and
// pictures, both merge styles, odd sizes, every vector width, 1, 2 and 4 processors.
#include "ImagingTestHelpers.h"

#include "imaging/SxCompositing.h"
#include "imaging/SxPrintOverColour.h"
#include "imaging/SxToneBlend.h"

#include <gtest/gtest.h>

using namespace imagingtest;

namespace
{
/** The steps one after another, as the effect made them before the pass was one. */
std::vector<juce::uint8> stepByStep (const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask, const SxImageRgbaBytes& picture,
                                     juce::uint32 colour, bool merge, float fade)
{
    // The steps change the cut in place, so they work on a copy and the caller's photograph stays
    // as it was.
    auto cut = makeSxRef<SxImageRgbaBytes> (photo);
    SxImageRgbaBytes image (photo.width, photo.height);
    multiplyAlpha (*cut, mask);
    fill (image, colour);
    if (merge)
    {
        // The faded cut is used twice: laid over the colour, then multiplied with that result.
        // Fading must come first so that both uses see the same reduced alpha.
        fadeAlpha (*cut, fade);
        compositeOver (image, *cut);
        multiplyBlend (image, image, *cut);
    }
    else
    {
        // The fade plays no part here, so without merge both fade values must give the same bytes.
        compositeOver (image, *cut);
    }
    // Comes last, since it works on the alpha that the blends leave behind.
    limitAlphaTo (image, picture);
    return bytesOf (image);
}
} // namespace

TEST (PrintOverColour, GivesTheBytesOfTheStepsOneAfterAnother)
{
    // A 512-bit vector holds 16 four-byte pixels: 64 fills whole vectors, 257 leaves one pixel
    // over, and widths 1 and 7 never fill one.
    struct Size { int w, h; };
    for (const auto size : { Size { 1, 1 }, Size { 7, 3 }, Size { 64, 33 }, Size { 257, 101 } })
        for (const auto colour : { 0xff7d7d7dU, 0x80203040U, 0x00ffffffU, 0xffffffffU, 0x01a0b0c0U })
            for (const bool merge : { true, false })
                for (const float fade : { 0.5f, 0.3f })
                {
                    // Neighbouring seeds keep the three inputs different yet repeatable: 7 x 3
                    // gives 920 for the photograph, 921 for the picture and 922 for the mask.
                    const auto seed = (juce::uint32) (size.w * 131 + size.h);
                    const auto photo = noiseImage (size.w, size.h, seed);
                    const auto picture = noiseImage (size.w, size.h, seed + 1);
                    const auto mask = noiseMask (size.w, size.h, seed + 2);
                    // Opaque and clear pixels (the blend's two short ways) among the rest.
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x)
                        {
                            // This test wins where both patterns meet, as at (0, 0), so the 1 x 1
                            // case is always opaque. Pixel (7, 0) fails it, as 7 % 5 is 2, and is
                            // cleared by the next.
                            if ((x + y) % 5 == 0)
                            {
                                // The first of a pixel's four bytes is its alpha. The mask must be
                                // 255 as well, or the product would fall below opaque.
                                photo->getLine (y)[4 * x] = 255;
                                mask->getLine (y)[x] = 255;
                            }
                            else if ((x + 2 * y) % 7 == 0)
                            {
                                mask->getLine (y)[x] = 0;
                            }
                        }
                    // Worked out once, before any width or processor override, so one reference
                    // serves all nine combinations below.
                    const auto expected = stepByStep (*photo, *mask, *picture, colour, merge, fade);
                    const auto photoBefore = bytesOf (*photo);
                    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
                    for (int cpus : { 1, 2, 4 })
                    {
                        // Both overrides end with each pass of the loop, even when a failed ASSERT
                        // returns early, so later tests see the real machine.
                        ScopedVectorWidth width (limit);
                        ScopedCpuCount scope (cpus);
                        SxImageRgbaBytes image (size.w, size.h);
                        printOverColour (image, *photo, *mask, *picture, colour, merge, fade);
                        ASSERT_EQ (bytesOf (image), expected) << size.w << "x" << size.h << " colour " << colour << " merge " << merge
                                                              << " fade " << fade << " width " << (int) limit << " cpus " << cpus;
                        // The photograph is shared by all nine runs, so a write to it would also
                        // spoil the later ones.
                        ASSERT_EQ (bytesOf (*photo), photoBefore);
                    }
                }
}

TEST (PrintOverColour, MismatchedSizesLeaveTheImageAlone)
{
    const auto photo = noiseImage (9, 7, 3);
    // One row shorter than the others; this alone must stop the call.
    const auto picture = noiseImage (9, 6, 4);
    const auto mask = noiseMask (9, 7, 5);
    // A non-zero fill, so that clearing the image would show up as well as drawing on it.
    auto image = uniformImage (9, 7, 0x11223344u);
    const auto before = bytesOf (*image);
    printOverColour (*image, *photo, *mask, *picture, 0xff808080u, true, 0.5f);
    EXPECT_EQ (bytesOf (*image), before);
}

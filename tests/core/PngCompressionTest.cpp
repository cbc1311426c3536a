/*
 * Writes a small synthetic picture as PNG at various compression levels and filters and reads it
 * back, since these settings may change the file's size but not its pixels. Each test builds the
 * picture, encodes it into memory through a configured format object, then either decodes and
 * compares pixels or compares the files themselves.
 */
#include "core/imageformats/PngImageFormat.h"

#include <gtest/gtest.h>

namespace
{
/** Edges, a gradient and grain, with or without alpha, at an odd size. */
juce::Image makePicture (bool withAlpha)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, 67, 41, true);
    // The fixed seed gives the same grain on each call, so files from separate runs can be
    // compared.
    juce::Random random (5);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto edge = (x / 9 + y / 7) % 2 == 0 ? 180 : 30;
            // Alpha runs from 0 in the first column to 66 * 255 / 66 = 255 in the last, so both
            // ends are covered.
            const auto alpha = withAlpha ? (juce::uint8) (x * 255 / 66) : (juce::uint8) 255;
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (edge + random.nextInt (20)), (juce::uint8) (x * 3), (juce::uint8) (y * 5), alpha));
        }
    return image;
}

juce::MemoryBlock encode (PngImageFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

// A failed assertion leaves only this helper, at the first differing pixel; the caller goes on to
// its next combination, hence the label.
void expectSamePixels (const juce::Image& a, const juce::Image& b, const juce::String& what)
{
    ASSERT_TRUE (b.isValid()) << what;
    ASSERT_EQ (a.getBounds(), b.getBounds()) << what;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB()) << what << " at " << x << ", " << y;
}
} // namespace

TEST (PngCompression, EveryLevelAndFilterReadsBackTheSamePixels)
{
    using Filter = PngImageFormat::Filter;
    for (bool withAlpha : { false, true })
    {
        const auto image = makePicture (withAlpha);
        // Alpha pixels come back through un-premultiply and premultiply; the file
        // written without compression or filtering is the yardstick.
        PngImageFormat stored;
        stored.setCompression ({ 0, Filter::none });
        const auto storedData = encode (stored, image);
        // The stream reads the block in place (false means no copy), so the block must outlive it.
        juce::MemoryInputStream storedIn (storedData, false);
        const auto expected = withAlpha ? stored.decodeImage (storedIn) : image;
        for (int level : { 0, 1, 2, 6, 9 })
            for (auto filter : { Filter::none, Filter::sub, Filter::up, Filter::paeth, Filter::adaptive })
            {
                PngImageFormat format;
                format.setCompression ({ level, filter });
                const auto data = encode (format, image);
                juce::MemoryInputStream in (data, false);
                expectSamePixels (expected, format.decodeImage (in),
                                  "level " + juce::String (level) + " filter " + juce::String ((int) filter) + (withAlpha ? " alpha" : ""));
            }
    }
}

TEST (PngCompression, LevelsOutOfRangeAreClampedAndHigherLevelsAreSmaller)
{
    const auto image = makePicture (false);
    PngImageFormat stored, smallest, below, above;
    stored.setCompression ({ 0, PngImageFormat::Filter::none });
    smallest.setCompression ({ 9, PngImageFormat::Filter::adaptive });
    below.setCompression ({ -5, PngImageFormat::Filter::none });
    above.setCompression ({ 42, PngImageFormat::Filter::adaptive });
    EXPECT_GT (encode (stored, image).getSize(), encode (smallest, image).getSize());
    // Clamping is shown by equal bytes: -5 must write the same file as level 0, and 42 the same as
    // level 9, each with its partner's filter.
    EXPECT_EQ (encode (below, image), encode (stored, image));
    EXPECT_EQ (encode (above, image), encode (smallest, image));
}

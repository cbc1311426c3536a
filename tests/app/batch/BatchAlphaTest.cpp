// A picture with soft transparency through a batch run, as a photographer's
// cut-out goes through it: six bands of alpha 255, 192, 128, 64, 32 and 0 come
// back in the PNG and the TIFF with their own alpha, whichever style the seed
// draws, and the JPEG shows each band laid over white at that alpha.
#include "../AppTestHelpers.h"
#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxRandom.h"

#include <array>
#include <functional>
#include <map>

namespace
{
constexpr std::array<int, 6> bandAlphas { 255, 192, 128, 64, 32, 0 };
constexpr int bandWidth = 60, pictureWidth = bandWidth * 6, pictureHeight = 120;
// The effects' blurs and sharpening reach across a band's edge by less than this.
constexpr int edgeMargin = 22;

juce::File writeBandPicture (const juce::File& target)
{
    SxImageRgbaBytes picture (pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            picture.getLineWords (y)[x] = makeSxColour ((juce::uint8) bandAlphas[(size_t) (x / bandWidth)], 200, 120, 60);
    EXPECT_TRUE (writeImageFile (target, picture, {}).wasOk());
    return target;
}

/** For each band, the alphas of its inner pixels furthest from the band's own. */
std::array<int, 6> furthestAlphas (const SxImageRgbaBytes& image)
{
    std::array<int, 6> furthest {};
    for (int band = 0; band < 6; ++band)
    {
        const int expected = bandAlphas[(size_t) band];
        furthest[(size_t) band] = expected;
        for (int y = edgeMargin; y < pictureHeight - edgeMargin; ++y)
            for (int x = band * bandWidth + edgeMargin; x < (band + 1) * bandWidth - edgeMargin; ++x)
            {
                const int a = image.getLine (y)[4 * x];
                if (std::abs (a - expected) > std::abs (furthest[(size_t) band] - expected))
                    furthest[(size_t) band] = a;
            }
    }
    return furthest;
}

/** The mean of a channel (1 red, 2 green, 3 blue) over a band's inner pixels. */
double bandMean (const SxImageRgbaBytes& image, int band, const std::function<double (const juce::uint8*)>& value)
{
    double sum = 0.0;
    int count = 0;
    for (int y = edgeMargin; y < pictureHeight - edgeMargin; ++y)
        for (int x = band * bandWidth + edgeMargin; x < (band + 1) * bandWidth - edgeMargin; ++x, ++count)
            sum += value (image.getLine (y) + 4 * x);
    return sum / count;
}

double luminance (double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }
} // namespace

TEST (BatchAlpha, EveryBandKeepsItsAlphaInThePngAndTiffAndTheJpegLaysItOverWhite)
{
    apptest::FreshHome home;
    const auto input = writeBandPicture (home.home.file ("steps.png"));

    for (int seed : { 3, 17, 29 })
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        std::map<juce::String, SxRef<SxImageRgbaBytes>> written;
        for (const char* name : { "out.png", "out.tif", "out.jpg" })
        {
            const auto output = home.home.file (juce::String (seed) + name);
            const auto line = "-r " + input.getFullPathName() + "," + output.getFullPathName();
            auto component = apptest::startedComponent (line);
            component->handleCommandLine (line);
            ASSERT_TRUE (component->batchMode) << line;
            seedSharedRandom (seed);
            seedThreadRandom (seed);
            ASSERT_EQ (component->runBatchRender(), 0) << name;
            written[name] = loadImageFile (output.getFullPathName());
            ASSERT_NE (written[name], nullptr) << name;
            ASSERT_EQ (written[name]->width, pictureWidth) << name;
        }

        const std::array<int, 6> expected = bandAlphas;
        const auto png = furthestAlphas (*written["out.png"]), tiff = furthestAlphas (*written["out.tif"]);
        for (int band = 0; band < 6; ++band)
        {
            EXPECT_NEAR (png[(size_t) band], expected[(size_t) band], 2) << "PNG, band " << band;
            EXPECT_NEAR (tiff[(size_t) band], expected[(size_t) band], 2) << "TIFF, band " << band;
        }
        // The framework's own PNG reader agrees (premultiplied, its alpha is the file's).
        const auto framework = juce::ImageFileFormat::loadFrom (home.home.file (juce::String (seed) + "out.png"));
        ASSERT_TRUE (framework.isValid());
        for (int band = 0; band < 6; ++band)
            EXPECT_NEAR ((int) framework.getPixelAt (band * bandWidth + bandWidth / 2, pictureHeight / 2).getAlpha(),
                         bandAlphas[(size_t) band], 2) << "band " << band;

        // The JPEG: each band's colour in the PNG laid over white at its alpha.
        const auto& straight = *written["out.png"];
        const auto& jpeg = *written["out.jpg"];
        for (int band = 0; band < 6; ++band)
        {
            const auto overWhite = [] (const juce::uint8* p)
            {
                const double a = p[0] / 255.0;
                return luminance (p[1] * a + 255.0 * (1.0 - a), p[2] * a + 255.0 * (1.0 - a), p[3] * a + 255.0 * (1.0 - a));
            };
            const auto shown = [] (const juce::uint8* p) { return luminance (p[1], p[2], p[3]); };
            EXPECT_NEAR (bandMean (jpeg, band, shown), bandMean (straight, band, overWhite), 3.0) << "JPEG, band " << band;
        }
    }
}

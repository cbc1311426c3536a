// A photographer's soft edge through every style the strip offers. Two pictures
// with soft transparency, a feathered cut-out of a portrait whose clear pixels
// are black (as editors leave them) and one colour in bands of alpha, each go
// through every style as a click in the strip applies it and are written as Save
// Image writes a PNG; each is set beside its opaque twin (the whole portrait, the
// bands made opaque) through the same style with the same random draws. A style
// changes colour, never coverage: the alpha comes back within 2 levels of the
// source everywhere, an opaque pixel stays 255, and every pixel where the
// picture shows (alpha 32 and up) keeps within 6 levels of the twin's colour: a
// blur or sharpen that let the clear pixels' black into the soft edge moves
// hundreds of them.
#include "AppTestHelpers.h"
#include "app/GenericAppComponentLayers.h"
#include "app/document/ImageDocument.h"
#include "app/document/ImageOpener.h"
#include "app/render/RenderThread.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/MainComponentStyles.h"
#include "app/undo/EffectHistory.h"
#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/SxPixelHelpers.h"
#include "imaging/ProgramRandom.h"
#include "imaging/SxBlurs.h"
#include "platform/FolderListing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int portraitSide = 300;
constexpr int featherRadius = 9; // two box passes: an 18-pixel feather
constexpr std::array<int, 6> bandAlphas { 255, 192, 128, 64, 32, 0 };
constexpr int bandWidth = 50, bandHeight = 120;
const juce::uint32 bandColour = makeSxColour (255, 200, 120, 40);

constexpr int alphaTolerance = 2;
constexpr int colourTolerance = 6;
constexpr int shownAlpha = 32; // from here on a pixel's colour is seen

/** A portrait as the styles meet one: a lit backdrop, a face, an orange suit with a
    weave, hair, hard edges between them, and sensor noise. */
SxRef<SxImageRgbaBytes> makePortrait()
{
    auto picture = makeSxRef<SxImageRgbaBytes> (portraitSide, portraitSide);
    juce::Random noise (85);
    const float c = portraitSide / 2.0f;
    for (int y = 0; y < portraitSide; ++y)
        for (int x = 0; x < portraitSide; ++x)
        {
            float r = 90.0f + 0.3f * (float) x, g = 110.0f + 0.2f * (float) y, b = 150.0f - 0.2f * (float) x; // backdrop
            const float fx = ((float) x - c) / 55.0f, fy = ((float) y - 105.0f) / 70.0f;
            if (fx * fx + fy * fy < 1.0f)
            {
                const float shade = 1.0f - 0.35f * fx; // light from the left
                r = 225.0f * shade, g = 180.0f * shade, b = 150.0f * shade;
                if (fy < -0.55f)
                    r = 70.0f, g = 45.0f, b = 30.0f; // hair
            }
            if (y > 185 && std::abs ((float) x - c) < 40.0f + 0.9f * (float) (y - 185))
            {
                const float weave = ((x / 3 + y / 3) % 2) != 0 ? 12.0f : -12.0f;
                r = 200.0f + weave, g = 120.0f + weave / 2, b = 40.0f;
            }
            const float n = (float) noise.nextInt (17) - 8.0f;
            const auto byte = [n] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) (v + n)); };
            picture->getLineWords (y)[x] = makeSxColour (255, byte (r), byte (g), byte (b));
        }
    return picture;
}

/** The portrait cut out by an ellipse feathered over 18 pixels, black where it
    is clear, as editors leave a cut-out's clear pixels: a blur or sharpen that
    does not weight colour by alpha carries that black into the soft edge. */
SxRef<SxImageRgbaBytes> makeCutOut (const SxImageRgbaBytes& portrait)
{
    SxImageAlphaByte mask (portraitSide, portraitSide);
    const float c = portraitSide / 2.0f;
    for (int y = 0; y < portraitSide; ++y)
        for (int x = 0; x < portraitSide; ++x)
        {
            const float ex = ((float) x - c) / 120.0f, ey = ((float) y - c) / 140.0f;
            mask.getLine (y)[x] = ex * ex + ey * ey < 1.0f ? 255 : 0;
        }
    boxBlurAlpha (mask, mask, (float) featherRadius);
    boxBlurAlpha (mask, mask, (float) featherRadius);

    auto cutOut = makeSxRef<SxImageRgbaBytes> (portrait);
    for (int y = 0; y < portraitSide; ++y)
        for (int x = 0; x < portraitSide; ++x)
        {
            auto* pixel = cutOut->getLine (y) + 4 * x;
            pixel[0] = mask.getLine (y)[x];
            if (pixel[0] == 0)
                pixel[1] = pixel[2] = pixel[3] = 0;
        }
    return cutOut;
}

SxRef<SxImageRgbaBytes> makeBands()
{
    auto picture = makeSxRef<SxImageRgbaBytes> (bandWidth * (int) bandAlphas.size(), bandHeight);
    for (int y = 0; y < bandHeight; ++y)
        for (int x = 0; x < picture->width; ++x)
            picture->getLineWords (y)[x] = (bandColour & ~0xffu) | (juce::uint32) bandAlphas[(size_t) (x / bandWidth)];
    return picture;
}

SxRef<SxImageRgbaBytes> opaqueTwin (const SxImageRgbaBytes& picture)
{
    auto twin = makeSxRef<SxImageRgbaBytes> (picture);
    for (int y = 0; y < twin->height; ++y)
        for (int x = 0; x < twin->width; ++x)
            twin->getLine (y)[4 * x] = 255;
    return twin;
}

/** What one style did to a soft picture beside its opaque twin. */
struct Departures
{
    int alphaLostWorst = 0, alphaGainedWorst = 0, alphaOff = 0, opaqueBelow = 0;
    int colourWorst = 0, colourOff = 0, shown = 0;
};

Departures compare (const SxImageRgbaBytes& source, const SxImageRgbaBytes& soft, const SxImageRgbaBytes& twin)
{
    Departures d;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
        {
            const auto* s = source.getLine (y) + 4 * x;
            const auto* o = soft.getLine (y) + 4 * x;
            const auto* t = twin.getLine (y) + 4 * x;
            d.alphaLostWorst = std::max (d.alphaLostWorst, s[0] - o[0]);
            d.alphaGainedWorst = std::max (d.alphaGainedWorst, o[0] - s[0]);
            d.alphaOff += std::abs (s[0] - o[0]) > alphaTolerance ? 1 : 0;
            d.opaqueBelow += s[0] == 255 && o[0] < 255 ? 1 : 0;
            if (s[0] >= shownAlpha)
            {
                ++d.shown;
                int worst = 0;
                for (int ch = 1; ch < 4; ++ch)
                    worst = std::max (worst, std::abs (o[ch] - t[ch]));
                d.colourWorst = std::max (d.colourWorst, worst);
                d.colourOff += worst > colourTolerance ? 1 : 0;
            }
        }
    return d;
}

/** Every style the strip offers: the files of the folder the program reads them from. */
std::vector<juce::File> shippedStyles()
{
    std::vector<juce::File> styles;
    for (const auto& file : platform::listFiles (builtincontent::getEffectPresetFolder(), {}))
        if (file.getFileExtension().equalsIgnoreCase (".pre"))
            styles.push_back (file);
    std::sort (styles.begin(), styles.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return styles;
}

/** The product's window, in which each picture is opened, given a style by a
    click in the strip, and saved as a PNG through Save Image. */
struct StyleWindow
{
    StyleWindow()
        : window (std::make_unique<QeltMainWindow> (apptest::startedComponent())),
          main (dynamic_cast<GenericAppComponentLayers*> (window->getMainComponent()))
    {
    }

    ~StyleWindow()
    {
        if (main != nullptr)
            for (auto* layer : main->getLayerManager()->getLayers())
                layer->removeControls();
        window.reset();
    }

    /** The file that Save Image wrote, read back; null on any failure (reported). */
    SxRef<SxImageRgbaBytes> throughTheStrip (const juce::File& picture, const juce::File& style, const juce::File& target)
    {
        SxRef<SxImageRgbaBytes> saved;
        [&]
        {
            ASSERT_NE (main, nullptr);
            // A fresh project on the picture, as an open that was not asked to save first.
            ASSERT_TRUE (main->getImageDocument().getOpener().openImage (picture.getFullPathName(), false).wasOk());
            ASSERT_TRUE (settle());

            auto& undo = main->getEffectHistory()->getUndo();
            const int before = undo.getIndex();
            main->getStyles()->getCallbacks().presetChosen (style.getFullPathName());
            ASSERT_TRUE (apptest::pumpUntil ([&] { return undo.getIndex() != before; })) << style.getFileName() << " never applied";
            ASSERT_TRUE (settle());

            auto choosers = std::make_unique<apptest::ScriptedChoosers>();
            choosers->answers.add (target.getFullPathName());
            main->setFileChoosers (std::move (choosers));
            target.deleteFile();
            main->saveImage();
            ASSERT_TRUE (target.existsAsFile()) << target.getFileName();
            saved = loadImageFile (target.getFullPathName());
        }();
        return saved;
    }

    /** Until no render runs or waits. */
    bool settle()
    {
        return apptest::pumpUntil ([&]
        {
            return ! main->isBusyRendering() && RenderThread::getCurrent() == nullptr
                   && ! main->isTimerRunning (GenericAppComponent::styleTimer);
        });
    }

    std::unique_ptr<QeltMainWindow> window;
    GenericAppComponentLayers* main = nullptr;
};
} // namespace

// The styles are dealt into groups, one test each, so the suite's shards run
// them side by side: every style lands in exactly one group.
constexpr int styleGroups = 4;

class SoftEdgeStyles : public ::testing::TestWithParam<int>
{
};

TEST_P (SoftEdgeStyles, EveryShippedStyleKeepsTheSoftEdgeItsCoverageAndItsColours)
{
    // Every render's grain and dithers follow from one seed, so a picture and its
    // twin meet the same draws (this binary holds nothing else the seed could upset).
    fixProgramRandom (85);
    apptest::FreshHome home;
    ASSERT_TRUE (builtincontent::installEffectPresets (true).ok());
    const auto styles = shippedStyles();
    ASSERT_GE (styles.size(), 18u);

    const auto portrait = makePortrait();
    struct Input
    {
        const char* name;
        SxRef<SxImageRgbaBytes> soft, twin; // the twin: the picture whole and opaque
        juce::File softFile, twinFile;
    };
    const auto bands = makeBands();
    std::array<Input, 2> inputs { Input { "cut-out", makeCutOut (*portrait), portrait, {}, {} },
                                  Input { "bands", bands, opaqueTwin (*bands), {}, {} } };
    for (auto& input : inputs)
    {
        input.softFile = home.home.file (juce::String (input.name) + ".png");
        input.twinFile = home.home.file (juce::String (input.name) + " opaque.png");
        ASSERT_TRUE (writeImageFile (input.softFile, *input.soft, {}).wasOk());
        ASSERT_TRUE (writeImageFile (input.twinFile, *input.twin, {}).wasOk());
    }

    StyleWindow strip;
    std::printf ("%-24s %-8s %6s %6s %8s %8s %7s %9s\n", "style", "picture", "lost", "gained", ">2 off", "opaque<", "colour", "colour>6");
    for (size_t index = (size_t) GetParam(); index < styles.size(); index += (size_t) styleGroups)
    {
        const auto& style = styles[index];
        const auto name = style.getFileNameWithoutExtension();
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (name + ", " + input.name);
            const auto soft = strip.throughTheStrip (input.softFile, style, home.home.file ("soft.png"));
            const auto twin = strip.throughTheStrip (input.twinFile, style, home.home.file ("twin.png"));
            ASSERT_NE (soft, nullptr);
            ASSERT_NE (twin, nullptr);
            ASSERT_EQ (soft->width, input.soft->width);
            ASSERT_EQ (soft->height, input.soft->height);
            ASSERT_EQ (twin->width, input.soft->width);
            ASSERT_EQ (twin->height, input.soft->height);

            const auto d = compare (*input.soft, *soft, *twin);
            std::printf ("%-24s %-8s %6d %6d %8d %8d %7d %9d\n", name.toRawUTF8(), input.name, d.alphaLostWorst,
                         d.alphaGainedWorst, d.alphaOff, d.opaqueBelow, d.colourWorst, d.colourOff);
            std::fflush (stdout);
            EXPECT_EQ (d.alphaOff, 0) << "alpha lost up to " << d.alphaLostWorst << ", gained up to " << d.alphaGainedWorst;
            EXPECT_EQ (d.opaqueBelow, 0);
            EXPECT_EQ (d.colourOff, 0)
                << "colour up to " << d.colourWorst << " off the twin's, at " << d.colourOff << " of " << d.shown << " shown pixels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Groups, SoftEdgeStyles, ::testing::Range (0, styleGroups));

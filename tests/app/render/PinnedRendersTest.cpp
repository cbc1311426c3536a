// The pictures the user gets, pinned byte for byte: every built-in style over a
// small photograph, a project rendered before a save and after it is opened
// again, and the files a batch run writes. Structural work on the layers and
// the main component must leave every one of these bytes as it is; a change
// that means to alter a picture updates the pins in the same commit and says why.
#include "../../layers/BrushStack.h"
#include "../../layers/LayerTestSupport.h"
#include "AppTestHelpers.h"
#include "app/GenericAppComponentLayers.h"
#include "app/document/ImageDocument.h"
#include "app/document/ImageOpener.h"
#include "app/styles/BuiltinContent.h"
#include "core/PlatformQueries.h"
#include "core/resources/EmbeddedResources.h"
#include "imaging/SxRandom.h"
#include "layers/stack/Layer.h"
#include "workspace/browser/StyleFiles.h"
#include "workspace/browser/StyleRendering.h"
#include "layers/stack/LayerTypeRegistry.h"

#include "PinHashing.h"

#include <map>

namespace
{
using layertest::hashOf;

using pintest::hashOfBytes;
using pintest::hex;

/** A photograph with gradients, an edge and noise, as the styles' filters meet them. */
SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    // A generator of its own with a fixed seed gives the same noise on each run, whatever the
    // shared generators have drawn. One number is drawn per pixel, row by row, so changing the
    // loop order would change the picture and the pins.
    juce::Random noise (17);
    for (int y = 0; y < height; ++y)
    {
        auto* row = photo->getLineWords (y);
        for (int x = 0; x < width; ++x)
        {
            // For 120 by 80 the brighter block starts at x 61 and y 27, since 80 / 3 is 26 in
            // whole numbers.
            const int edge = x > width / 2 && y > height / 3 ? 70 : 0;
            // The limit is needed at the bright corner: at x 119, y 79 of 120 by 80 the sum is 30
            // + 148 + 39 + 70 = 287 before noise, which becomes 255.
            const int grey = juce::jlimit (0, 255, 30 + x * 150 / width + y * 40 / height + edge + noise.nextInt (30));
            row[x] = makeSxColour (255, (juce::uint8) grey, (juce::uint8) grey, (juce::uint8) grey);
        }
    }
    return photo;
}

/** The photograph written as a PNG the opener reads as a user's file. */
juce::File writePhotograph (const juce::File& target, int width, int height)
{
    const auto photo = makePhotograph (width, height);
    juce::Image image (juce::Image::RGB, width, height, false);
    {
        // The inner block ends the write access before the encoder reads the image.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The three colour channels hold the same grey, so one byte of the word gives them
                // all.
                const auto v = (juce::uint8) (photo->getLineWords (y)[x] & 0xff);
                pixels.setPixelColour (x, y, juce::Colour (v, v, v));
            }
    }
    // JUCE's file stream appends to an existing file, so an old picture would otherwise stay in
    // front of the new one.
    target.deleteFile();
    juce::FileOutputStream out (target);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return target;
}

/** Prints what a pin table would hold, so an intended change can be pinned anew. */
template <class Table>
std::string describe (const Table& table)
{
    std::string text;
    // A row comes out as source text, such as { "out.png", 0x8179fd867bc93b6eull }, and can be
    // pasted into the table as it stands.
    for (const auto& [name, hash] : table)
        text += "        { \"" + juce::String (name).toStdString() + "\", " + hex (hash).toStdString() + "ull },\n";
    return text;
}

// Fixes the processor count for a scope. The destructor also runs when an assertion returns early,
// so the count does not reach later tests. It clears the source and does not bring back an earlier
// one, so these should not be nested.
struct CpuCount
{
    explicit CpuCount (int n) { setCpuCountSourceForTesting ([n] { return n; }); }
    ~CpuCount() { setCpuCountSourceForTesting (nullptr); }
};
} // namespace

TEST (PinnedRenders, EveryBuiltInStyleRendersTheBytesItRenderedBefore)
{
    LayerTypeRegistry layerTypes;
    addProductLayerTypes (layerTypes);
    testsupport::FakeAppServices services;
    // Puts the style files into the folder the loop reads from, so it has to come first.
    ASSERT_TRUE (builtincontent::installEffectPresets (true).ok());
    const auto photo = makePhotograph (120, 80);

    std::map<std::string, juce::uint64> rendered;
    // Takes the entries at 1, 3, 5 and so on as style names. Reordering the table can therefore
    // change which files are rendered.
    for (int i = 1; i < presetResourceTable.numEntries; i += 2)
    {
        const juce::String style (presetResourceTable.entries[i].name);
        const auto read = stylefiles::readStyleFile (builtincontent::getEffectPresetFolder().getChildFile (style));
        ASSERT_TRUE (read.ok) << style << ": " << read.error;
        // Seeding inside the loop starts each style from the same generator state, so its hash
        // does not depend on the styles rendered before it.
        seedSharedRandom (23);
        seedThreadRandom (23);
        // The 120 repeats the photograph's width from above, giving a scale of about 0.117. Change
        // the two together.
        auto picture = stylerendering::renderEffectStyle (layerTypes, read.set, *photo, 120.0f / 1024.0f);
        ASSERT_NE (picture, nullptr) << style;
        rendered[style.toStdString()] = hashOf (*picture);
    }

    const std::map<std::string, juce::uint64> pinned {
#include "PinnedStyleRenders.inc"
    };
    // Comparing whole maps also catches a style that was added or has gone missing, besides a
    // changed hash.
    EXPECT_EQ (rendered, pinned) << "the renders now:\n" << describe (rendered);
}

namespace
{
/** The product's main component in its window with a photograph opened as a
    user opens one (its default stack drawn from the seeded generator) and one
    layer of each type holding strokes across the picture. */
struct PinnedProject : apptest::MainWindowTest<>
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (MainWindowTest::SetUp());
        seedSharedRandom (31);
        seedThreadRandom (31);
        const auto input = writePhotograph (home.home.file ("photo.png"), 150, 100);
        ASSERT_TRUE (main->getImageDocument().getOpener().openImage (input.getFullPathName(), false).wasOk());
        // The condition is never true, so messages are pumped until the limit of 200 runs out.
        // Work the open has posted gets its turn before layers are added.
        apptest::pumpUntil ([] { return false; }, 200);

        const auto& prototypes = main->getLayerGroups()[0].prototypes;
        int seed = 3;
        for (auto* prototype : prototypes)
        {
            auto* layer = main->addLayerFromPrototype (prototype, false);
            ASSERT_NE (layer, nullptr);
            // The seed rises with each layer, 3, 4, 5 and on, so no two layers get their strokes
            // from the same seed. The 150 and 100 are the photograph's size.
            const auto strokes = brushstack::wanderingStrokes (5, 30, 150, 100, 14.0f, seed++);
            if (auto* paint = dynamic_cast<CorvellaPaintLayer*> (layer))
            {
                paint->getAddon()->strokes = strokes;
                // The strokes are stored directly, not drawn with a tool, so the flag is raised by
                // hand.
                paint->strokesDirty = true;
            }
            else if (auto* autoPaint = dynamic_cast<CorvellaAutoLayer*> (layer))
            {
                for (const auto& stroke : strokes)
                {
                    // This layer type keeps its strokes as SxStroke, so each one is rebuilt. The
                    // diameter is not among the constructor's arguments and is copied separately.
                    SxStroke s (SxPointList (stroke.mLine), stroke.strokeStyle, 1.0f);
                    s.mDiameter = stroke.mDiameter;
                    autoPaint->getBrushAddon().strokes.add (s);
                }
            }
        }
        main->getLayerManager()->markAllNeedRender();
    }
    void TearDown() override
    {
        for (auto* layer : main->getLayerManager()->getLayers())
            layer->removeControls();
        MainWindowTest::TearDown();
    }

    testsupport::RecordingMessageBox messages;
};
} // namespace

TEST_F (PinnedProject, AProjectRendersTheSameBytesBeforeASaveAndAfterItIsOpenedAgain)
{
    ASSERT_EQ (main->getLayerManager()->getNumLayers(), 5);
    // The same seeds are set again before the second render. The save and open in between may draw
    // numbers, and a different generator state could change the picture.
    seedSharedRandom (37);
    seedThreadRandom (37);
    auto before = main->renderHiRes (true);
    ASSERT_NE (before, nullptr);
    EXPECT_EQ (before->width, 150);
    const auto beforeHash = hashOf (*before);

    const auto project = home.home.file ("pinned.cvp");
    main->getUserSettings().setValue ("ImagePath", project.getFullPathName());
    main->getUserSettings().setValue ("freshProject", false);
    // The fixture holds main by a more general type, and saveProject is reached through the cast.
    // A cast to a reference throws if the type is wrong, where a pointer would come back null.
    dynamic_cast<GenericAppComponentLayers&> (*main).saveProject (false);
    ASSERT_TRUE (project.existsAsFile());

    // Empties the stack, so the five layers counted after the open must have come from the file.
    main->getLayerManager()->removeAllLayers (false, true);
    main->openProject (project);
    EXPECT_TRUE (messages.shown.empty());
    ASSERT_EQ (main->getLayerManager()->getNumLayers(), 5);
    seedSharedRandom (37);
    seedThreadRandom (37);
    auto after = main->renderHiRes (true);
    ASSERT_NE (after, nullptr);

    // The two checks separate two kinds of change: this one fails when saving and opening alter
    // the picture, the next when the render itself differs from the pin.
    EXPECT_EQ (hex (hashOf (*after)), hex (beforeHash));
    EXPECT_EQ (hex (beforeHash), "0xd0b09c3a408dc3e3");
}

TEST (PinnedBatch, ABatchRunWritesTheBytesItWroteBefore)
{
    apptest::FreshHome home;
    const auto input = writePhotograph (home.home.file ("in.png"), 160, 110);
    std::map<std::string, juce::uint64> written;
    for (const char* name : { "out.png", "out.jpg", "out.tif" })
        for (int cpus : { 1, 3 })
        {
            // Set before the component is made, so its start-up and the render see the same count.
            CpuCount count (cpus);
            // The count leads the name, as in 1out.png and 3out.png, so a run cannot pass on the
            // file an earlier one wrote.
            const auto output = home.home.file (juce::String (cpus) + name);
            const auto line = "-r " + input.getFullPathName() + "," + output.getFullPathName();
            auto component = apptest::startedComponent (line);
            component->handleCommandLine (line);
            ASSERT_TRUE (component->batchMode) << line;
            // Seeded after start-up and command line handling, so numbers drawn there do not shift
            // the render.
            seedSharedRandom (41);
            seedThreadRandom (41);
            ASSERT_EQ (component->runBatchRender(), 0) << name;
            juce::MemoryBlock bytes;
            ASSERT_TRUE (output.loadFileAsData (bytes)) << name;
            // Hashes the file and not its pixels, so a change in how a format is encoded also
            // breaks the pin.
            const auto hash = hashOfBytes (bytes);
            // The run on one processor comes first and stores the hash that the run on three must
            // match. With the order reversed, the lookup would compare against a fresh zero entry.
            if (cpus == 1)
                written[name] = hash;
            else
                EXPECT_EQ (hex (hash), hex (written[name])) << name << " on " << cpus << " processors";
        }

    const std::map<std::string, juce::uint64> pinned {
        { "out.jpg", 0x5182be7e53b2011cull }, { "out.png", 0x8179fd867bc93b6eull }, { "out.tif", 0xc98ec38d3fa76538ull },
    };
    EXPECT_EQ (written, pinned) << "the files now:\n" << describe (written);
}

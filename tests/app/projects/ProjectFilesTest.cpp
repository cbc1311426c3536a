/*
 * Checks how a project (layer stack, colour history, resolution and photograph) is written to one
 * file and read back. The fixture supplies a small stack, colours and a noisy photograph; most
 * tests save these, damage or rebuild the file by hand, and then look at what readProjectFile
 * returns. Both the tagged current form and the older untagged one are covered. Other tests hold
 * the save to leaving the previous file untouched when it is refused or killed, and the opening of
 * a project with very many keys to linear time.
 */
#include "TestSupport.h"
#include "ManyKeys.h"
#include "../../layers/LayerTestSupport.h"
#include "AppTestHelpers.h"
#include "../savechild/KilledSave.h"
#include "app/document/ProjectFiles.h"
#include "core/SxImageRecords.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace projectfiles;

/** A photograph with noise, so compression cannot hide a lost or moved pixel. */
SxRef<SxImageRgbaBytes> makeNoisyPhotograph (int width, int height, juce::uint32 seed = 7)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::Random random ((juce::int64) seed);
    for (int y = 0; y < height; ++y)
    {
        auto* row = photo->getLineWords (y);
        // The top byte of each word is fixed at 255 and the other 24 bits are random; the fixed
        // seed gives the same picture on every run.
        for (int x = 0; x < width; ++x)
            row[x] = (juce::uint32) random.nextInt() | 0xff000000u;
    }
    return photo;
}

using testsupport::samePixels;

// Members are built in the order they stand, so shell has to come before stack, which takes its
// address, and manager after stack, which it refers to. A test that needs another photograph
// assigns original before it calls savedProject, which reads the member at the time of the call.
struct ProjectFilesFixture : ::testing::Test
{
    ProjectFilesFixture()
    {
        // 0.125 is a power of two and so exact in a float; the round trip looks for it, and for
        // the selection, at index 1.
        auto paint = layertest::makeStandIn ("CorvellaPaintLayer");
        paint->amount = 0.125f;
        manager.addLayerOnTop (std::move (paint));
        manager.addLayerOnTop (layertest::makeStandIn ("CorvellaColorizeLayer"));
        manager.selectLayer (manager.getLayer (1), true);
        colours.setColours ({ 0xff102030u, 0x80405060u });
    }

    // The two default resolutions differ so that swapped axes would show. A failed save is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value; the
    // test then goes on with the path.
    juce::File savedProject (const juce::String& name, Resolution resolution = { 300.0, 150.0 })
    {
        auto file = home.home.file (name);
        const auto result = saveProject (file, manager, colours, *original, resolution);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return file;
    }

    apptest::FreshHome home;
    layertest::FakeLayerShell shell;
    layertest::StandInPrototypes prototypes;
    layertest::Stack stack { nullptr, &shell };
    LayerManager& manager = stack.manager;
    ColorHistoryAddon colours;
    SxRef<SxImageRgbaBytes> original = makeNoisyPhotograph (61, 37);
};

TEST_F (ProjectFilesFixture, ARoundTripRestoresStackColoursResolutionAndPhotograph)
{
    const auto file = savedProject ("round.cvp");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 4u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "VER2");

    const auto contents = readProjectFile (file);
    ASSERT_TRUE (contents.result.wasOk()) << contents.result.getErrorMessage();
    ASSERT_NE (contents.original, nullptr);
    EXPECT_TRUE (samePixels (*contents.original, *original));
    EXPECT_TRUE (contents.hasResolution);
    EXPECT_DOUBLE_EQ (contents.resolution.horizontal, 300.0);
    EXPECT_DOUBLE_EQ (contents.resolution.vertical, 150.0);

    layertest::Stack reopenedStack;
    auto& reopened = reopenedStack.manager;
    reopened.restoreDocument (contents.set, nullptr, nullptr);
    EXPECT_EQ (layertest::classNamesOf (reopened), layertest::classNamesOf (manager));
    EXPECT_FLOAT_EQ (dynamic_cast<layertest::StandInLayer&> (*reopened.getLayer (1)).amount, 0.125f);
    EXPECT_EQ (reopened.getSelectedLayer(), reopened.getLayer (1));

    ColorHistoryAddon readColours;
    ASSERT_TRUE (readColours.readFromPropertySet (contents.set));
    EXPECT_EQ (readColours.getColours(), colours.getColours());
}

TEST_F (ProjectFilesFixture, AnIncompleteProjectIsRefusedWithAMessage)
{
    const auto file = savedProject ("whole.cvp");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    // Cut inside the tag, the pair count, a key, and the photograph's text.
    for (size_t length : { (size_t) 2, (size_t) 6, (size_t) 20, bytes.getSize() / 2, bytes.getSize() - 2 })
    {
        SCOPED_TRACE (length);
        const auto cut = home.home.file ("cut.cvp");
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), length));
        auto contents = readProjectFile (cut);
        EXPECT_TRUE (contents.result.failed());
        EXPECT_TRUE (contents.result.getErrorMessage().contains ("cut.cvp"));
        // A failed read hands back nothing half-filled: even the cut two bytes before the end,
        // with nearly the whole project readable, must leave the photograph null and the set
        // empty.
        EXPECT_EQ (contents.original, nullptr);
        EXPECT_EQ (contents.set.getAllProperties().size(), 0);
    }
}

TEST_F (ProjectFilesFixture, AProjectWithoutItsPhotographIsRefused)
{
    // saveDocument on its own stores the layer stack without the photograph. writeProjectFile
    // accepts such a set, so the refusal has to come from the reader.
    SxPropertySet set;
    ASSERT_TRUE (manager.saveDocument (set, nullptr));
    const auto file = home.home.file ("empty.cvp");
    ASSERT_TRUE (writeProjectFile (file, set).wasOk());

    const auto contents = readProjectFile (file);
    EXPECT_TRUE (contents.result.failed());
    EXPECT_TRUE (contents.result.getErrorMessage().contains ("photograph"));
}

TEST_F (ProjectFilesFixture, TheOlderUntaggedFormStillReads)
{
    SxPropertySet set;
    ASSERT_TRUE (manager.saveDocument (set, nullptr));
    const auto xml = set.createXml();
    ASSERT_NE (xml, nullptr);

    // The older form has no tag: a 32-bit 1, the XML as zero-terminated UTF-8, then the photograph
    // as an image chunk. The reader has to tell it from the current form, which starts with VER2.
    juce::MemoryOutputStream out;
    out.writeInt (1);
    out.writeString (xml->toString());
    ASSERT_TRUE (writeImageChunk (*original, out));
    const auto file = home.home.file ("old.cvp");
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));

    const auto contents = readProjectFile (file);
    ASSERT_TRUE (contents.result.wasOk()) << contents.result.getErrorMessage();
    EXPECT_FALSE (contents.hasResolution) << "the older form keeps the open document's resolution";
    EXPECT_TRUE (samePixels (*contents.original, *original));
    EXPECT_EQ (contents.set.getIntValue ("LayerCount"), 2);

    // Text that is not XML, or not UTF-8, is not a project.
    for (const char* text : { "not xml", "<plist>\xff\xfe</plist>" })
    {
        juce::MemoryOutputStream bad;
        bad.writeInt (1);
        // The extra byte is the terminating zero that writeString would have added, so "not xml"
        // makes a file of 4 + 7 + 1 = 12 bytes. The bytes ff and fe occur in no valid UTF-8 text.
        bad.write (text, std::strlen (text) + 1);
        ASSERT_TRUE (file.replaceWithData (bad.getData(), bad.getDataSize()));
        EXPECT_TRUE (readProjectFile (file).result.failed()) << text;
    }
}

TEST_F (ProjectFilesFixture, APhotographTooLargeForTheFormatIsRefusedAndTheOldFileKept)
{
    const auto file = savedProject ("kept.cvp");
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    // One pixel wider than the 32767 named in the message, while a height of 2 keeps the picture
    // at 32768 x 2 x 4 = 262,144 bytes.
    original = makeSxRef<SxImageRgbaBytes> (32768, 2);
    const auto result = saveProject (file, manager, colours, *original, {});
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("32767"));

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);
}

TEST_F (ProjectFilesFixture, ResolutionsOutsideTheSensibleRangeReadAsTheDefault)
{
    // Whatever a damaged or hostile project states, the saved files' density stays sane.
    struct Case { const char* stored; double read; };
    // The upper limit is inclusive: 100000 is kept and 100001 falls back to the default. Zero and
    // the negative value are refused while 0.5 is kept. NaN compares false with every number, so a
    // check that only looked for values below or above the limits would let it pass.
    const Case cases[] = {
        { "nan", defaultDpi }, { "1e308", defaultDpi }, { "inf", defaultDpi }, { "-300", defaultDpi }, { "0", defaultDpi },
        { "100001", defaultDpi }, { "100000", 100000.0 }, { "300", 300.0 }, { "0.5", 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        SxPropertySet set;
        ASSERT_TRUE (manager.saveDocument (set, nullptr));
        ASSERT_TRUE (writeProjectDocument (set, *original, { 300.0, 300.0 }).wasOk());
        // The text goes in after writeProjectDocument, so that it replaces the 300 given there;
        // enforcing the range is thus left to the reader.
        set.setValue (widthDpiKey, c.stored);
        set.setValue (heightDpiKey, c.stored);
        const auto file = home.home.file ("resolution.cvp");
        ASSERT_TRUE (writeProjectFile (file, set).wasOk());

        const auto contents = readProjectFile (file);
        ASSERT_TRUE (contents.result.wasOk()) << contents.result.getErrorMessage();
        EXPECT_DOUBLE_EQ (contents.resolution.horizontal, c.read);
        EXPECT_DOUBLE_EQ (contents.resolution.vertical, c.read);
    }
}

TEST_F (ProjectFilesFixture, AMissingFileIsRefused)
{
    EXPECT_TRUE (readProjectFile (home.home.file ("none.cvp")).result.failed());
}

TEST (ProjectTargetTest, TheChosenNameGetsTheProjectExtension)
{
    const juce::File folder ("/tmp/projects");
    // Only the last extension is replaced, so my.work.png keeps its "my.work", and a name without
    // one gets it appended. The paths are only computed, so no such file needs to exist.
    const std::pair<const char*, const char*> cases[] = {
        { "work.cvp", "work.cvp" },
        { "work", "work.cvp" },
        { "work.txt", "work.cvp" },
        { "work.CVP", "work.cvp" }, // compared case-sensitively
        { "my.work.png", "my.work.cvp" },
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ (projectTargetFor (folder.getChildFile (chosen)).getFileName(), juce::String (expected)) << chosen;

    EXPECT_TRUE (isProjectPath ("/a/b.cvp"));
    EXPECT_FALSE (isProjectPath ("/a/b.CVP"));
    EXPECT_FALSE (isProjectPath ("/a/b.jpg"));
}

//==============================================================================
// A save that dies half-way (power cut, kill) must leave the previous project.
TEST_F (ProjectFilesFixture, ASaveKilledHalfWayLeavesTheOldFileAsItWas)
{
    const auto file = savedProject ("killed.cvp");
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    // The child saves a project large enough that its write takes a while,
    // and is killed while the temporary file beside the target grows.
    const auto killed = savechild::killSaveHalfWay ("project", file);
    // Both conditions must hold for the comparison below to mean anything: a child that had
    // finished would have replaced the file, and one that had not begun would leave it unchanged
    // in any case.
    ASSERT_TRUE (killed.sawPartialWrite) << "the child finished or never started its write";
    ASSERT_TRUE (killed.killedBySignal);
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_TRUE (readProjectFile (file).result.wasOk());
}
} // namespace

// The seed corpus of fuzz/ProjectFileFuzz: a small project of each form.
TEST_F (ProjectFilesFixture, WritesTheFuzzSeedCorpus)
{
    const auto seeds = testsupport::fuzzSeedFolder ("ProjectFileFuzz");
    ASSERT_TRUE (seeds.isDirectory());
    original = makeNoisyPhotograph (8, 6);
    EXPECT_TRUE (savedProject ("seed.cvp").copyFileTo (seeds.getChildFile ("current.cvp")));

    SxPropertySet set;
    ASSERT_TRUE (manager.saveDocument (set, nullptr));
    juce::MemoryOutputStream older;
    older.writeInt (1);
    older.writeString (set.createXml()->toString());
    ASSERT_TRUE (writeImageChunk (*original, older));
    EXPECT_TRUE (seeds.getChildFile ("older.cvp").replaceWithData (older.getData(), older.getDataSize()));
}

// A project of 100,000 keys besides its own, in either form, opens (read, stack
// restored, colours read) in time proportional to the keys, counted and timed
// in this run.
TEST_F (ProjectFilesFixture, AProjectOfManyKeysOpensInLinearTime)
{
    using namespace testsupport;
    const auto currentForm = [&] (int count)
    {
        SxPropertySet set;
        EXPECT_TRUE (buildProjectSet (set, manager, colours, *original, { 300.0, 150.0 }).wasOk());
        addManyKeys (set, count);
        // The count is part of the name, and the older form has its own prefix, so files of
        // different sizes and forms lie side by side without overwriting one another.
        const auto file = home.home.file ("many" + juce::String (count) + ".cvp");
        EXPECT_TRUE (writeProjectFile (file, set).wasOk());
        return file;
    };
    const auto olderForm = [&] (int count)
    {
        SxPropertySet older;
        EXPECT_TRUE (manager.saveDocument (older, nullptr));
        colours.writeToPropertySet (older);
        addManyKeys (older, count);
        juce::MemoryOutputStream out;
        out.writeInt (1);
        out.writeString (older.createXml()->toString());
        EXPECT_TRUE (writeImageChunk (*original, out));
        const auto file = home.home.file ("many-old" + juce::String (count) + ".cvp");
        EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        return file;
    };
    const auto openProject = [] (const juce::File& file)
    {
        auto contents = readProjectFile (file);
        layertest::Stack reopenedStack;
        reopenedStack.manager.restoreDocument (contents.set, nullptr, nullptr);
        ColorHistoryAddon readColours;
        EXPECT_TRUE (readColours.readFromPropertySet (contents.set));
    };

    // Two lambdas never share a type, so both are wrapped in std::function to stand in one list.
    for (const auto& form : { std::function<juce::File (int)> (currentForm), std::function<juce::File (int)> (olderForm) })
    {
        const auto growth = measureGrowth ([&] (int count) -> std::function<void()>
        {
            // The file is written here, outside the returned function, so that running that
            // function only opens a project. It holds file by value because this local is gone by
            // then.
            const auto file = form (count);
            return [&openProject, file] { openProject (file); };
        }, manyKeysGrowthN);
        EXPECT_LINEAR_GROWTH (growth);
    }

    // Growth shows the shape of the cost but not its size, so the full key count is also opened
    // once in each form against a limit in seconds.
    for (const auto& file : { currentForm (manyKeysCount), olderForm (manyKeysCount) })
    {
        SCOPED_TRACE (file.getFileName());
        // These live outside the timed function so that they can be checked afterwards and their
        // destruction is not counted.
        ProjectContents contents;
        layertest::Stack reopenedStack;
        ColorHistoryAddon readColours;
        bool coloursRead = false;
        const auto seconds = processSecondsFor ([&]
        {
            contents = readProjectFile (file);
            reopenedStack.manager.restoreDocument (contents.set, nullptr, nullptr);
            coloursRead = readColours.readFromPropertySet (contents.set);
        });
        ASSERT_TRUE (contents.result.wasOk()) << contents.result.getErrorMessage();
        EXPECT_SECONDS_LT (seconds, manyKeysBackstopSeconds);
        EXPECT_TRUE (samePixels (*contents.original, *original));
        EXPECT_EQ (contents.set.getValue (manyKeysName (manyKeysCount - 1)), "v");
        EXPECT_EQ (layertest::classNamesOf (reopenedStack.manager), layertest::classNamesOf (manager));
        EXPECT_TRUE (coloursRead);
        EXPECT_EQ (readColours.getColours(), colours.getColours());
    }
}

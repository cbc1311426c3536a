/*
 * Checks a list of recent colours in its three homes: memory, an XML file and a project's property
 * set. Changes made in memory are written to the file, which the tests parse again or load into a
 * second history. Adding, clearing and reading a project also notify a single callback, with a
 * flag that tells an edit from a project load. The usual length is 27, with 0 for an empty slot,
 * but a longer list can be set and lives on until the next add.
 */
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "core/SafeXml.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPropertySet.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "platform/FolderListing.h"
#include "workspace/colours/ColourFiles.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingCallback final : ColorHistoryChangedCallback
{
    void colourHistoryChanged (std::vector<juce::uint32> colours, bool edited) override
    {
        calls.push_back ({ std::move (colours), edited });
    }
    struct Call { std::vector<juce::uint32> colours; bool edited; };
    std::vector<Call> calls;
};

// Red equals i, so the colours for 0 to 255 all differ and a stored red value tells which one it
// was. Green and blue wrap: for i = 100, 300 becomes 44 and 700 becomes 188.
juce::uint32 colour (int i) { return makeSxColour (255, (juce::uint8) i, (juce::uint8) (i * 3), (juce::uint8) (i * 7)); }

std::vector<juce::uint32> numbered (int count, int first = 1)
{
    std::vector<juce::uint32> list;
    for (int i = 0; i < count; ++i)
        list.push_back (colour (first + i));
    return list;
}

class ColorHistory : public ::testing::Test
{
protected:
    // Declared first, so the services exist before the history is built and outlive it.
    testsupport::FakeAppServices services;
    ColorHistoryAddon history;
    RecordingCallback callback;

    // Reads the file from disk each time. A file that can't be parsed gives an empty set, so a
    // failed write shows up as a wrong value instead of a crash.
    SxPropertyValues fileValues() const
    {
        auto xml = parseXmlFile (ColorHistoryAddon::getHistoryFile());
        return xml != nullptr ? readPropertiesXml (*xml) : SxPropertyValues();
    }
};
} // namespace

TEST_F (ColorHistory, AddingAListedColourNeitherMovesNorWrites)
{
    history.setColours (numbered (3));
    history.setCallback (&callback);
    // Setting the colours has already written the file. With it deleted, a write by addColour
    // would bring it back and be noticed.
    ColorHistoryAddon::getHistoryFile().deleteFile();

    history.addColour (colour (2));

    EXPECT_EQ (history.getColours(), numbered (3));
    EXPECT_TRUE (callback.calls.empty());
    EXPECT_FALSE (ColorHistoryAddon::getHistoryFile().exists());
}

TEST_F (ColorHistory, AddPutsFirstTrimsToCapacityAndNotifiesEdited)
{
    history.setColours (numbered (27));
    history.setCallback (&callback);

    history.addColour (colour (100));

    // The list was full, so the new colour in front pushes out colour 27: 1 + 26 entries remain.
    auto expected = numbered (26);
    expected.insert (expected.begin(), colour (100));
    EXPECT_EQ (history.getColours(), expected);
    ASSERT_EQ (callback.calls.size(), 1u);
    EXPECT_TRUE (callback.calls[0].edited);
    EXPECT_EQ (fileValues()["red0"], "100");
}

TEST_F (ColorHistory, RemoveKeepsLengthAndDropsOnlyTheFirstOfEqualNeighbours)
{
    history.setColours ({ colour (1), colour (2), colour (2), colour (3) });
    history.removeColour (colour (2));
    // One of the two equal colours goes, the rest move up and a 0 fills the end, so the length
    // stays 4.
    EXPECT_EQ (history.getColours(), (std::vector<juce::uint32> { colour (1), colour (2), colour (3), 0u }));

    history.removeColour (colour (9));
    EXPECT_EQ (history.getColours().size(), 4u);
}

TEST_F (ColorHistory, ClearWritesTwentySevenZerosAndLeavesHigherKeys)
{
    history.setColours (numbered (30));
    history.setCallback (&callback);

    history.clear();

    EXPECT_EQ (history.getColours(), std::vector<juce::uint32> (27, 0u));
    ASSERT_EQ (callback.calls.size(), 1u);
    const auto values = fileValues();
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ (values["alpha" + juce::String (i)], "0") << i;
    // The 30 colours were written under indices 0 to 29, and clear rewrites only 0 to 26. Index 29
    // still holds colour (30), whose red is 30.
    EXPECT_EQ (values["red29"], juce::String ((int) sxRed (colour (30))));
}

TEST_F (ColorHistory, LoadReadsTwentySevenEntriesAndTreatsDamageAsEmpty)
{
    history.setColours (numbered (5));
    ColorHistoryAddon reloaded;
    reloaded.load();
    auto expected = numbered (5);
    expected.resize (27, 0u);
    EXPECT_EQ (reloaded.getColours(), expected);

    // A processing instruction after element text would hang JUCE's own parser.
    ColorHistoryAddon::getHistoryFile().replaceWithText ("<PROPERTIES>x<?pi?><VALUE name=\"red0\" val=\"9\"/></PROPERTIES>");
    ColorHistoryAddon damaged;
    damaged.load();
    // The red0 entry in the text is well formed, yet it isn't picked up: damage anywhere discards
    // the whole file.
    EXPECT_EQ (damaged.getColours(), std::vector<juce::uint32> (27, 0u));
}

TEST_F (ColorHistory, ProjectRoundTripNotifiesUnedited)
{
    history.setColours (numbered (27));
    SxPropertySet project;
    history.writeToPropertySet (project);
    EXPECT_EQ (project.getAllProperties().getAllKeys()[0], "totalColors");
    EXPECT_EQ (project.getAllProperties().getAllKeys()[1], "ColorRed0");

    ColorHistoryAddon other;
    other.setCallback (&callback);
    ASSERT_TRUE (other.readFromPropertySet (project));
    EXPECT_EQ (other.getColours(), numbered (27));
    ASSERT_EQ (callback.calls.size(), 1u);
    EXPECT_FALSE (callback.calls[0].edited);
}

TEST_F (ColorHistory, LongProjectListIsKeptUntilTheNextAdd)
{
    history.setColours (numbered (40));
    SxPropertySet project;
    history.writeToPropertySet (project);

    ColorHistoryAddon other;
    ASSERT_TRUE (other.readFromPropertySet (project));
    EXPECT_EQ (other.getColours().size(), 40u);

    // The add brings the list to the capacity of 27, not to 41.
    other.addColour (colour (200));
    EXPECT_EQ (other.getColours().size(), 27u);
    EXPECT_EQ (other.getColours()[0], colour (200));
}

TEST_F (ColorHistory, AbsurdCountsAreRefusedKeepingTheHistory)
{
    history.setColours (numbered (3));
    // One count below zero, one just over the maximum and one far over it that still fits an int.
    // A refusal must come before the current colours are touched.
    for (const int count : { -1, ColorHistoryAddon::maximumStoredColours + 1, 2000000000 })
    {
        SxPropertySet project;
        project.setValue ("totalColors", count);
        EXPECT_FALSE (history.readFromPropertySet (project)) << count;
        EXPECT_EQ (history.getColours(), numbered (3));
    }

    // A project without a count is not an error, unlike one with a bad count: it reads as 27 empty
    // slots and replaces the history.
    SxPropertySet missing;
    ASSERT_TRUE (history.readFromPropertySet (missing));
    EXPECT_EQ (history.getColours(), std::vector<juce::uint32> (27, 0u));
}

TEST_F (ColorHistory, CallbackIsClearedOnlyByItsOwner)
{
    RecordingCallback successor;
    history.setCallback (&callback);
    history.setCallback (&successor);
    // By now the successor is registered, so the earlier callback's goodbye must not unhook it.
    history.clearCallback (&callback);
    EXPECT_EQ (history.getCallback(), &successor);
    history.clearCallback (&successor);
    EXPECT_EQ (history.getCallback(), nullptr);
}

TEST_F (ColorHistory, SaveGoesThroughATemporaryFileAndKeepsTheOldOneOnFailure)
{
    history.setColours (numbered (2));
    const auto file = ColorHistoryAddon::getHistoryFile();
    const auto before = file.loadFileAsString();
    const auto temporaries = [&file] { return platform::listFiles (file.getParentDirectory(), { "partial" }).size(); };
    EXPECT_EQ (temporaries(), 0u);

    // A write cut short makes the save fail.
    {
        // addColour writes by itself, so two saves fail under this limit. The limit ends with the
        // block, before the file is read back and compared.
        ScopedFileSizeLimit limit (16);
        history.addColour (colour (50));
        EXPECT_FALSE (history.save());
    }
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (temporaries(), 0u);
}

// Help > Reveal Preset Folder on a desktop with and without an opener: the
// folder goes to the opener, or the user is told its path; nothing the opener
// or its search prints reaches the terminal.
#include "../AppTestHelpers.h"
#include "app/ui/FolderRevealer.h"
#include "workspace/browser/PresetManager.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
using testsupport::RecordingMessageBox;
using testsupport::ScopedEnvironment;
using testsupport::TempFolder;

/** Standard output and errors of this process, into a file while it lives. */
class CapturedStreams
{
public:
    CapturedStreams()
    {
        std::fflush (stdout);
        std::fflush (stderr);
        const int file = ::open (capture.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int fd : { 1, 2 })
        {
            saved[fd - 1] = ::dup (fd);
            ::dup2 (file, fd);
        }
        ::close (file);
    }
    ~CapturedStreams() { restore(); }

    /** Ends the capture; what was written meanwhile. */
    juce::String text()
    {
        restore();
        return capture.loadFileAsString();
    }

private:
    void restore()
    {
        std::fflush (stdout);
        std::fflush (stderr);
        for (int fd : { 1, 2 })
            if (saved[fd - 1] >= 0)
            {
                ::dup2 (saved[fd - 1], fd);
                ::close (saved[fd - 1]);
                saved[fd - 1] = -1;
            }
    }

    TempFolder folder;
    juce::File capture = folder.file ("streams.txt");
    int saved[2] = { -1, -1 };
};

/** A folder for PATH holding stand-in openers: each prints to both streams as
    a real one does when it searches, records its arguments, and ends with its status. */
struct FakeOpeners
{
    void add (const juce::String& name, int status)
    {
        const auto script = bin.getChildFile (name);
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n"
                                             "echo \"" + name + ": looking for a browser\"\n"
                                             "echo \"" + name + ": not found\" >&2\n"
                                             "printf '%s\\n' \"$@\" > \"" + log (name).getFullPathName() + "\"\n"
                                             "exit " + juce::String (status) + "\n",
                                             false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));
    }
    juce::File log (const juce::String& name) const { return logs.getChildFile (name + ".args"); }

    TempFolder folder;
    juce::File bin = folder.file ("bin"), logs = folder.file ("logs");
    bool made = bin.createDirectory().wasOk() && logs.createDirectory().wasOk();
    ScopedEnvironment path { "PATH", bin.getFullPathName() };
};

/** Pumps messages past the time an opener takes to end and be seen ending. */
void pumpPastTheOpeners (const FakeOpeners& openers, const juce::StringArray& names)
{
    apptest::pumpUntil ([&]
    {
        for (const auto& name : names)
            if (! openers.log (name).existsAsFile())
                return false;
        return true;
    }, 20000);
    apptest::pumpUntil ([] { return false; }, 1000);
}
} // namespace

struct RevealPresetFolder : apptest::MainWindowTest<>
{
    juce::File presetFolder() const { return main->getPresetManager()->getEffectPresetRoot(); }
};

TEST_F (RevealPresetFolder, WithNoOpenerOneAlertNamesTheFolderAndNothingIsPrinted)
{
    FakeOpeners openers; // an empty PATH folder: nothing that could show a folder
    ASSERT_TRUE (openers.made);
    RecordingMessageBox alerts;
    CapturedStreams streams;
    main->revealPresetFolder();
    apptest::pumpUntil ([] { return false; }, 500);
    const auto printed = streams.text();

    EXPECT_EQ (printed, "");
    ASSERT_EQ (alerts.shown.size(), 1u);
    EXPECT_TRUE (alerts.shown[0].message.contains (presetFolder().getFullPathName())) << alerts.shown[0].message;
    EXPECT_EQ (alerts.shown[0].title, "Reveal Preset Folder");
}

TEST_F (RevealPresetFolder, OpenersThatFailAreTriedInTurnThenOneAlertAndTheirOutputIsNotInherited)
{
    FakeOpeners openers;
    ASSERT_TRUE (openers.made);
    openers.add ("xdg-open", 3); // as xdg-open answers when no tool could open it
    openers.add ("gio", 2);
    RecordingMessageBox alerts;
    CapturedStreams streams;
    main->revealPresetFolder();
    pumpPastTheOpeners (openers, { "xdg-open", "gio" });
    const auto printed = streams.text();

    EXPECT_EQ (printed, "");
    ASSERT_EQ (alerts.shown.size(), 1u);
    EXPECT_TRUE (alerts.shown[0].message.contains (presetFolder().getFullPathName())) << alerts.shown[0].message;
    EXPECT_EQ (openers.log ("xdg-open").loadFileAsString(), presetFolder().getFullPathName() + "\n");
    EXPECT_EQ (openers.log ("gio").loadFileAsString(), "open\n" + presetFolder().getFullPathName() + "\n");
}

TEST_F (RevealPresetFolder, AnOpenerThatShowsTheFolderIsTheEnd)
{
    // Each row: the openers installed with their statuses; which ran; and whether the user is told.
    struct Row { std::vector<std::pair<juce::String, int>> installed; juce::StringArray ran; };
    const Row rows[] = {
        { { { "xdg-open", 0 }, { "gio", 0 } }, { "xdg-open" } },
        { { { "xdg-open", 4 }, { "gio", 0 } }, { "xdg-open", "gio" } },
        { { { "gio", 0 } }, { "gio" } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.ran.joinIntoString (", "));
        FakeOpeners openers;
        ASSERT_TRUE (openers.made);
        for (const auto& [name, status] : row.installed)
            openers.add (name, status);
        RecordingMessageBox alerts;
        CapturedStreams streams;
        main->revealPresetFolder();
        pumpPastTheOpeners (openers, row.ran);
        const auto printed = streams.text();

        EXPECT_EQ (printed, "");
        EXPECT_TRUE (alerts.shown.empty()) << alerts.shown.front().message;
        for (const auto& [name, status] : row.installed)
            EXPECT_EQ (openers.log (name).existsAsFile(), row.ran.contains (name)) << name;
    }
}

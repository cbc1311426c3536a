/*
 * Tests the search for programs to send to, and the sending of a rendered picture to one of them,
 * with real shell scripts in a temporary folder. A test writes the scripts first, then starts a
 * controller and waits for its search, and then chooses a menu row, where row 100 is the first
 * program found. The started script leaves its arguments in a record file that the test polls for,
 * while the fake owner logs the calls the controller makes on it. The tests lean on POSIX file
 * modes, symbolic links and waitpid().
 */
#include "TestSupport.h"
#include "app/share/SxProShareSendToAppController.h"
#include "core/ImageFileLoading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** The main component's part in a send, recorded. */
struct FakeOwner final : public SendToAppOwner
{
    juce::File getOpenPhotograph() override { return photograph; }
    SxRef<SxImageRgbaBytes> renderFullResolution() override
    {
        // Counted so that a test can tell a refused row from one that got as far as rendering.
        ++renders;
        return render;
    }
    // Busy, idle and overlay calls share one list, so a test can compare their order across kinds.
    // Errors go to a list of their own and leave that sequence undisturbed.
    void showActivityIndicator (const juce::String& message) override { events.add ("busy " + message); }
    void hideActivityIndicator() override { events.add ("idle"); }
    void showOverlay (juce::Component*, bool alertSound) override { events.add (alertSound ? "overlay sound" : "overlay"); }
    void hideOverlay (juce::Component*) override
    {
        events.add ("overlay off");
        // Overwritten at each hide, so the flag tells of the latest one.
        hiddenOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    void showError (const juce::String& title, const juce::String& message) override { errors.add (title + ": " + message); }

    juce::File photograph;
    // Null stands for a render that failed.
    SxRef<SxImageRgbaBytes> render;
    int renders = 0;
    juce::StringArray events, errors;
    bool hiddenOnMessageThread = false;
};

// A failed ASSERT leaves just this helper: the test is marked as failed, but its next line still
// runs.
void setMode (const juce::File& f, mode_t mode)
{
    ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), mode), 0);
}

// What a script records when it gets the picture as its sole argument: the count, then the path.
// Had the path been split at the blank in "My Pictures", the count would be 2 and the path would
// take two lines.
juce::StringArray argumentsOf (const juce::File& picture)
{
    juce::StringArray lines;
    lines.add ("1");
    lines.add (picture.getFullPathName());
    return lines;
}

/** A folder of the maker's programs and a Pictures folder, both in a fresh temporary folder. */
struct SendToFixture : ::testing::Test
{
    // The Pictures folder is named here but not created, so a test can tell from the disk whether
    // a send wrote something.
    SendToFixture()
        : pictures (root.file ("My Pictures")),
          picturesVariable ("XDG_PICTURES_DIR", pictures.getFullPathName())
    {
        programs = root.file ("Vantoro Software");
        programs.createDirectory();
        // Set outright, because the umask may leave a new folder writable by its group, and the
        // search refuses such a folder.
        setMode (programs, 0755);
        search.folder = programs;
        search.allowedNames = { "darkroom", "retouch", "self" };
        // "self" is on the allow-list too, so when a test writes that program, the own-executable
        // rule is what keeps it out.
        search.ownExecutable = programs.getChildFile ("self");

        auto image = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (4, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                image->getLineWords (y)[x] = 0xff000000u | (juce::uint32) (x * 60 + y * 20);
        owner.render = image;
        // Just a path, with no file written behind it: the pixels come from the render, and the
        // name gives the saved picture its own.
        owner.photograph = root.file ("in/photo.jpg");
    }

    /** A program that writes its argument count and arguments, one a line, to its
        record, and first its process id to the list of started programs. */
    juce::File writeApp (const juce::String& name, mode_t mode = 0755)
    {
        const auto app = programs.getChildFile (name);
        const auto record = recordOf (name).getFullPathName();
        // The record grows under a ".part" name and is renamed last, so a reader that waits for
        // the file to exist can't catch it half written. The process id is written before that, so
        // it is on disk once the record is. The paths stand in single quotes in the script and
        // must not contain one themselves.
        app.replaceWithText ("#!/bin/sh\n"
                             "printf '%s\\n' \"$$\" >> '" + startedList().getFullPathName() + "'\n"
                             "printf '%s\\n' \"$#\" > '" + record + ".part'\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + ".part'; done\n"
                             "mv '" + record + ".part' '" + record + "'\n",
                             false, false, "\n"); // JUCE writes CR LF unless told: "/bin/sh\r" is no interpreter

        // Comes after the write, since a newly written text file isn't executable.
        setMode (app, mode);
        return app;
    }
    juce::File recordOf (const juce::String& name) const { return root.file ("argv-" + name + ".txt"); }
    // One list for all the scripts, appended to at each start, unlike the record, which is per
    // program and replaced.
    juce::File startedList() const { return root.file ("started-programs.txt"); }

    /** Waits for the program's record, then its lines. */
    juce::StringArray recordedArguments (const juce::String& name)
    {
        const auto record = recordOf (name);
        // Gives up after about ten seconds. The missing file then reads as empty, so the caller's
        // comparison fails instead of the test hanging.
        for (int i = 0; i < 1000 && ! record.existsAsFile(); ++i)
            juce::Thread::sleep (10);
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        // With false, lines of blanks are kept and only empty ones go. An empty extra argument
        // would lose its line here but still show in the count on the first line.
        lines.removeEmptyStrings (false);
        // Removed so that the next send waits for a new record; otherwise a second call for the
        // same program would return the old lines at once.
        record.deleteFile();
        return lines;
    }

    // Scripts and search settings have to be in place before this call, because it returns with
    // the search done. The wait lasts about five seconds at most.
    std::unique_ptr<SxProShareSendToAppController> startedController()
    {
        auto controller = std::make_unique<SxProShareSendToAppController> (&owner, search);
        for (int i = 0; i < 1000 && ! controller->isSearchFinished(); ++i)
            juce::Thread::sleep (5);
        // EXPECT rather than ASSERT, which can't be used in a function that returns a value.
        EXPECT_TRUE (controller->isSearchFinished());
        return controller;
    }

    /** Collects the started programs; true once none is left and each program
        that ran (by the process id it wrote down) has been reaped. Only those are
        asked after: the framework runs helper programs of its own in this process
        (a desktop-settings query at start), whose ending is not ours to collect. */
    bool allReaped (SxProShareSendToAppController& controller, int programsStarted)
    {
        for (int i = 0; i < 1000 && controller.reapFinishedChildren() > 0; ++i)
            juce::Thread::sleep (10);
        // Asked again because the loop also ends when its tries run out.
        if (controller.reapFinishedChildren() != 0)
            return false;
        juce::StringArray ids;
        ids.addLines (startedList().loadFileAsString());
        ids.removeEmptyStrings();
        // Too few ids means that a program did not run, too many that one was started more often
        // than expected.
        if (ids.size() != programsStarted)
            return false;
        for (const auto& id : ids)
        {
            int status = 0;
            // The wanted answer is -1 with ECHILD: this process no longer has such a child. A
            // result of 0 would mean that it is still running, and the id itself that it had ended
            // but was left uncollected until this call.
            if (::waitpid ((pid_t) id.getIntValue(), &status, WNOHANG) != -1 || errno != ECHILD)
                return false;
        }
        return true;
    }

    juce::File pictureFolder() const { return pictures.getChildFile ("Vantoro"); }

    // The order of these members matters: the constructor builds the Pictures path from the root,
    // and the variable from that path. Destruction runs in reverse, so the variable is restored
    // before the folder goes.
    testsupport::TempFolder root;
    juce::File pictures, programs;
    testsupport::ScopedEnvironment picturesVariable;
    SendToAppSearch search;
    FakeOwner owner;
};

TEST_F (SendToFixture, OnlyAllowListedExecutableProgramsInAProtectedFolderAreOffered)
{
    // Written in reverse alphabetical order, so the sorted result below can't be mere creation
    // order.
    writeApp ("retouch");
    writeApp ("darkroom");
    writeApp ("stranger");                      // not on the allow-list
    programs.getChildFile ("darkroom.png").replaceWithText ("not a picture");
    ASSERT_EQ (::symlink (writeApp ("retouch-real").getFullPathName().toRawUTF8(),
                          programs.getChildFile ("self-link").getFullPathName().toRawUTF8()), 0);
    search.allowedNames.add ("self-link");      // a link is never followed
    search.allowedNames.add ("retouch-real");
    setMode (programs.getChildFile ("retouch-real"), 0644); // not executable

    const auto found = search.run();
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0].getFileName(), "darkroom"); // sorted by path
    EXPECT_EQ (found[1].getFileName(), "retouch");

    // A program that others may change is not offered; nor is anything in a folder they may change.
    setMode (programs.getChildFile ("retouch"), 0775);
    // 0775 lets the group write, which drops "retouch" and leaves "darkroom".
    EXPECT_EQ (search.run().size(), 1u);
    // 0757 lets everyone else write. With "retouch" still at 0775, none is left.
    setMode (programs.getChildFile ("darkroom"), 0757);
    EXPECT_TRUE (search.run().empty());
    // Both programs get their good mode back, so that the folder's 0775 alone accounts for the
    // next empty result.
    setMode (programs.getChildFile ("retouch"), 0755);
    setMode (programs.getChildFile ("darkroom"), 0755);
    setMode (programs, 0775);
    EXPECT_TRUE (search.run().empty());
    // Restored for the same reason: below, the empty list has to be the sole cause.
    setMode (programs, 0755);

    // An empty allow-list offers nothing at all.
    search.allowedNames.clear();
    EXPECT_TRUE (search.run().empty());
}

TEST_F (SendToFixture, TheRunningProgramIsNeverOfferedWhateverPathNamesIt)
{
    writeApp ("darkroom");
    const auto self = writeApp ("self");
    search.ownExecutable = self;
    auto found = search.run();
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].getFileName(), "darkroom");

    // Named through a link to its folder, it is still the same file.
    const auto linkedFolder = root.file ("linked");
    ASSERT_EQ (::symlink (programs.getFullPathName().toRawUTF8(), linkedFolder.getFullPathName().toRawUTF8()), 0);
    // The path text now differs from the one the search finds in its folder, so comparing paths as
    // strings would offer the running program to itself.
    search.ownExecutable = linkedFolder.getChildFile ("self");
    found = search.run();
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].getFileName(), "darkroom");

    // And the standard search leaves out the test program itself when it lies in the folder.
    EXPECT_EQ (SendToAppSearch::standard().ownExecutable.getFullPathName(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
}

TEST_F (SendToFixture, PicturesAreNumberedInPicturesVantoroAndHandedToTheProgram)
{
    writeApp ("darkroom");
    auto controller = startedController();
    ASSERT_EQ (controller->getFoundApps().size(), 1u);

    juce::StringArray names;
    for (int i = 0; i < 3; ++i)
    {
        // Row 100 plus the index in the found list; "darkroom" is alone there, at index 0.
        controller->menuItemChosen (100);
        const auto picture = controller->getLastPicture();
        ASSERT_TRUE (owner.errors.isEmpty()) << owner.errors.joinIntoString ("\n") << owner.events.joinIntoString (",");
        names.add (picture.getFileName());
        EXPECT_EQ (picture.getParentDirectory(), pictureFolder());
        // Also makes the loop wait until the program has run, before the next send begins.
        EXPECT_EQ (recordedArguments ("darkroom"), argumentsOf (picture));
        // Complete before the program started: it decodes to the render.
        const auto saved = loadImageFile (picture.getFullPathName());
        ASSERT_NE (saved, nullptr);
        EXPECT_TRUE (testsupport::samePixels (*saved, *owner.render));
    }
    // The name comes from photo.jpg with the extension changed. The first picture has no number,
    // and counting starts at 1 when the name is taken.
    EXPECT_EQ (names, juce::StringArray ({ "photo.png", "photo(1).png", "photo(2).png" }));
    EXPECT_TRUE (owner.errors.isEmpty()) << owner.errors.joinIntoString ("\n");
    EXPECT_EQ (owner.renders, 3);
    // Four events per send. The test runs no message loop of its own, so the hiding of the overlay
    // can't be left to a later message.
    EXPECT_EQ (owner.events, juce::StringArray ({ "busy Saving...", "overlay sound", "idle", "overlay off",
                                                  "busy Saving...", "overlay sound", "idle", "overlay off",
                                                  "busy Saving...", "overlay sound", "idle", "overlay off" }));
    EXPECT_TRUE (owner.hiddenOnMessageThread);
    EXPECT_TRUE (allReaped (*controller, 3));
}

TEST_F (SendToFixture, APathWithBlanksAndQuotesArrivesIntact)
{
    // Characters that a shell would act on: it would expand $HOME, end the command at the
    // semicolon and strip the quotes. A record of one unchanged argument shows that the path did
    // not pass through a shell.
    const auto oddPictures = root.file ("My \"Best\" Pictures 'here'");
    // Overrides the fixture's value until the test ends, and is undone before the fixture's own
    // variable is.
    const testsupport::ScopedEnvironment odd ("XDG_PICTURES_DIR", oddPictures.getFullPathName());
    owner.photograph = root.file ("in/my \"old\" photo's $HOME; copy.jpg");
    writeApp ("darkroom");
    auto controller = startedController();
    controller->menuItemChosen (100);

    const auto expected = oddPictures.getChildFile ("Vantoro").getChildFile ("my \"old\" photo's $HOME; copy.png");
    EXPECT_EQ (controller->getLastPicture(), expected);
    EXPECT_TRUE (expected.existsAsFile());
    EXPECT_EQ (recordedArguments ("darkroom"), argumentsOf (expected));
    EXPECT_TRUE (allReaped (*controller, 1));
}

TEST_F (SendToFixture, RowsOutsideTheFoundProgramsAndAMissingPhotographDoNothing)
{
    writeApp ("darkroom");
    writeApp ("retouch");
    auto controller = startedController();
    ASSERT_EQ (controller->getFoundApps().size(), 2u);

    // With two programs found, the valid rows are 100 and 101. So 99 and 102 are the nearest
    // misses, and the others lie further out.
    for (const int identifier : { 99, 102, 103, 0, -1, 15050 })
        controller->menuItemChosen (identifier);
    // The row is valid this time, so the missing photograph is what stops the send.
    owner.photograph = juce::File();
    controller->menuItemChosen (100);

    // Zero renders shows that both checks come before the costly work.
    EXPECT_EQ (owner.renders, 0);
    EXPECT_TRUE (owner.events.isEmpty());
    EXPECT_TRUE (owner.errors.isEmpty());
    EXPECT_FALSE (pictureFolder().exists());
    EXPECT_FALSE (recordOf ("darkroom").exists());

    // Without an owner nothing is ever sent.
    SxProShareSendToAppController orphan (nullptr, search);
    orphan.menuItemChosen (100);
    EXPECT_FALSE (pictureFolder().exists());
}

TEST_F (SendToFixture, AProgramThatCannotStartIsReportedAndThePictureKept)
{
    const auto app = writeApp ("darkroom");
    auto controller = startedController();
    // The controller still lists the program, so the failure comes up at the start, after the
    // picture has been saved.
    setMode (app, 0644); // gone unusable after the search
    controller->menuItemChosen (100);
    ASSERT_EQ (owner.errors.size(), 1);
    EXPECT_TRUE (owner.errors[0].contains ("darkroom could not be started")) << owner.errors[0];
    EXPECT_TRUE (pictureFolder().getChildFile ("photo.png").existsAsFile());
    // The overlay has to come down on the failing path as well, or it would stay over the window.
    EXPECT_TRUE (owner.events.contains ("overlay off"));
}

TEST_F (SendToFixture, APictureThatCannotBeWrittenIsReportedAndNothingStarts)
{
    writeApp ("darkroom");
    auto controller = startedController();
    // A plain file at this path makes it impossible to create the folder inside it.
    pictures.replaceWithText ("a file where the Pictures folder should be");
    controller->menuItemChosen (100);
    ASSERT_EQ (owner.errors.size(), 1);
    EXPECT_TRUE (owner.errors[0].contains ("could not be created")) << owner.errors[0];
    EXPECT_FALSE (recordOf ("darkroom").exists());
    // Leaves a moment for a program started by mistake to write its record, since it would run
    // alongside the test.
    juce::Thread::sleep (50);
    EXPECT_FALSE (recordOf ("darkroom").exists());

    // A failed render is reported too, before anything is shown.
    pictures.deleteFile();
    owner.render = nullptr;
    owner.errors.clear();
    owner.events.clear();
    controller->menuItemChosen (100);
    EXPECT_EQ (owner.errors.size(), 1);
    EXPECT_TRUE (owner.events.isEmpty());
}

TEST_F (SendToFixture, IconsBesideTheProgramsAreKeptPerProgram)
{
    writeApp ("darkroom");
    writeApp ("retouch");
    // Six pixels wide, a size by which the checks below recognise the icon.
    juce::Image icon (juce::Image::ARGB, 6, 6, true);
    icon.clear (icon.getBounds(), juce::Colours::green);
    ASSERT_TRUE (testsupport::writePng (icon, programs.getChildFile ("darkroom.png")));
    auto controller = startedController();
    EXPECT_EQ (controller->getAppIcon (programs.getChildFile ("darkroom")).getWidth(), 6);
    // A listed program without a picture beside it and a file the search did not find both give an
    // invalid image, so a caller has to test for that before drawing.
    EXPECT_FALSE (controller->getAppIcon (programs.getChildFile ("retouch")).isValid());
    EXPECT_FALSE (controller->getAppIcon (root.file ("elsewhere")).isValid());
    EXPECT_EQ (controller->getDefaultName(), "");

    // A second search keeps what the first found.
    controller->restartSearch();
    for (int i = 0; i < 1000 && ! controller->isSearchFinished(); ++i)
        juce::Thread::sleep (5);
    // Still two: a repeated search neither loses programs nor lists them twice.
    EXPECT_EQ (controller->getFoundApps().size(), 2u);
}
} // namespace

/*
 * Checks how files are saved whole or not at all: content goes to a temporary file beside the
 * target, which then takes the target's name. The tests hand in writers that succeed, fail, run
 * out of space or run at the same moment on several threads, then look at the target's content and
 * count what is left in the folder. Replacing an existing file, creating under the first free
 * name, clearing leftovers of ended processes and making folders are covered in turn. The last
 * test splits a save into its two steps, reserving the temporary file and filling it later.
 */
#include "platform/FileReplace.h"
#include "platform/Processes.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
/** Runs work (0 .. count - 1) on count threads released together, and waits for them all. */
void runAllAtOnce (int count, const std::function<void (int)>& work)
{
    // Serves as a starting gate: each thread adds itself and spins until the count is reached, so
    // no work begins before the last thread is running and the calls overlap as much as possible.
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back ([&, i]
        {
            ++ready;
            while (ready < count) {}
            work (i);
        });
    // The threads hold references to ready and work, so they must all end before this function
    // returns.
    for (auto& thread : threads)
        thread.join();
}

int filesIn (const juce::File& folder)
{
    // Hidden entries are counted as well, which matters because the temporary names begin with a
    // dot. Subfolders count too, but their contents don't.
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}
} // namespace

TEST (FileReplace, AWriterThatFailsLeavesTheOldFileAndNoTemporaryOne)
{
    testsupport::TempFolder folder;
    const auto target = folder.file ("picture.tif");
    ASSERT_TRUE (target.replaceWithText ("old"));

    juce::File used;
    const auto result = platform::replaceFileByWriting (target, [&] (const juce::File& temp)
    {
        used = temp;
        // Leaves real content behind before failing, so there is a file to clean up and not just
        // an unused name.
        temp.replaceWithText ("half written");
        return juce::Result::fail ("disk full");
    });
    EXPECT_EQ (result.getErrorMessage(), "disk full");
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (used.getParentDirectory(), folder.path()); // beside the target, so the rename can't cross disks
    // The one entry left is the target itself.
    EXPECT_EQ (filesIn (folder.path()), 1);
}

TEST (FileReplace, AWriteCutShortIsAFailureWhereverTheStreamMeetsIt)
{
    // The file-size limit cuts every write past its first 16 bytes, as a full
    // disk would: in the last buffered piece, in a piece larger than the buffer,
    // and before a writer goes back to fill in a header.
    struct Case
    {
        const char* what;
        size_t bytes;
        bool seeksBack;
    };
    for (const auto& c : { Case { "short write at the final flush", 100, false },
                           Case { "short write of a large piece", 100000, false },
                           Case { "short write before a seek back", 100, true } })
    {
        testsupport::TempFolder folder;
        const auto target = folder.file ("kept.bin");
        ASSERT_TRUE (target.replaceWithText ("old"));
        const std::vector<char> bytes (c.bytes, 'x');

        juce::Result result = juce::Result::ok();
        {
            // The limit object lives just for this block, so it is gone before the checks below
            // and before the next case writes its own "old" file.
            ScopedFileSizeLimit limit (16);
            result = platform::replaceFileWithWriter (target, [&] (juce::OutputStream& out)
            {
                // The writer may well return true for 100 bytes, as they can sit in the buffer
                // until the flush, so the failure has to be noticed outside it. In the seek case
                // the four header bytes land at offsets 0 to 3, inside the 16-byte limit; their
                // success must not hide the bytes lost before.
                return out.write (bytes.data(), bytes.size()) && (! c.seeksBack || (out.setPosition (0) && out.writeInt (7)));
            });
        }
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_EQ (target.loadFileAsString(), "old") << c.what;
        EXPECT_EQ (filesIn (folder.path()), 1) << c.what;
    }
}

TEST (FileReplace, AWriterMayGoBackToFillInAHeader)
{
    testsupport::TempFolder folder;
    const auto target = folder.file ("header.bin");
    const auto result = platform::replaceFileWithWriter (target, [] (juce::OutputStream& out)
    {
        // writeInt takes 4 bytes and "body" takes 5 with its terminating zero, so the position is
        // 9 even if part of that is still buffered.
        const bool ok = out.writeInt (0) && out.writeString ("body") && out.getPosition() == 9;
        return ok && out.setPosition (0) && out.writeInt (0x01020304) && out.getPosition() == 4;
    });
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    // writeInt stores the low byte first, so 0x01020304 becomes 4, 3, 2, 1. Going back overwrites
    // the first four bytes alone: the body stays and the length remains 9.
    const unsigned char expected[] = { 4, 3, 2, 1, 'b', 'o', 'd', 'y', 0 };
    ASSERT_EQ (written.getSize(), sizeof (expected));
    EXPECT_EQ (std::memcmp (written.getData(), expected, sizeof (expected)), 0);
}

TEST (FileReplace, AWriterThatSucceedsReplacesTheTarget)
{
    testsupport::TempFolder folder;
    // Both passes share one folder. The first finds no target; the second puts "old" over the
    // first pass's result, so reading "new" again proves that a second replacement took place.
    for (bool existed : { false, true })
    {
        const auto target = folder.file ("out.png");
        if (existed)
        {
            ASSERT_TRUE (target.replaceWithText ("old"));
        }
        const auto result = platform::replaceFileByWriting (target, [] (const juce::File& temp)
        {
            return temp.replaceWithText ("new") ? juce::Result::ok() : juce::Result::fail ("no");
        });
        EXPECT_TRUE (result.wasOk());
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (filesIn (folder.path()), 1);
    }
    // A folder that isn't there: nothing to write into.
    EXPECT_TRUE (platform::replaceFileWithData (folder.file ("gone").getChildFile ("x.bin"), "abc", 3).failed());
}

// Several writers saving one file at once, as four batch runs installing the
// same built-in files into a fresh folder do: all succeed, whether the file
// was there before or not, and once there it never goes missing.
TEST (FileReplace, WritersAtOnceAllSucceedAndTheTargetIsNeverMissing)
{
    testsupport::TempFolder folder;
    const auto target = folder.file ("shared.jpg");
    constexpr int writers = 4, rounds = 300;
    std::atomic<int> failures { 0 };
    std::atomic<bool> missing { false };

    // Stops at the first bad round, as further rounds would just repeat the report.
    for (int round = 0; round < rounds && failures == 0 && ! missing; ++round)
    {
        // Even rounds start without the file and odd ones with it. Deleting in round 0, where
        // nothing exists yet, still counts as success in JUCE.
        const bool existed = round % 2 == 1;
        if (existed)
            ASSERT_TRUE (target.replaceWithText ("old"));
        else
            ASSERT_TRUE (target.deleteFile());

        // running starts at the full count and is not raised by the threads themselves; otherwise
        // the watching loop could see 0 and end before a slow thread had begun.
        std::atomic<int> ready { 0 }, running { writers };
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w)
            threads.emplace_back ([&, w]
            {
                const auto text = juce::String ("writer ") + juce::String (w);
                ++ready;
                while (ready < writers) {}
                if (const auto result = platform::replaceFileWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8()); result.failed())
                {
                    ++failures;
                    ADD_FAILURE() << result.getErrorMessage();
                }
                // Lowered after the save has returned, on failure too, so the watch covers the
                // whole save and can't spin for ever on a failed one.
                --running;
            });
        // In a round that starts without the file, absence is normal until the first sighting.
        // From then on, or from the start if the file existed, a single failed look means that a
        // replacement left a gap.
        bool seen = existed;
        while (running > 0)
        {
            const bool there = ::access (target.getFullPathName().toRawUTF8(), F_OK) == 0;
            if (seen && ! there)
                missing = true;
            seen = seen || there;
        }
        for (auto& thread : threads)
            thread.join();
        // Any of the writers may come last, so just their common prefix is checked.
        EXPECT_TRUE (target.loadFileAsString().startsWith ("writer ")) << round;
        EXPECT_EQ (filesIn (folder.path()), 1) << round;
    }
    EXPECT_EQ (failures.load(), 0);
    EXPECT_FALSE (missing.load());
}

TEST (FileReplace, AFailureNamesTheTargetNotTheTemporaryFile)
{
    testsupport::TempFolder folder;
    const auto target = folder.file ("out.png");
    const auto result = platform::replaceFileByWriting (target, [] (const juce::File& temp)
    {
        return juce::Result::fail ("Could not create " + temp.getFullPathName() + " (disk full)");
    });
    // The path inside the writer's message is swapped for the target's, while the words around it
    // stay as they were.
    EXPECT_EQ (result.getErrorMessage(), "Could not create " + target.getFullPathName() + " (disk full)");
}

TEST (FileReplace, TemporaryNamesAreRecognisedByTheirWholePattern)
{
    testsupport::TempFolder folder;
    const auto temp = platform::temporaryFileFor (folder.file ("photo.final.jpg"));
    EXPECT_EQ (temp.getParentDirectory(), folder.path());
    int pid = 0;
    EXPECT_TRUE (platform::isReplaceTemporaryName (temp.getFileName(), &pid)) << temp.getFileName();
    // The name carries the id of the process that made it, which is what later tells an abandoned
    // file from one still being written.
    EXPECT_EQ (pid, (int) platform::Processes::currentId());

    struct Case { const char* name; bool ours; };
    // A match needs a leading dot, a target name, a dot, a decimal pid, a dash, eight lower-case
    // hex digits and ".partial" at the very end. The target name may hold dots and blanks itself:
    // in the second entry it is "a.b c.png" and the pid is 99999.
    const Case cases[] = {
        { ".out.png.123-0a1b2c3d.partial", true },
        { ".a.b c.png.99999-ffffffff.partial", true },
        { "out.png.123-0a1b2c3d.partial", false },      // not hidden
        { ".out.png.123-0a1b2c3.partial", false },      // seven hex digits
        { ".out.png.123-0A1B2C3D.partial", false },     // upper case
        { ".out.png.12a-0a1b2c3d.partial", false },     // pid not a number
        { ".out.png.0123-0a1b2c3d.partial", false },    // pid with a leading zero
        { ".out.png.123-0a1b2c3d.partial.png", false },
        { ".out.png.123-0a1b2c3d.part", false },
        { "..123-0a1b2c3d.partial", false },            // no target name
        { ".out_temp1a2b3c.png", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (platform::isReplaceTemporaryName (c.name), c.ours) << c.name;

    // A very long target name still gives a usable temporary name.
    const auto longTarget = folder.file (juce::String::repeatedString ("n", 250) + ".png");
    // The target name has 254 bytes. Two dots, a pid of at least one digit, a dash, eight hex
    // digits and ".partial" add 20 or more, giving at least 274, so the target's part has to be
    // shortened.
    const auto longTemp = platform::temporaryFileFor (longTarget);
    // The usual limit of 255 for one file name counts bytes, not characters, hence the UTF-8
    // length.
    EXPECT_LE (longTemp.getFileName().getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (platform::isReplaceTemporaryName (longTemp.getFileName()));
    EXPECT_TRUE (platform::replaceFileWithData (longTarget.getSiblingFile (juce::String::repeatedString ("n", 250)), "x", 1).wasOk());
}

TEST (FileReplace, LeftoversOfAKilledSaveAreRemovedAtTheNextSaveAndNothingElse)
{
    testsupport::TempFolder folder;
    // A process that has ended: a child we started and collected.
    platform::StartedProcess child;
    ASSERT_TRUE (child.start (juce::File ("/bin/true"), {}));
    // Waiting also collects the child; without that its pid would still exist as a zombie and
    // could pass for a running process.
    ASSERT_TRUE (child.waitForExit (10000));
    const auto endedPid = juce::String ((int) child.pid());
    // A process that runs: a sleeping child, as another save in progress.
    platform::StartedProcess running;
    // The sleep has to outlast the save and the checks below, since its pid must belong to a live
    // process while the folder is being cleared.
    ASSERT_TRUE (running.start (juce::File ("/bin/sleep"), { "30" }));
    const auto runningPid = juce::String ((int) running.pid());

    const juce::String stranded = ".out.png." + endedPid + "-0a1b2c3d.partial";
    const juce::String strandedOtherName = ".other.tif." + endedPid + "-00000000.partial";
    const juce::String inProgress = ".out.png." + runningPid + "-0a1b2c3d.partial";
    const juce::String ours = ".out.png." + juce::String ((int) platform::Processes::currentId()) + "-12345678.partial";
    // Each name stays for its own reason: the first belongs to a running process, the second to
    // this one, the next two don't have the pattern, and the last has seven hex digits although
    // its pid has ended.
    const juce::StringArray kept { inProgress, ours, ".out_temp1a2b.png", "notes.partial", ".out.png." + endedPid + "-0a1b2c3.partial" };
    for (const auto& name : kept)
        ASSERT_TRUE (folder.file (name).replaceWithText ("keep"));
    ASSERT_TRUE (folder.file (stranded).replaceWithText ("half"));
    // This leftover belongs to another target, so clearing must go by the folder and not by the
    // name being saved.
    ASSERT_TRUE (folder.file (strandedOtherName).replaceWithText ("half"));
    // The name matches and the pid has ended, but it is a folder, and those are left alone.
    ASSERT_TRUE (folder.file (".dir.png." + endedPid + "-0a1b2c3d.partial").createDirectory());

    // An ordinary save is all that sets off the clearing; no separate call is made before the
    // checks.
    ASSERT_TRUE (platform::replaceFileWithData (folder.file ("out.png"), "new", 3).wasOk());
    EXPECT_FALSE (folder.file (stranded).exists());
    EXPECT_FALSE (folder.file (strandedOtherName).exists());
    for (const auto& name : kept)
        EXPECT_TRUE (folder.file (name).existsAsFile()) << name;
    EXPECT_TRUE (folder.file (".dir.png." + endedPid + "-0a1b2c3d.partial").isDirectory());
    EXPECT_EQ (folder.file ("out.png").loadFileAsString(), "new");
    // The return value counts removed files. The save above has already taken both leftovers, so a
    // second sweep finds none.
    EXPECT_EQ (platform::removeStrandedTemporaries (folder.path()), 0);
    // Ends the sleeper now instead of leaving it to run out its 30 seconds.
    running.terminate();
}

TEST (FileReplace, ANewFileTakesTheNameOrTheFirstFreeNumberedOneAndReplacesNothing)
{
    testsupport::TempFolder folder;
    struct Case { const char* target; juce::StringArray taken; const char* expected; };
    // The number goes before the last extension, after a blank: "two.dots.tif" becomes "two.dots
    // (1).tif", and without an extension it goes at the end. With "a.png" and "a (1).png" both
    // taken, counting goes on to 2.
    const Case cases[] = {
        { "a.png", {}, "a.png" },
        { "a.png", { "a.png", "a (1).png" }, "a (2).png" },
        { "noext", { "noext" }, "noext (1)" },
        { "two.dots.tif", { "two.dots.tif" }, "two.dots (1).tif" },
    };
    for (const auto& c : cases)
    {
        // A folder for each case keeps the files of one from taking names in the next.
        testsupport::TempFolder here;
        for (const auto& name : c.taken)
            ASSERT_TRUE (here.file (name).replaceWithText ("earlier " + name));
        juce::File written;
        const auto result = platform::createFileWithWriter (here.file (c.target), [] (juce::OutputStream& out)
        {
            return out.writeText ("new", false, false, nullptr);
        }, written);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        // The caller learns the name really used from written, which can differ from the one asked
        // for.
        EXPECT_EQ (written, here.file (c.expected)) << c.target;
        EXPECT_EQ (written.loadFileAsString(), "new");
        for (const auto& name : c.taken)
            EXPECT_EQ (here.file (name).loadFileAsString(), "earlier " + name);
        EXPECT_EQ (filesIn (here.path()), c.taken.size() + 1) << "no temporary or claim is left";
    }
}

TEST (FileReplace, NewFilesOfOneNameWrittenAtOnceEachKeepTheirOwn)
{
    testsupport::TempFolder folder;
    const auto target = folder.file ("same.png");
    constexpr int writers = 4, rounds = 50;
    for (int round = 0; round < rounds; ++round)
    {
        testsupport::TempFolder here;
        // Sized beforehand so that each thread fills its own element and the vector never moves
        // while they run.
        std::vector<juce::File> written ((size_t) writers);
        runAllAtOnce (writers, [&] (int w)
        {
            const auto text = juce::String ("writer ") + juce::String (w);
            const auto result = platform::createFileWithWriter (here.file ("same.png"), [&] (juce::OutputStream& out)
            {
                return out.writeText (text, false, false, nullptr);
            }, written[(size_t) w]);
            if (result.failed())
                ADD_FAILURE() << result.getErrorMessage();
        });
        std::set<juce::String> names;
        for (int w = 0; w < writers; ++w)
        {
            names.insert (written[(size_t) w].getFileName());
            EXPECT_EQ (written[(size_t) w].loadFileAsString(), "writer " + juce::String (w)) << round;
        }
        // Which writer gets which name is left open. A name given out twice would make the set
        // smaller than four, and a skipped number would change its members.
        EXPECT_EQ (names, (std::set<juce::String> { "same.png", "same (1).png", "same (2).png", "same (3).png" })) << round;
        EXPECT_EQ (filesIn (here.path()), writers) << round;
    }
    EXPECT_FALSE (target.exists());
}

TEST (FileReplace, ANewFileThatCannotBeWrittenSaysWhereAndWhyOnce)
{
    testsupport::TempFolder folder;
    const auto target = folder.file ("gone").getChildFile ("out.png");
    juce::File written;
    auto result = platform::createFileWithWriter (target, [] (juce::OutputStream&) { return true; }, written);
    EXPECT_EQ (result.getErrorMessage(), "Could not write \"" + target.getFullPathName() + "\": the folder \""
                                         + target.getParentDirectory().getFullPathName() + "\" does not exist.");
    // After a failure the out parameter is an empty File, not the path that was asked for.
    EXPECT_EQ (written, juce::File());

    // A writer's own failure names the file asked for and leaves nothing behind.
    result = platform::createFileByWriting (folder.file ("out.tif"), [] (const juce::File& temp)
    {
        return juce::Result::fail ("Could not finish " + temp.getFullPathName());
    }, written);
    EXPECT_EQ (result.getErrorMessage(), "Could not finish " + folder.file ("out.tif").getFullPathName());
    EXPECT_EQ (filesIn (folder.path()), 0);
}

// Several programs installing the same built-in files make their folder at
// once: each must find it made, whoever made it.
TEST (FileReplace, AFolderMadeByManyAtOnceIsMadeForEachAndAFileInTheWayIsAnError)
{
    constexpr int makers = 8, rounds = 40;
    for (int round = 0; round < rounds; ++round)
    {
        testsupport::TempFolder here;
        // None of the three levels exists at first, so the threads can collide at each of them and
        // not just at the last.
        const auto folder = here.file ("a").getChildFile ("b").getChildFile ("c");
        std::atomic<int> failures { 0 };
        runAllAtOnce (makers, [&] (int)
        {
            if (platform::createFolder (folder).failed())
                ++failures;
        });
        ASSERT_EQ (failures.load(), 0) << "round " << round;
        ASSERT_TRUE (folder.isDirectory());
    }
    testsupport::TempFolder here;
    ASSERT_TRUE (here.file ("plain").replaceWithText ("x"));
    // "plain" is a file, so no folder can be made beneath it; finding something already there is
    // not enough for success.
    EXPECT_TRUE (platform::createFolder (here.file ("plain").getChildFile ("inside")).failed());
}

TEST (FileReplace, APendingWriteMakesItsTemporaryFileAtOnceAndTheWriteFillsThatOne)
{
    testsupport::TempFolder folder;
    const auto target = folder.file ("keep.cvp");
    ASSERT_TRUE (target.replaceWithText ("old"));
    juce::File made;
    {
        platform::PendingWrite dropped (target, platform::PendingWrite::Kind::replace);
        ASSERT_TRUE (dropped.getStatus().wasOk());
        EXPECT_EQ (filesIn (folder.path()), 2) << "the temporary file is made before any work";
    }
    // The destructor removes the temporary file when no write was made, and the target keeps its
    // content.
    EXPECT_EQ (filesIn (folder.path()), 1) << "a write never made leaves nothing";
    EXPECT_EQ (target.loadFileAsString(), "old");

    platform::PendingWrite pending (target, platform::PendingWrite::Kind::replace);
    // The folder holds just the target and the reserved file, so whichever entry is not the target
    // is the temporary one.
    for (const auto& entry : juce::RangedDirectoryIterator (folder.path(), false, "*", juce::File::findFiles))
        if (entry.getFile() != target)
            made = entry.getFile();
    ASSERT_TRUE (platform::isReplaceTemporaryName (made.getFileName()));
    juce::File filled;
    const auto result = pending.writeBy ([&] (const juce::File& temp)
    {
        filled = temp;
        return temp.replaceWithText ("new") ? juce::Result::ok() : juce::Result::fail ("no");
    });
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    // The writer must be given the very file found on disk before the write, not a fresh one.
    EXPECT_EQ (filled, made);
    EXPECT_EQ (pending.getWritten(), target);
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (filesIn (folder.path()), 1);
    EXPECT_TRUE (pending.writeBy ([] (const juce::File&) { return juce::Result::ok(); }).failed()) << "once only";

    // Where no temporary file can be made, the answer comes before any write, naming the target.
    platform::PendingWrite nowhere (folder.file ("gone").getChildFile ("keep.cvp"), platform::PendingWrite::Kind::create);
    EXPECT_EQ (nowhere.getStatus().getErrorMessage(), "Could not write \"" + folder.file ("gone").getChildFile ("keep.cvp").getFullPathName()
                                                          + "\": the folder \"" + folder.file ("gone").getFullPathName() + "\" does not exist.");
    bool called = false;
    // The lambda sets called and returns true, so a failure here comes from the earlier status and
    // not from the writer, which must not run at all.
    EXPECT_TRUE (nowhere.writeWith ([&] (juce::OutputStream&) { return called = true; }).failed());
    EXPECT_FALSE (called);
}

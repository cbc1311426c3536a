#include "FileSizeLimit.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include "app/document/ProjectFiles.h"
#include "core/ImageFileWriting.h"
#include "core/SettingsStore.h"
#include "core/exif/ExifReader.h"
#include "layers/stack/LayerManager.h"
#include "workspace/browser/StyleFileWriter.h"
#include "workspace/colours/ColorHistoryAddon.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

// Every writer of the user's files meets the same real failures (a folder that
// cannot be written, one that is not there, a full disk) and must say the same
// sentence for each, keep the old file byte for byte and leave nothing beside it.
namespace
{
/** A photograph with noise, so its files are not all alike and compress little. */
SxRef<SxImageRgbaBytes> makeNoisyPicture (int width, int height)
{
    auto picture = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
    {
        auto* row = picture->getLineWords (y);
        for (int x = 0; x < width; ++x)
            row[x] = (juce::uint32) random.nextInt() | 0xffu;
    }
    return picture;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** Every name in folder, hidden ones (a temporary file) included. */
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

enum class Failure
{
    readOnlyFolder,
    missingFolder,
    folderIsAFile,
    diskFillsDuringTheWrite,
    noRoomForAnyFile
};

const char* nameOf (Failure f)
{
    switch (f)
    {
        case Failure::readOnlyFolder: return "read-only folder";
        case Failure::missingFolder: return "missing folder";
        case Failure::folderIsAFile: return "folder that is a file";
        case Failure::diskFillsDuringTheWrite: return "disk that fills during the write";
        case Failure::noRoomForAnyFile: return "disk with no room for any file";
    }
    return "";
}

/** True for the failures that must be answered before the work (render, encode, compression). */
bool answeredBeforeTheWork (Failure f) { return f != Failure::diskFillsDuringTheWrite; }

/** A place to write into that fails as asked, holding the old file when there is one. */
struct Place
{
    Place (Failure f, const juce::String& fileName, const juce::MemoryBlock& oldBytes) : failure (f)
    {
        switch (failure)
        {
            case Failure::readOnlyFolder:
                folder = temp.file ("locked");
                if (::geteuid() != 0)
                {
                    EXPECT_TRUE (folder.createDirectory());
                    putOldFile (fileName, oldBytes);
                    EXPECT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
                    unlockOnExit = true;
                    return;
                }
                // Root writes through any mode bits; a read-only file system stops it.
                disk.emplace (folder, "size=256k");
                if (! disk->isMounted())
                {
                    skip = "root ignores a folder's mode and " + disk->whyNot();
                    return;
                }
                putOldFile (fileName, oldBytes);
                EXPECT_TRUE (disk->makeReadOnly());
                return;
            case Failure::missingFolder:
                folder = temp.file ("gone");
                target = folder.getChildFile (fileName);
                return;
            case Failure::folderIsAFile:
                folder = temp.file ("plain");
                EXPECT_TRUE (folder.replaceWithText ("not a folder"));
                target = folder.getChildFile (fileName);
                return;
            case Failure::diskFillsDuringTheWrite:
                folder = temp.file ("full");
                disk.emplace (folder, "size=256k");
                putOldFile (fileName, oldBytes);
                if (disk->isMounted())
                {
                    EXPECT_TRUE (SmallDisk::fill (folder.getChildFile ("filler")));
                    return;
                }
                // No mount here: a file-size limit fails the write as a full disk does.
                sizeLimited = true;
                return;
            case Failure::noRoomForAnyFile:
                folder = temp.file ("no inodes");
                // Two files: the folder itself and the old file.
                disk.emplace (folder, "size=256k,nr_inodes=2");
                if (! disk->isMounted())
                {
                    skip = disk->whyNot();
                    return;
                }
                putOldFile (fileName, oldBytes);
                return;
        }
    }

    ~Place()
    {
        if (unlockOnExit)
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    void putOldFile (const juce::String& fileName, const juce::MemoryBlock& oldBytes)
    {
        target = folder.getChildFile (fileName);
        EXPECT_TRUE (target.replaceWithData (oldBytes.getData(), oldBytes.getSize()));
        hadOldFile = true;
    }

    /** Runs write as the failure needs it run. */
    juce::Result run (const std::function<juce::Result (const juce::File&)>& write)
    {
        if (! sizeLimited)
            return write (target);
        ScopedFileSizeLimit limit (1);
        return write (target);
    }

    Failure failure;
    testsupport::TempFolder temp;
    std::optional<SmallDisk> disk; // after temp: unmounted before the folder goes
    juce::File folder, target;
    bool hadOldFile = false, sizeLimited = false, unlockOnExit = false;
    std::string skip;
};

/** What a person reads for the failure of target, behind what the writer says first. */
juce::String expectedSentence (Failure failure, const juce::File& target, bool writerMakesItsFolder)
{
    const auto path = "\"" + target.getFullPathName() + "\"";
    const auto folder = "\"" + target.getParentDirectory().getFullPathName() + "\"";
    switch (failure)
    {
        case Failure::readOnlyFolder:
            return "Could not write " + path + ": the folder " + folder + " cannot be written to. Save somewhere else.";
        case Failure::missingFolder:
            return "Could not write " + path + ": the folder " + folder + " does not exist.";
        case Failure::folderIsAFile:
            if (writerMakesItsFolder)
                return "Could not make the folder " + folder + ": a file of that name is in the way.";
            return "Could not write " + path + ": the folder " + folder + " does not exist.";
        case Failure::diskFillsDuringTheWrite:
        case Failure::noRoomForAnyFile:
            return "Could not write " + path + ": the disk is full. Make room on it, or save somewhere else.";
    }
    return {};
}

struct Writer
{
    const char* name;
    juce::String fileName;
    juce::String prefix;          // the writer's own words before the sentence
    bool makesItsFolder;          // a missing folder is made, not a failure
    std::function<juce::Result (const juce::File&)> write;
    std::function<juce::int64()> workDone; // what the writer counts of its work; null when it counts none
};

struct Writers
{
    Writers()
    {
        ImageFileMetadata metadata;
        metadata.resolutionX = metadata.resolutionY = 300.0f;
        EXPECT_TRUE (writeImageFile (source.file ("photo.jpg"), *picture, metadata).wasOk());
        EXPECT_EQ (exif.readJpegFile (source.file ("photo.jpg"), ExifReader::readMetadata | ExifReader::readImage), 1);
        EXPECT_TRUE (projectfiles::writeProjectDocument (styleSet, *picture, {}).wasOk());

        auto image = [this] (const char* name, const char* extension)
        {
            return Writer { name, juce::String ("picture.") + extension, {}, false,
                            [this] (const juce::File& target) { return writeImageFile (target, *picture, {}); },
                            [] { return imageFileEncodesStarted(); } };
        };
        list = {
            { "project", "keep.cvp", "The project \"keep.cvp\" could not be saved: ", true,
              [this] (const juce::File& target) { return projectfiles::saveProject (target, manager, colours, *picture, {}); },
              [] { return projectfiles::projectSetsBuilt(); } },
            image ("PNG", "png"),
            image ("JPEG", "jpg"),
            image ("TIFF", "tif"),
            { "JPEG with its Exif", "exif.jpg", {}, false,
              [this] (const juce::File& target) { return exif.writeJpegFromSections (target); }, nullptr },
            { "style", "look.pre", "The style could not be saved: ", true,
              [this] (const juce::File& target)
              {
                  const auto written = stylefiles::writeStyleFile (target.getParentDirectory(), target.getFileNameWithoutExtension(),
                                                                   stylefiles::StyleKind::effect, styleSet, picture.get());
                  return written.ok ? juce::Result::ok() : juce::Result::fail (written.error);
              },
              [] { return stylefiles::styleThumbnailsMadeOnThisThread(); } },
            { "settings", "Corvella Pro.plist", {}, true,
              [] (const juce::File& target)
              {
                  SettingsStore::Options options;
                  options.millisecondsBeforeSaving = -1;
                  SettingsStore settings (target, options);
                  settings.setValue ("ImagePath", "/a/new/place.jpg");
                  settings.save();
                  const auto result = settings.getLastWriteResult();
                  // What it holds is the user's, and stays unsaved in memory.
                  settings.setNeedsToBeSaved (false);
                  return result;
              }, nullptr },
        };
    }

    /** The writer's own output somewhere that works: the old file the failed write must keep. */
    juce::MemoryBlock oldFileOf (const Writer& writer)
    {
        const auto target = source.file (juce::String ("old ") + writer.name).getChildFile (writer.fileName);
        EXPECT_TRUE (target.getParentDirectory().createDirectory());
        const auto written = writer.write (target);
        EXPECT_TRUE (written.wasOk()) << writer.name << ": " << written.getErrorMessage();
        return bytesOf (target);
    }

    testsupport::TempFolder source;
    SxRef<SxImageRgbaBytes> picture = makeNoisyPicture (96, 64);
    ExifReader exif;
    SxPropertySet styleSet;
    LayerManager manager;
    ColorHistoryAddon colours;
    std::vector<Writer> list;
};
} // namespace

TEST (WriteFailures, EachWriterSaysWhyNamingTheFileKeepsTheOldOneAndLeavesNoTemporaryFile)
{
    Writers writers;
    int rowsRun = 0;
    std::vector<std::string> skipped;
    for (const auto& writer : writers.list)
    {
        const auto oldBytes = writers.oldFileOf (writer);
        ASSERT_GT (oldBytes.getSize(), 0u) << writer.name;
        for (const auto failure : { Failure::readOnlyFolder, Failure::missingFolder, Failure::folderIsAFile,
                                    Failure::diskFillsDuringTheWrite, Failure::noRoomForAnyFile })
        {
            const auto row = std::string (writer.name) + ", " + nameOf (failure);
            // A writer that makes its folder has no missing folder to meet.
            if (failure == Failure::missingFolder && writer.makesItsFolder)
                continue;
            Place place (failure, writer.fileName, oldBytes);
            if (! place.skip.empty())
            {
                skipped.push_back (row + ": " + place.skip);
                continue;
            }
            ASSERT_FALSE (::testing::Test::HasFailure()) << row << ": the place could not be made";
            const auto before = place.folder.isDirectory() ? namesIn (place.folder) : juce::StringArray();
            const auto workBefore = writer.workDone ? writer.workDone() : 0;

            const auto result = place.run (writer.write);

            ASSERT_TRUE (result.failed()) << row;
            EXPECT_EQ (result.getErrorMessage(), writer.prefix + expectedSentence (failure, place.target, writer.makesItsFolder)) << row;
            if (place.hadOldFile)
            {
                EXPECT_EQ (bytesOf (place.target), oldBytes) << row << ": the old file is kept byte for byte";
            }
            else
            {
                EXPECT_FALSE (place.target.exists()) << row;
            }
            if (place.folder.isDirectory())
            {
                EXPECT_EQ (namesIn (place.folder), before) << row << ": nothing is left beside the file";
            }
            else if (failure == Failure::missingFolder)
            {
                EXPECT_FALSE (place.folder.exists()) << row;
            }
            if (writer.workDone)
            {
                // The early answer is shown by the work not done, not by the clock.
                const auto workDone = writer.workDone() - workBefore;
                EXPECT_EQ (workDone, answeredBeforeTheWork (failure) ? 0 : 1) << row;
            }
            ++rowsRun;
        }
    }
    for (const auto& reason : skipped)
        std::cout << "[ skipped row ] " << reason << std::endl;
    EXPECT_GE (rowsRun, 7 * 3) << "every writer meets at least a missing or unusable folder and a full disk";
}

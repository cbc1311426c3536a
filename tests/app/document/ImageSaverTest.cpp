/*
 * These tests run ImageSaver against the fake host and read the written files back from disk.
 * saveImage() takes one of several routes: the chooser, a batch output set beforehand, overwriting
 * the file a host handed over, or the host's own hand-over. The chooser route settles the target
 * and any replace question before it renders, so a refusal costs no render. The outcome keeps "not
 * written" apart from "failed", since a cancelled save has written nothing and is still ok. The
 * tests with a killed child process and a full disk check that the old picture survives.
 */
#include "../savechild/KilledSave.h"
#include "FakeDocumentHost.h"
#include "SmallDisk.h"

#include "app/document/ImageSaver.h"
#include "core/ImageFileLoading.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace documenttest;

namespace
{
// The saver is declared last because it is built from host and picture. Tests then steer it by
// changing those two, not by making a new saver.
struct Saver : ::testing::Test
{
    Saver()
    {
        // A render with a transparent left half and an opaque red right half.
        host.render = makeSxRef<SxImageRgbaBytes> (8, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 4; x < 8; ++x)
                host.render->setPixel (0xffu | 0xffu << 8, x, y);
        // The two resolutions differ so that swapping them would be noticed.
        picture.metadata.resolutionX = 300.0f;
        picture.metadata.resolutionY = 200.0f;
        // The extension of this path is what a typed name without one receives, so bare names
        // become .png unless a test changes the setting.
        host.getUserSettings().setValue ("ImagePath", host.folder.file ("photo.png").getFullPathName());
        // saveImage() refuses to work without an original, so the fixture needs one although the
        // pixels come from the render.
        host.original = makeSxRef<SxImageRgbaBytes> (8, 6);
    }

    LoadedImageFile load (const juce::File& file)
    {
        LoadedImageFile loaded;
        EXPECT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk()) << file.getFullPathName();
        return loaded;
    }

    FakeDocumentHost host;
    OpenedPicture picture;
    ImageSaver saver { host, picture };
};
} // namespace

TEST_F (Saver, WritesTheRenderWithTheResolutionBehindTheActivityWindow)
{
    const auto target = host.folder.file ("out.tif");
    host.chooserAnswer = target.getFullPathName();
    const auto outcome = saver.saveImage();
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    EXPECT_TRUE (outcome.written);
    EXPECT_EQ (outcome.file, target);
    EXPECT_EQ (outcome.width, 8);
    EXPECT_EQ (outcome.height, 6);
    // The render comes before the activity window, so the window covers the writing and not the
    // rendering. This route doesn't stop the render thread.
    const std::vector<std::string> expected { "chooseImageToSave", "renderHiRes", "activity Saving..." };
    EXPECT_EQ (host.log, expected);

    auto loaded = load (target);
    // TIFF gives back these whole numbers exactly, so no tolerance is needed.
    EXPECT_EQ (loaded.metadata.resolutionX, 300.0f);
    EXPECT_EQ (loaded.metadata.resolutionY, 200.0f);
    EXPECT_EQ (loaded.image->getPixel (0, 0), 0u);          // TIFF keeps the alpha
    EXPECT_EQ (loaded.image->getPixel (5, 5), host.render->getPixel (5, 5));
}

TEST_F (Saver, JpegTurnsTransparencyWhiteAndPngKeepsIt)
{
    // Two spellings of the JPEG extension, one in capitals, have to lead to the same treatment.
    for (auto name : { "white.jpeg", "white.JPG", "kept.png" })
    {
        const auto target = host.folder.file (name);
        host.chooserAnswer = target.getFullPathName();
        ASSERT_TRUE (saver.saveImage().written) << name;
        auto loaded = load (target);
        const auto corner = loaded.image->getPixel (0, 0);
        if (juce::String (name).endsWith ("png"))
        {
            EXPECT_EQ (corner, 0u);
        }
        else
        {
            // JPEG has no alpha channel, so alpha comes back as exactly 255. The colours went
            // through lossy compression and may be up to five levels below white.
            EXPECT_EQ (corner & 0xff, 255u) << name;
            EXPECT_GE ((corner >> 8) & 0xff, 250u) << name;
            EXPECT_GE ((corner >> 16) & 0xff, 250u) << name;
            EXPECT_GE (corner >> 24, 250u) << name;
        }
    }
    // The host's render itself is untouched: each save works on its own copy.
    EXPECT_EQ (host.render->getPixel (0, 0), 0u);
}

TEST_F (Saver, ABareNameTakesTheExtensionOfImagePath)
{
    host.chooserAnswer = host.folder.file ("typed name").getFullPathName();
    ASSERT_TRUE (saver.saveImage().written);
    EXPECT_TRUE (host.folder.file ("typed name.png").existsAsFile());
    // No question is due because "typed name.png" didn't exist before the save.
    EXPECT_FALSE (host.called ("confirm Replace File?"));
}

TEST_F (Saver, ANameCompletedAfterTheChooserAsksBeforeReplacing)
{
    const auto existing = host.folder.file ("typed.png");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    // The chooser saw "typed", which doesn't exist, so it had no reason to ask about overwriting.
    // The real target "typed.png" is known only once the extension is added, and the saver has to
    // ask then.
    host.chooserAnswer = host.folder.file ("typed").getFullPathName();

    host.confirmAnswer = false;
    auto outcome = saver.saveImage();
    EXPECT_FALSE (outcome.written);
    // Declining is the user's choice and not a failure, so the result stays ok with nothing
    // written.
    EXPECT_TRUE (outcome.result.wasOk());
    EXPECT_TRUE (host.called ("confirm Replace File?"));
    EXPECT_TRUE (host.lastMessage.contains ("typed.png"));
    EXPECT_FALSE (host.called ("renderHiRes"));
    EXPECT_EQ (existing.loadFileAsString(), "keep me");

    host.confirmAnswer = true;
    EXPECT_TRUE (saver.saveImage().written);
    // The old content was text, so a picture 8 pixels wide proves that the file was replaced.
    EXPECT_EQ (load (existing).image->width, 8);
}

TEST_F (Saver, UnknownTypesAndFailedWritesAreReported)
{
    // Neither costs a render: a folder that is not there is known before it.
    const struct { juce::String chosen; bool rendered; } cases[] = {
        { host.folder.file ("picture.bmp").getFullPathName(), false },
        { host.folder.file ("no folder").getChildFile ("picture.png").getFullPathName(), false },
    };
    for (const auto& c : cases)
    {
        host.log.clear();
        host.chooserAnswer = c.chosen;
        const auto outcome = saver.saveImage();
        EXPECT_FALSE (outcome.written) << c.chosen;
        EXPECT_TRUE (host.called ("error Could Not Save Image")) << c.chosen;
        EXPECT_EQ (host.called ("renderHiRes"), c.rendered) << c.chosen;
        EXPECT_FALSE (juce::File (c.chosen).exists());
    }

    // A bare name while "ImagePath" has no image extension: reported, not written.
    host.getUserSettings().setValue ("ImagePath", host.folder.file ("work.cvp").getFullPathName());
    host.chooserAnswer = host.folder.file ("bare").getFullPathName();
    host.log.clear();
    EXPECT_FALSE (saver.saveImage().written);
    EXPECT_TRUE (host.called ("error Could Not Save Image"));
}

TEST_F (Saver, AFailedRenderWritesNothingAndSaysSo)
{
    host.render = nullptr;
    host.chooserAnswer = host.folder.file ("out.png").getFullPathName();
    const auto outcome = saver.saveImage();
    EXPECT_TRUE (outcome.result.failed());
    EXPECT_TRUE (host.called ("error Could Not Save Image"));
    EXPECT_FALSE (host.folder.file ("out.png").exists());
}

TEST_F (Saver, CancelledChooserCostsNoRender)
{
    host.chooserAnswer = {};
    const auto outcome = saver.saveImage();
    EXPECT_FALSE (outcome.written);
    EXPECT_TRUE (outcome.result.wasOk());
    // The whole log is compared, so an error alert after cancelling would fail here too.
    EXPECT_EQ (host.log, std::vector<std::string> { "chooseImageToSave" });
}

TEST_F (Saver, ImagePathFollowsTheSaveOnlyWithoutUseImageLocation)
{
    const auto original = host.getUserSettings().getValue ("ImagePath");
    host.chooserAnswer = host.folder.file ("first.png").getFullPathName();
    ASSERT_TRUE (saver.saveImage().written);
    // The setting "useImageLocation" is absent at this point and has the effect of true:
    // "ImagePath" keeps its old value.
    EXPECT_EQ (host.getUserSettings().getValue ("ImagePath"), original);

    host.getUserSettings().setValue ("useImageLocation", false);
    host.chooserAnswer = host.folder.file ("second.png").getFullPathName();
    ASSERT_TRUE (saver.saveImage().written);
    EXPECT_EQ (host.getUserSettings().getValue ("ImagePath"), host.chooserAnswer);
}

TEST_F (Saver, SuggestionKeepsImagePathWithTheOpenedExtensionOrPng)
{
    // Folder and name come from "ImagePath", the extension from the opened picture. If that isn't
    // a type the saver writes, .png is used: photo.png with source.bmp stays photo.png. Without an
    // opened picture the path's own extension is kept, or .png takes its place, as for .bmp and
    // .cvp. Capitals survive, and an empty "ImagePath" gives no suggestion even when a picture is
    // open.
    const struct { const char* imagePath; const char* opened; const char* suggested; } cases[] = {
        { "/p/photo.png", "/q/source.jpg", "/p/photo.jpg" },
        { "/p/photo.png", "", "/p/photo.png" },
        { "/p/photo.bmp", "", "/p/photo.png" },
        { "/p/photo.png", "/q/source.bmp", "/p/photo.png" },
        { "/p/photo.TIFF", "/q/source.TIFF", "/p/photo.TIFF" },
        { "/p/work.cvp", "", "/p/work.png" },
        { "", "/q/source.jpg", "" },
    };
    for (const auto& c : cases)
    {
        const auto opened = juce::String (c.opened).isEmpty() ? juce::File() : juce::File (c.opened);
        const auto expected = juce::String (c.suggested).isEmpty() ? juce::File() : juce::File (c.suggested);
        EXPECT_EQ (ImageSaver::suggestedTarget (c.imagePath, opened), expected) << c.imagePath << " " << c.opened;
    }

    picture.file = juce::File ("/q/source.jpg");
    // The suggestion is passed before the chooser answers, so a cancelled chooser is enough to see
    // it.
    host.chooserAnswer = {};
    saver.saveImage();
    EXPECT_EQ (host.suggested, host.folder.file ("photo.jpg"));
}

TEST_F (Saver, BatchWritesTheOutputOrTheFirstFreeNumberedName)
{
    const auto output = host.folder.file ("out.png");
    saver.setBatchOutput (output);
    // The batch output stays set between saves. The first pass writes out.png, the second finds it
    // taken and goes to "out (1).png", the third to "out (2).png", so nothing is overwritten and
    // nobody is asked.
    const juce::File expected[] = { output, host.folder.file ("out (1).png"), host.folder.file ("out (2).png") };
    for (const auto& file : expected)
    {
        const auto outcome = saver.saveImage();
        ASSERT_TRUE (outcome.written) << outcome.result.getErrorMessage();
        EXPECT_EQ (outcome.file, file);
        EXPECT_EQ (outcome.resolutionX, 300.0f);
        EXPECT_TRUE (file.existsAsFile());
    }
    EXPECT_FALSE (host.called ("chooseImageToSave"));

    // Failures go into the outcome only: batch mode has nobody to show them to.
    saver.setBatchOutput (host.folder.file ("missing folder").getChildFile ("out.png"));
    host.log.clear();
    const auto failed = saver.saveImage();
    EXPECT_TRUE (failed.result.failed());
    EXPECT_FALSE (host.called ("error Could Not Save Image"));
}

TEST_F (Saver, AHostsFileIsOverwrittenAndTheApplicationQuitsOnlyAfterSuccess)
{
    picture.file = host.folder.file ("from host.jpg");
    ASSERT_TRUE (picture.file.replaceWithText ("old"));
    // With this host kind the target is the opened file itself, so neither a chooser nor a replace
    // question comes up.
    host.hostKind = 4;
    auto outcome = saver.saveImage();
    ASSERT_TRUE (outcome.written);
    EXPECT_EQ (outcome.file, picture.file);
    // The render thread is stopped before anything else, and quitting comes last, when the file is
    // already written.
    EXPECT_EQ (host.log.front(), "stopRenderThread");
    EXPECT_EQ (host.log.back(), "quit");
    EXPECT_FALSE (host.called ("chooseImageToSave"));
    EXPECT_EQ (load (picture.file).image->width, 8);

    host.log.clear();
    host.render = nullptr;
    outcome = saver.saveImage();
    EXPECT_FALSE (outcome.written);
    // Quitting after a failed save would lose the work, so the application stays open and shows
    // the error.
    EXPECT_FALSE (host.called ("quit"));
    EXPECT_TRUE (host.called ("error Could Not Save Image"));
}

TEST_F (Saver, NothingIsAskedOrRenderedWithoutAPicture)
{
    host.original = nullptr;
    // A chooser answer and a batch output are both ready, and the host still has a render. The
    // missing original alone has to stop the save on either route.
    host.chooserAnswer = host.folder.file ("out.png").getFullPathName();
    saver.setBatchOutput (host.folder.file ("batch.png"));
    const auto outcome = saver.saveImage();
    EXPECT_TRUE (outcome.result.failed());
    // Not even an alert is shown; the failure is in the outcome alone.
    EXPECT_TRUE (host.log.empty());
    EXPECT_FALSE (host.folder.file ("batch.png").exists());
}

// A save that dies half-way (power cut, kill) must leave the previous picture,
// whichever writer was at work.
TEST_F (Saver, ASaveKilledHalfWayLeavesTheOldPictureAsItWas)
{
    // One name for each file format, since each format has its own way of writing.
    for (const auto* name : { "killed.jpg", "killed.png", "killed.tif" })
    {
        const auto file = host.folder.file (name);
        ASSERT_TRUE (ImageSaver::writePicture (file, *host.render, picture.metadata).wasOk()) << name;
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));

        // The child writes a large noise picture over it and is killed while
        // the temporary file beside it grows.
        const auto killed = savechild::killSaveHalfWay ("image", file);
        // Without a partial write seen, or without the kill below, the unchanged file would prove
        // nothing, so the test stops here.
        ASSERT_TRUE (killed.sawPartialWrite) << name << ": the child finished or never started its write";
        ASSERT_TRUE (killed.killedBySignal) << name;

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        // The bytes are compared, not just the picture, so a rewrite with the same content but
        // other encoding would fail as well.
        EXPECT_EQ (after, before) << name;
        EXPECT_EQ (load (file).image->width, 8) << name;

        // The killed save's hidden leftover goes at the next save beside it.
        EXPECT_EQ (savechild::temporariesBeside (file).size(), 1) << name;
        ASSERT_TRUE (ImageSaver::writePicture (file, *host.render, picture.metadata).wasOk()) << name;
        EXPECT_EQ (savechild::temporariesBeside (file).size(), 0) << name;
    }
}

TEST_F (Saver, TheFilterPluginsHostsGetThePictureBackThroughTheHandOverAlone)
{
    for (const int kind : { 2, 9, 10 })
    {
        host.log.clear();
        host.hostKind = kind;
        host.chooserAnswer = host.folder.file ("out.png").getFullPathName();
        // Both passes share one log, which is why the comparison below expects the same pair of
        // entries twice. A refused hand-over adds no alert.
        for (const bool handedBack : { true, false })
        {
            host.handBackResult = handedBack ? juce::Result::ok() : juce::Result::fail ("no room");
            const auto outcome = saver.saveImage();
            EXPECT_EQ (outcome.written, handedBack) << kind;
        }
        // The hand-over renders, writes, reports and quits by itself: no chooser, no file, no second render.
        EXPECT_EQ (host.log, (std::vector<std::string> { "stopRenderThread", "handBack", "stopRenderThread", "handBack" })) << kind;
        EXPECT_FALSE (host.folder.file ("out.png").exists());
    }
}

TEST_F (Saver, AFolderThatCannotTakeTheFileIsOneAlertBeforeTheRenderAndAFullDiskOneAfterIt)
{
    // A plain file stands where the target's folder should be. The saver reports it with the same
    // words as a missing folder.
    ASSERT_TRUE (host.folder.file ("plain").replaceWithText ("not a folder"));
    // The small disk may not be mountable on every machine. Its row is then skipped with a printed
    // reason, and the rows for the folders still run.
    SmallDisk full (host.folder.file ("full"), "size=256k");
    if (full.isMounted())
    {
        // The old picture has to be there before the filler uses up the space that is left.
        ASSERT_TRUE (host.folder.file ("full").getChildFile ("out.png").replaceWithText ("old picture"));
        ASSERT_TRUE (SmallDisk::fill (host.folder.file ("full").getChildFile ("filler")));
    }
    // Folder problems can be found in advance, so they cost no render. A full disk shows itself
    // only while the file is being written, after the render.
    const struct { const char* what; juce::File target; bool rendered; juce::String reason; } cases[] = {
        { "missing folder", host.folder.file ("gone").getChildFile ("out.png"), false,
          "the folder \"" + host.folder.file ("gone").getFullPathName() + "\" does not exist." },
        { "folder that is a file", host.folder.file ("plain").getChildFile ("out.png"), false,
          "the folder \"" + host.folder.file ("plain").getFullPathName() + "\" does not exist." },
        { "disk that fills during the write", host.folder.file ("full").getChildFile ("out.png"), true,
          "the disk is full. Make room on it, or save somewhere else." },
    };
    for (const auto& c : cases)
    {
        if (c.rendered && ! full.isMounted())
        {
            std::cout << "[ skipped row ] " << c.what << ": " << full.whyNot() << std::endl;
            continue;
        }
        host.log.clear();
        host.chooserAnswer = c.target.getFullPathName();
        const auto outcome = saver.saveImage();
        EXPECT_FALSE (outcome.written) << c.what;
        // Counted, because called() can't tell one alert from two.
        EXPECT_EQ (std::count (host.log.begin(), host.log.end(), "error Could Not Save Image"), 1) << c.what;
        EXPECT_EQ (host.lastMessage, "Could not write \"" + c.target.getFullPathName() + "\": " + c.reason) << c.what;
        EXPECT_EQ (host.called ("renderHiRes"), c.rendered) << c.what;
    }
    if (full.isMounted())
    {
        EXPECT_EQ (host.folder.file ("full").getChildFile ("out.png").loadFileAsString(), "old picture");
        // The two entries are out.png and the filler. Hidden files are counted too, so a hidden
        // temporary file would raise the number.
        EXPECT_EQ (host.folder.file ("full").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2)
            << "no temporary file is left";
    }
}

/*
 * These tests drive ImageOpener against the fake host with real picture files written to a
 * temporary folder. openImage() either replaces the whole document, meaning settings, title,
 * metadata and both images, or returns a failure and leaves all of it alone.
 * openImageAskingFirst() puts the question about unsaved changes before that and shows the error
 * itself. The last two tests cover the static decisions on dragged and dropped paths, which need
 * no host.
 */
#include "FakeDocumentHost.h"

#include "app/document/ImageOpener.h"
#include "core/ImageFileWriting.h"

#include <gtest/gtest.h>

using namespace documenttest;

namespace
{
/** A picture file of the given size and type, holding a gradient. */
juce::String writePicture (const juce::File& file, int width, int height, float dpi = 72.0f)
{
    SxImageRgbaBytes image (width, height);
    // Alpha sits in the lowest byte, x in the next and y in the third. Masking with 0xff makes the
    // gradient repeat after 256 pixels: x = 300 is stored as 44.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel (0xffu | (juce::uint32) (x & 0xff) << 8 | (juce::uint32) (y & 0xff) << 16, x, y);
    ImageFileMetadata metadata;
    metadata.resolutionX = metadata.resolutionY = dpi;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_TRUE (writeImageFile (file, image, metadata).wasOk());
    return file.getFullPathName();
}

// The opener works on the fixture's own host and picture, so a test can change their fields
// between calls and read the results there. Both are declared before opener because it is
// constructed from them.
struct Opener : ::testing::Test
{
    FakeDocumentHost host;
    OpenedPicture picture;
    ImageOpener opener { host, picture };
    testsupport::FakeAppServices services;

    /** The state of an earlier document that a failed open must keep. */
    void setUpEarlierDocument()
    {
        // The values differ from what a successful open leaves behind (a fresh project, no undo
        // count, an empty pending path), and the two small images have different widths. A partial
        // change therefore shows up in expectEarlierDocumentKept().
        auto& s = host.getUserSettings();
        s.setValue ("ImagePath", "/earlier/photo.png");
        s.setValue ("freshProject", false);
        s.setValue ("freshProjectUndoCount", 3);
        s.setValue ("NeedsToLoadImagePath", "/earlier/next.png");
        host.title = "photo.png";
        host.original = makeSxRef<SxImageRgbaBytes> (4, 3);
        host.working = makeSxRef<SxImageRgbaBytes> (2, 1);
        picture.file = juce::File ("/earlier/photo.png");
        picture.metadata.resolutionX = 240.0f;
        picture.metadata.properties.set ("Marker0", 0xe1);
    }

    void expectEarlierDocumentKept()
    {
        auto& s = host.getUserSettings();
        EXPECT_EQ (s.getValue ("ImagePath"), "/earlier/photo.png");
        // The default is the opposite of the expected value, so a removed key fails here as well
        // as a changed one.
        EXPECT_FALSE (s.getBoolValue ("freshProject", true));
        EXPECT_EQ (s.getIntValue ("freshProjectUndoCount"), 3);
        EXPECT_EQ (s.getValue ("NeedsToLoadImagePath"), "/earlier/next.png");
        EXPECT_EQ (host.title, "photo.png");
        EXPECT_EQ (host.original->width, 4);
        EXPECT_EQ (host.working->width, 2);
        EXPECT_EQ (picture.file, juce::File ("/earlier/photo.png"));
        EXPECT_EQ (picture.metadata.resolutionX, 240.0f);
        EXPECT_TRUE (picture.metadata.properties.contains ("Marker0"));
        // A bad file has to be noticed before the render thread is stopped, otherwise a failed
        // open would already have disturbed the running document.
        EXPECT_FALSE (host.called ("stopRenderThread"));
        EXPECT_FALSE (host.called ("setImages"));
    }
};
} // namespace

TEST_F (Opener, WorkingImageIsTheOriginalFittedIntoTheBoxPlusOne)
{
    // The fake host's box is 1350 x 1350, and the longer side comes out at 1351. The shorter side
    // keeps the ratio with the fraction dropped: 1351 * 400 / 500 = 1080.8 gives 1080, and 1351 *
    // 3000 / 4000 = 1013.25 gives 1013.
    const struct { int width, height, workingWidth, workingHeight; } cases[] = {
        { 500, 400, 1351, 1080 },   // scaled up
        { 4000, 3000, 1351, 1013 }, // scaled down
        { 400, 500, 1080, 1351 },
    };
    for (const auto& c : cases)
    {
        const auto path = writePicture (host.folder.file ("size.tif"), c.width, c.height);
        ASSERT_TRUE (opener.openImage (path, false).wasOk());
        EXPECT_EQ (host.original->width, c.width);
        EXPECT_EQ (host.original->height, c.height);
        EXPECT_EQ (host.working->width, c.workingWidth) << c.width << " x " << c.height;
        EXPECT_EQ (host.working->height, c.workingHeight) << c.width << " x " << c.height;
    }
}

TEST_F (Opener, OpenSetsTheDocumentTheSettingsAndStartsAProjectInOrder)
{
    setUpEarlierDocument();
    const auto path = writePicture (host.folder.file ("new photo.png"), 50, 40, 300.0f);
    host.log.clear();
    ASSERT_TRUE (opener.openImage (path, false).wasOk());

    auto& s = host.getUserSettings();
    EXPECT_EQ (s.getValue ("ImagePath"), path);
    EXPECT_TRUE (s.getBoolValue ("freshProject", false));
    // The undo count has to be gone, not set to zero. The pending path on the next line is the
    // other way round: its key stays with an empty value, which the default "unset" tells apart
    // from a missing key.
    EXPECT_FALSE (s.containsKey ("freshProjectUndoCount"));
    EXPECT_EQ (s.getValue ("NeedsToLoadImagePath", "unset"), "");
    EXPECT_EQ (host.title, "new photo.png");
    EXPECT_EQ (picture.file.getFullPathName(), path);
    // PNG stores resolution in whole pixels per metre, so 300 dpi becomes 11811 and reads back as
    // about 299.9994. Rounding can cost up to half a pixel per metre, about 0.013 dpi, which the
    // tolerance covers.
    EXPECT_NEAR (picture.metadata.resolutionX, 300.0f, 0.02f);
    // The metadata of the earlier picture is replaced as a whole, not merged with the new one.
    EXPECT_FALSE (picture.metadata.properties.contains ("Marker0"));

    // The render thread stops before setImages() swaps the pictures, and the new document is
    // announced last, once images, stack and history are in place. The comparison is exact, so an
    // extra or a repeated call fails too.
    const std::vector<std::string> expected { "stopRenderThread", "title", "discardRenderedPreviews", "setImages",
                                              "showNewDocument", "startDefaultStack", "restartEffectHistory",
                                              "newDocumentShown" };
    EXPECT_EQ (host.log, expected);

    // A picture named on the command line is fitted once the window has its size.
    host.log.clear();
    ASSERT_TRUE (opener.openImage (path, true).wasOk());
    EXPECT_EQ (host.log.back(), "fitInWindowLater");
}

TEST_F (Opener, NoFullSizeCopyIsWrittenToDisk)
{
    const auto path = writePicture (host.folder.file ("photo.png"), 30, 20);
    ASSERT_TRUE (opener.openImage (path, false).wasOk());
    EXPECT_FALSE (services.getAppDataFolder().getChildFile ("origBeforeEdit.tmp").exists());
    // Catches a temporary copy under another name as well, though only directly in the folder, not
    // in subfolders.
    EXPECT_EQ (services.getAppDataFolder().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
}

TEST_F (Opener, FailedOpenKeepsTheWholeDocument)
{
    setUpEarlierDocument();
    const auto good = host.folder.file ("good.jpg");
    writePicture (good, 40, 30);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto cut = host.folder.file ("cut.jpg");
    // Half of the bytes leaves a file with the right extension whose data ends too early.
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    const auto text = host.folder.file ("text.png");
    ASSERT_TRUE (text.replaceWithText ("not a picture"));

    // Five ways to fail: data that breaks off, text under a picture's extension, a file that isn't
    // there, a path that isn't absolute and no path at all.
    for (auto path : { cut.getFullPathName(), text.getFullPathName(), host.folder.file ("missing.tif").getFullPathName(),
                       juce::String ("relative.png"), juce::String() })
    {
        host.log.clear();
        // Passing true means that a failed open which still went on to fitInWindowLater() would
        // leave an entry in the log.
        const auto result = opener.openImage (path, true);
        EXPECT_TRUE (result.failed()) << path;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        expectEarlierDocumentKept();
        // The empty log also shows that openImage() raises no alert of its own. The caller gets
        // the message through the result.
        EXPECT_TRUE (host.log.empty()) << path;
    }
}

TEST_F (Opener, UprightByExifAndDownscaledWhenTheProductAsks)
{
    const auto path = writePicture (host.folder.file ("wide.png"), 500, 400);
    host.downscale = true;
    // A limit of 100 divides the longer side by five, so 500 x 400 becomes 100 x 80. The original
    // itself is reduced, while the working image still fills the box.
    host.maxImageSize = 100;
    ASSERT_TRUE (opener.openImage (path, false).wasOk());
    EXPECT_EQ (host.original->width, 100);
    EXPECT_EQ (host.original->height, 80);
    EXPECT_EQ (host.working->width, 1351);

    // Pictures within the limit stay as they are.
    host.maxImageSize = 4096;
    ASSERT_TRUE (opener.openImage (path, false).wasOk());
    EXPECT_EQ (host.original->width, 500);
}

TEST_F (Opener, ResetBuildsANewWorkingImageForTheCurrentOriginal)
{
    host.getUserSettings().setValue ("freshProject", false);
    // Without an original the call returns before it reaches the host.
    opener.resetProjectForNewImage (false);
    EXPECT_TRUE (host.log.empty()); // nothing to work on yet

    host.original = makeSxRef<SxImageRgbaBytes> (200, 100);
    opener.resetProjectForNewImage (false);
    // With the default true, this passes only if the key is present and false. The check after the
    // second reset uses the default false for the same reason, so the argument must really have
    // been stored.
    EXPECT_FALSE (host.getUserSettings().getBoolValue ("freshProject", true));
    ASSERT_TRUE (host.working);
    EXPECT_EQ (host.working->width, 1351);
    EXPECT_EQ (host.working->height, 672);
    EXPECT_EQ (host.original->width, 200);

    opener.resetProjectForNewImage (true);
    EXPECT_TRUE (host.getUserSettings().getBoolValue ("freshProject", false));
}

//==============================================================================
TEST_F (Opener, UnsavedChangesAreOfferedForSavingFirst)
{
    const auto path = writePicture (host.folder.file ("next.png"), 20, 10);
    using Answer = DocumentHost::SaveChangesAnswer;
    // The first fields set the scene and the last four are the expected results. pendingStored
    // means that the new path was put into "NeedsToLoadImagePath" and the settings saved to disk.
    struct Case
    {
        const char* what;
        bool fresh, asks;
        Answer answer;
        bool projectSaves;
        juce::String imagePath;
        bool asked, saved, opened, pendingStored;
    };
    // With "yes" the pending path is stored when the project is about to be saved, and it stays
    // there if that save is cancelled. When "ImagePath" already names a .cvp project, the save
    // goes ahead without storing it. "No" opens without saving, and "cancel" does neither.
    const Case cases[] = {
        { "unchanged project", true, true, Answer::yes, true, "/a/photo.png", false, false, true, false },
        { "product doesn't ask", false, false, Answer::cancel, true, "/a/photo.png", false, false, true, false },
        { "cancel", false, true, Answer::cancel, true, "/a/photo.png", true, false, false, false },
        { "no", false, true, Answer::no, true, "/a/photo.png", true, false, true, false },
        { "yes, saved", false, true, Answer::yes, true, "/a/photo.png", true, true, true, true },
        { "yes, save cancelled", false, true, Answer::yes, false, "/a/photo.png", true, true, false, true },
        { "yes, over a project", false, true, Answer::yes, true, "/a/work.cvp", true, true, true, false },
    };
    for (const auto& c : cases)
    {
        auto& s = host.getUserSettings();
        // Each row sets its state anew, because a successful open changes all three settings and a
        // cancelled save leaves the pending path behind.
        s.setValue ("freshProject", c.fresh);
        s.setValue ("ImagePath", c.imagePath);
        s.setValue ("NeedsToLoadImagePath", "");
        host.asksToSave = c.asks;
        host.saveAnswer = c.answer;
        host.projectSaves = c.projectSaves;
        host.log.clear();

        EXPECT_EQ (opener.openImageAskingFirst (path, false), c.opened) << c.what;
        EXPECT_EQ (host.called ("askToSaveChanges"), c.asked) << c.what;
        EXPECT_EQ (host.called ("saveProject"), c.saved) << c.what;
        EXPECT_EQ (host.called ("setImages"), c.opened) << c.what;
        EXPECT_EQ (s.getValue ("ImagePath"), c.opened ? path : c.imagePath) << c.what;
        // A successful open empties the pending path again, so its value says something only in
        // rows where nothing was opened. The saveSettingsNow entry covers the others.
        if (! c.opened)
        {
            EXPECT_EQ (s.getValue ("NeedsToLoadImagePath"), c.pendingStored ? path : "") << c.what;
        }
        EXPECT_EQ (host.called ("saveSettingsNow"), c.pendingStored) << c.what;
    }
}

TEST_F (Opener, FailedOpenAfterThePromptIsReported)
{
    // A fresh project skips the question, so the error can only come from the open itself.
    host.getUserSettings().setValue ("freshProject", true);
    EXPECT_FALSE (opener.openImageAskingFirst (host.folder.file ("missing.png").getFullPathName(), false));
    EXPECT_TRUE (host.called ("error Could Not Open Image"));
    EXPECT_TRUE (host.lastMessage.contains ("missing.png"));
}

//==============================================================================
TEST (ImageDrops, InterestFollowsTheEndOfEachPath)
{
    // The end of the path is compared without regard to case and without needing a dot, so
    // "/a/folder cvp" counts as a project. One fitting path in the list is enough, while host mode
    // turns every drag away.
    const struct { juce::StringArray paths; bool hostMode, interested; } cases[] = {
        { { "/a/b.jpg" }, false, true },         { { "/a/b.JPEG" }, false, true },
        { { "/a/b.Tif" }, false, true },         { { "/a/b.tiff" }, false, true },
        { { "/a/b.png" }, false, true },         { { "/a/work.cvp" }, false, true },
        { { "/a/folder cvp" }, false, true },    { { "/a/work.cvy" }, false, false },
        { { "/a/b.gif", "/a/c.png" }, false, true }, { { "/a/b.bmp" }, false, false },
        { { "/a/b.jpg" }, true, false },         { {}, false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ImageOpener::isInterestedInFileDrag (c.paths, c.hostMode, "cvp"), c.interested)
            << c.paths.joinIntoString (",");
}

TEST (ImageDrops, OnlyTheFirstPathCountsAndProjectsMustBeFiles)
{
    testsupport::TempFolder folder;
    const auto project = folder.file ("work.cvp");
    ASSERT_TRUE (project.replaceWithText ("VER2"));
    const auto folderNamedLikeAProject = folder.file ("album.cvp");
    ASSERT_TRUE (folderNamedLikeAProject.createDirectory());

    using Action = ImageOpener::DropAction;
    // A project name counts only if it is an existing file, and "gone.CVP" shows that case doesn't
    // matter: unrecognised, it would have come out as openImage. With projects switched off, the
    // same path is treated as an image. Images are not checked for existence, as "/a/b.png" shows.
    const struct { juce::StringArray paths; bool projects; Action action; } cases[] = {
        { { project.getFullPathName() }, true, Action::openProject },
        { { project.getFullPathName() }, false, Action::openImage },
        { { folderNamedLikeAProject.getFullPathName() }, true, Action::nothing },
        { { folder.file ("gone.CVP").getFullPathName() }, true, Action::nothing },
        { { "/a/b.png", project.getFullPathName() }, true, Action::openImage },
        { {}, true, Action::nothing },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ImageOpener::actionForDrop (c.paths, c.projects, "cvp"), c.action) << c.paths.joinIntoString (",");
}

// Opening and saving photographs through the product's main component in its
// window: the real layer stack, render core and activity windows.
#include "AppTestHelpers.h"
#include "app/document/ImageDocument.h"
#include "app/render/RenderThread.h"
#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/SxPixelHelpers.h"
#include "layers/stack/StaticImageLayer.h"

using apptest::FreshHome;
using apptest::pumpUntil;
using apptest::ScriptedChoosers;
using apptest::startedComponent;

namespace
{
// Gives each test a started main window whose file choosers and message boxes are scripted, so
// opens and saves run without a user. Tests write pictures into photos, drive main, then compare
// its images, layers, settings and recorded messages. TearDown of the base drops the window before
// these members are destroyed.
struct DocumentWindow : apptest::MainWindowTest<>
{
    void SetUp() override
    {
        // Has to run first, because it creates the window and sets main, which the chooser
        // hand-over below dereferences.
        MainWindowTest::SetUp();
        auto scripted = std::make_unique<ScriptedChoosers>();
        // The raw pointer is taken before the move, since main owns the chooser afterwards; tests
        // use it to queue answers and must not delete it.
        choosers = scripted.get();
        main->setFileChoosers (std::move (scripted));
    }
    /** A photograph-sized picture with a resolution, written as the type its name asks for. */
    juce::File writePhoto (const juce::String& name, int width, int height, float dpi)
    {
        SxImageRgbaBytes image (width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel (makeSxColour (255, (x * 7) & 0xff, (y * 5) & 0xff, 90), x, y);
        ImageFileMetadata metadata;
        metadata.resolutionX = metadata.resolutionY = dpi;
        const auto file = photos.file (name);
        EXPECT_TRUE (writeImageFile (file, image, metadata).wasOk());
        return file;
    }

    testsupport::TempFolder photos;
    // Tests read the dialogs that came up from shown and set choices before a step that will ask
    // something.
    testsupport::RecordingMessageBox messages;
    ScriptedChoosers* choosers = nullptr;
};
} // namespace

TEST_F (DocumentWindow, OpenBuildsTheWorkingImageTheStackAndTheTitle)
{
    const auto photo = writePhoto ("portrait.png", 500, 400, 300.0f);
    main->openImage (photo, false);

    ASSERT_NE (main->getOriginalImage(), nullptr);
    EXPECT_EQ (main->getOriginalImage()->width, 500);
    ASSERT_NE (main->getWorkingImage(), nullptr);
    // Both pictures in this test come out 1351 wide with the height's fraction dropped: 400 * 1351
    // / 500 = 1080.8 gives 1080 here, and 3000 * 1351 / 4000 = 1013.25 gives 1013 for the second
    // one.
    EXPECT_EQ (main->getWorkingImage()->width, 1351);
    EXPECT_EQ (main->getWorkingImage()->height, 1080);
    EXPECT_EQ (window->getName(), "portrait.png");
    EXPECT_EQ (main->getUserSettings().getValue ("ImagePath"), photo.getFullPathName());
    // PNG keeps whole pixels per metre, so a resolution can come back slightly off: 300 dpi is
    // 11811.02 per metre, stored as 11811. One unit is 0.0254 dpi, hence a tolerance instead of
    // equality.
    EXPECT_NEAR (main->getImageDocument().getPicture().metadata.resolutionX, 300.0f, 0.02f);

    // The base layer holds the working image; the product's default layer sits above it.
    auto* manager = main->getLayerManager();
    // Stops the test here if the stack is too short, as the lines below take layer 0 and use it.
    ASSERT_GE (manager->getNumLayers(), 2);
    auto* base = dynamic_cast<StaticImageLayer*> (manager->getLayer (0));
    ASSERT_NE (base, nullptr);
    EXPECT_EQ (base->getPhotograph(), main->getWorkingImage());
    EXPECT_EQ (main->getDocument()->getImage() != nullptr, true);
    // Opening leaves a render running on its own thread; the message loop is pumped until no
    // render is current, so the checks that follow see a settled state.
    EXPECT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
    EXPECT_FALSE (home.services.getAppDataFolder().getChildFile ("origBeforeEdit.tmp").exists());

    // A second photograph replaces the stack rather than adding to it.
    const int layersBefore = manager->getNumLayers();
    main->openImage (writePhoto ("landscape.jpg", 4000, 3000, 72.0f), false);
    EXPECT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
    EXPECT_EQ (main->getWorkingImage()->width, 1351);
    EXPECT_EQ (main->getWorkingImage()->height, 1013);
    EXPECT_EQ (manager->getNumLayers(), layersBefore);
    EXPECT_TRUE (messages.shown.empty());
}

TEST_F (DocumentWindow, ATruncatedFileKeepsTheDocumentAndSaysWhy)
{
    main->openImage (writePhoto ("first.png", 300, 200, 150.0f), false);
    ASSERT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
    // The addresses are kept, not just the sizes: the failed open must leave the very same image
    // objects in place, and second.jpg has the same 300 by 200 size, so a size check could not
    // tell them apart.
    auto* original = main->getOriginalImage();
    auto* working = main->getWorkingImage();
    const int layers = main->getLayerManager()->getNumLayers();

    const auto good = writePhoto ("second.jpg", 300, 200, 72.0f);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    // Keeps the first third of the bytes under the same .jpg name, so the file exists and has the
    // right type but its picture data breaks off.
    ASSERT_TRUE (good.replaceWithData (bytes.getData(), bytes.getSize() / 3));
    main->openImage (good, false);

    EXPECT_EQ (main->getOriginalImage(), original);
    EXPECT_EQ (main->getWorkingImage(), working);
    EXPECT_EQ (main->getLayerManager()->getNumLayers(), layers);
    EXPECT_EQ (window->getName(), "first.png");
    EXPECT_EQ (main->getUserSettings().getValue ("ImagePath"), photos.file ("first.png").getFullPathName());
    EXPECT_NEAR (main->getImageDocument().getPicture().metadata.resolutionX, 150.0f, 0.02f);
    // Asserted rather than expected, because the next lines index the first message.
    ASSERT_EQ (messages.shown.size(), 1u);
    EXPECT_EQ (messages.shown[0].title, "Could Not Open Image");
    EXPECT_TRUE (messages.shown[0].message.contains ("second.jpg"));
}

TEST_F (DocumentWindow, SaveRendersAtFullSizeAndWritesWithTheResolution)
{
    main->openImage (writePhoto ("source.png", 640, 480, 240.0f), false);
    ASSERT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));

    // A bare name takes the extension of "ImagePath".
    choosers->answers.add (photos.file ("result").getFullPathName());
    main->saveImage();
    const auto saved = photos.file ("result.png");
    ASSERT_TRUE (saved.existsAsFile());
    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (saved.getFullPathName(), loaded).wasOk());
    // 640 by 480 is the original's size, which shows the save did not write the screen-sized
    // working image.
    EXPECT_EQ (loaded.image->width, 640);
    EXPECT_EQ (loaded.image->height, 480);
    EXPECT_NEAR (loaded.metadata.resolutionX, 240.0f, 0.03f); // pHYs holds whole pixels per metre
    EXPECT_TRUE (messages.shown.empty());

    // Back at working size afterwards, and the controls work again.
    auto* base = dynamic_cast<StaticImageLayer*> (main->getLayerManager()->getLayer (0));
    // Saving renders at full size, so the base layer must hold the working image again once
    // saveImage returns; otherwise later edits would run on the wrong picture.
    EXPECT_EQ (base->getPhotograph(), main->getWorkingImage());
    EXPECT_FALSE (main->isBusyRendering());
}

TEST_F (DocumentWindow, DroppedPhotographsOpenAndOtherFilesAreRefused)
{
    const auto photo = writePhoto ("dropped.tif", 200, 100, 72.0f);
    EXPECT_TRUE (main->isInterestedInFileDrag ({ photo.getFullPathName() }));
    // notes.txt is never created, so the refusal has to come from the name alone.
    EXPECT_FALSE (main->isInterestedInFileDrag ({ photos.file ("notes.txt").getFullPathName() }));
    main->filesDropped ({ photo.getFullPathName() }, 10, 10);
    ASSERT_NE (main->getOriginalImage(), nullptr);
    EXPECT_EQ (main->getOriginalImage()->width, 200);
    EXPECT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
}

TEST_F (DocumentWindow, UnsavedChangesAskSaveImageFirst)
{
    main->openImage (writePhoto ("edited.png", 120, 90, 72.0f), false);
    ASSERT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
    const auto next = writePhoto ("next.png", 60, 40, 72.0f);

    using Answer = platform::MessageBox::Answer;
    // Set after the first open has finished: false marks the project as changed, which makes the
    // next open ask. The open that goes through sets it back to true, as checked at the end.
    main->getUserSettings().setValue ("freshProject", false);
    messages.choices = { Answer::cancel };
    main->openImage (next, false);
    ASSERT_EQ (messages.shown.size(), 1u);
    EXPECT_EQ (messages.shown[0].title, "Save Image?");
    EXPECT_EQ (messages.shown[0].message, "You have unsaved changes. Would you like to save?");
    // The widths tell the two photographs apart: 120 means the cancel kept the old one, 60 below
    // means the answer no let the new one in.
    EXPECT_EQ (main->getOriginalImage()->width, 120);

    messages.choices = { Answer::no };
    main->openImage (next, false);
    EXPECT_EQ (main->getOriginalImage()->width, 60);
    EXPECT_TRUE (main->getUserSettings().getBoolValue ("freshProject", false));
    EXPECT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
}

TEST_F (DocumentWindow, BatchOpensRendersAndWritesWithoutDialogs)
{
    auto& batch = main->getImageDocument().getBatchDocument();
    // A failed open comes back as a result, and the same batch object must still open a good file
    // right after it.
    EXPECT_TRUE (batch.openForBatch (photos.file ("missing.png")).failed());
    ASSERT_TRUE (batch.openForBatch (writePhoto ("input.jpg", 320, 200, 200.0f)).wasOk());
    EXPECT_EQ (batch.getResolutionDpi(), 200);
    auto render = batch.renderFullResolution();
    ASSERT_NE (render, nullptr);
    EXPECT_EQ (render->width, 320);
    const auto output = photos.file ("output.tif");
    juce::File written;
    // Each call makes its own pending write, and the path actually used is read before that object
    // goes out of scope. It is recorded in written even when the write fails, so check the
    // returned result first.
    auto writeTo = [&] (const juce::File& target)
    {
        platform::PendingWrite pending (target, platform::PendingWrite::Kind::create);
        const auto result = batch.writeImage (*render, pending);
        written = pending.getWritten();
        return result;
    };
    ASSERT_TRUE (writeTo (output).wasOk());
    EXPECT_EQ (written, output);
    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (output.getFullPathName(), loaded).wasOk());
    EXPECT_EQ (loaded.image->height, 200);
    // Exact equality works here, unlike with PNG, because 200 dpi survives both the JPEG and the
    // TIFF unrounded.
    EXPECT_EQ (loaded.metadata.resolutionX, 200.0f);
    // A second write beside it takes the next free name and leaves the first alone.
    ASSERT_TRUE (writeTo (output).wasOk());
    // The target is the same output.tif as before; Kind::create picks a new name instead of
    // overwriting it, so callers must take the final path from getWritten.
    EXPECT_EQ (written, photos.file ("output (1).tif"));
    EXPECT_TRUE (writeTo (photos.file ("output.bmp")).failed());
    // Two steps above failed on purpose, the missing input and the .bmp target, and neither may
    // raise a dialog, since a batch runs with nobody there to answer.
    EXPECT_TRUE (messages.shown.empty());
}

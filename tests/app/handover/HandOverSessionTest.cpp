// The application's side of a filter-plug-in run, driven by direct calls on
// the main component with requests the shared codec wrote: the three checks,
// the load, the host's selection, the replay and the reply.
#include "HandOverTestSupport.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "kit/alerts/SxPluginAlertComponent.h"
#include "kit/buttons/SxCaptionImageButton.h"
#include "layers/stack/Layer.h"
#include "layers/stack/StaticImageLayer.h"

using namespace handovertest;

namespace
{
constexpr int startFailed = HandOverSession::startFailedStatus;

/** The product component started by the plug-in, its second check passed. */
std::unique_ptr<CorvellaAppComponent> startedByPlugin()
{
    auto c = apptest::startedComponent ("photoshop ");
    c->threadedRenderSuppressed = true; // the interactive stack's own render is not what is tested
    return c;
}

/** The base's completion (the product defers it through timer 1000). */
void completeStart (GenericAppComponent& c) { c.GenericAppComponent::initialiseComplete(); }

/** Start, second check, then the load as timer 8300 runs it. */
std::unique_ptr<CorvellaAppComponent> loadedByPlugin()
{
    auto c = startedByPlugin();
    completeStart (*c);
    EXPECT_TRUE (c->getDeferredWork().isPending (DeferredWork::loadHandOverImage));
    c->getDeferredWork().stop (DeferredWork::loadHandOverImage);
    c->loadHandOverImage();
    return c;
}

/** A picture of the request's size in one colour (pixel word: alpha low byte). */
SxRef<SxImageRgbaBytes> solid (const platform::HandOverImageRecord& r, juce::uint32 word)
{
    auto image = makeSxRef<SxImageRgbaBytes> (r.width(), r.height());
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            image->setPixel (word, x, y);
    return image;
}

constexpr juce::uint32 opaqueRed = 0x0000ff00u | 0xffu; // alpha 255, red 255

/** A selection with soft parts: a box inset from the picture, its columns fully
    selected, then fading out across the middle (every step of 255 to 0 there
    is partial), then not selected; the host byte of pixel (x, y) comes back. */
std::function<int (int, int)> selectSoftBox (platform::HandOverRequest& request)
{
    auto& r = request.record;
    r.hasMask = 1;
    r.maskLeft = r.left + 4, r.maskTop = r.top + 2, r.maskRight = r.right - 4, r.maskBottom = r.bottom - 2;
    r.maskRowBytes = r.maskRight - r.maskLeft + 2;
    const int boxWidth = r.maskRight - r.maskLeft;
    const auto value = [boxWidth] (int column)
    { return juce::jlimit (0, 255, 255 - (column - boxWidth / 3) * 255 / juce::jmax (1, boxWidth / 3)); };
    request.mask.assign ((size_t) ((r.maskBottom - r.maskTop) * r.maskRowBytes), 0);
    for (int y = 0; y < r.maskBottom - r.maskTop; ++y)
        for (int x = 0; x < boxWidth; ++x)
            request.mask[(size_t) (y * r.maskRowBytes + x)] = (std::uint8_t) value (x);
    const int left = r.maskLeft - r.left, top = r.maskTop - r.top, right = r.maskRight - r.left, bottom = r.maskBottom - r.top;
    return [=] (int x, int y) { return x >= left && x < right && y >= top && y < bottom ? value (x - left) : 0; };
}
} // namespace

TEST (HandOverSession, AMissingFlagOrImageFileEndsTheRunWith174AtEachOfTheThreeChecks)
{
    for (const char* missing : { "flag", "image" })
    {
        // First check: at initialisation.
        {
            HandOverHome h;
            writeRequest (h.files, makeRequest (3, 3, 8, 6));
            (juce::String (missing) == "flag" ? h.files.flag : h.files.image).deleteFile();
            auto c = startedByPlugin();
            EXPECT_EQ (c->getStartExitStatus(), startFailed) << missing;
        }
        // Second check: after initialisation (only the image file is looked at again).
        if (juce::String (missing) == "image")
        {
            HandOverHome h;
            writeRequest (h.files, makeRequest (3, 3, 8, 6));
            auto c = startedByPlugin();
            ASSERT_EQ (c->getStartExitStatus(), 0) << c->getStartExitReason();
            h.files.image.deleteFile();
            completeStart (*c);
            EXPECT_EQ (c->getStartExitStatus(), startFailed);
            EXPECT_FALSE (c->getDeferredWork().isPending (DeferredWork::loadHandOverImage));
            EXPECT_EQ (c->getHandOver().getQuitRequests(), 1);
            EXPECT_TRUE (h.files.flag.existsAsFile()) << "the run deletes nothing of the host's";
        }
        // Third check: when the timer loads the picture.
        if (juce::String (missing) == "image")
        {
            HandOverHome h;
            writeRequest (h.files, makeRequest (3, 3, 8, 6));
            auto c = startedByPlugin();
            completeStart (*c);
            ASSERT_EQ (c->getStartExitStatus(), 0) << c->getStartExitReason();
            h.files.image.deleteFile();
            c->loadHandOverImage();
            EXPECT_EQ (c->getStartExitStatus(), startFailed);
            EXPECT_EQ (c->getOriginalImage(), nullptr);
        }
    }
}

TEST (HandOverSession, ARequestTheCodecRefusesEndsWith174AndDeletesNothing)
{
    HandOverHome h;
    auto request = makeRequest (3, 3, 8, 6);
    writeRequest (h.files, request);
    // The stride no longer holds a row: the counts no longer agree with the record.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (h.files.image.loadFileAsData (bytes));
    const auto strideOffset = (size_t) (4 + request.name.size() + 1 + 4 + 7 * 4);
    static_cast<std::uint8_t*> (bytes.getData())[strideOffset] = 2;
    ASSERT_TRUE (h.files.image.replaceWithData (bytes.getData(), bytes.getSize()));

    auto c = startedByPlugin();
    completeStart (*c);
    ASSERT_EQ (c->getStartExitStatus(), 0) << "the header is still readable";
    c->loadHandOverImage();
    EXPECT_EQ (c->getStartExitStatus(), startFailed);
    EXPECT_TRUE (c->getStartExitReason().contains ("stride")) << c->getStartExitReason();
    EXPECT_TRUE (h.files.image.existsAsFile());
    EXPECT_TRUE (h.files.flag.existsAsFile());
    EXPECT_EQ (c->getOriginalImage(), nullptr);
}

TEST (HandOverSession, TheWholeRequestLoadsAndTheImageFileIsDeleted)
{
    HandOverHome h;
    const auto request = makeRequest (3, 4, 40, 30);
    writeRequest (h.files, request);
    auto c = loadedByPlugin();
    ASSERT_EQ (c->getStartExitStatus(), 0) << c->getStartExitReason();
    EXPECT_FALSE (h.files.image.exists());
    EXPECT_TRUE (h.files.flag.existsAsFile()) << "the flag file is the plug-in's to remove";
    EXPECT_EQ (c->getHandOverName(), "Corvella Pro");
    EXPECT_EQ (c->handOverActionDataLength, 0);

    auto* original = c->getOriginalImage();
    ASSERT_NE (original, nullptr);
    ASSERT_EQ (original->width, 40);
    ASSERT_EQ (original->height, 30);
    std::vector<std::uint8_t> argb;
    ASSERT_TRUE (HandOverCodec::decodePixels (request.record, request.pixels, argb).wasOk());
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ (std::memcmp (original->getLine (y), argb.data() + y * 40 * 4, 40 * 4), 0) << "row " << y;

    // The interactive edit: a working picture and the default stack on it, nothing handed back.
    EXPECT_NE (c->getWorkingImage(), nullptr);
    EXPECT_GE (c->getLayerManager()->getNumLayers(), 2);
    EXPECT_FALSE (h.files.data.exists());
    EXPECT_FALSE (c->getHandOver().hasReplied());
}

TEST (HandOverSession, WithoutAMaskTheHostMaskIsAllZeroAndTheReplyIsTheRenderWithTheHostsTransparency)
{
    HandOverHome h;
    const auto request = makeRequest (3, 4, 24, 16);
    writeRequest (h.files, request);
    auto c = loadedByPlugin();
    ASSERT_NE (c->getHostSelectionMask(), nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ (c->getHostSelectionMask()->getLine (y)[x], 0);

    // A render that is half transparent red everywhere.
    auto render = solid (request.record, 0x0000ff00u | 0x80u);
    std::vector<std::uint8_t> reply;
    ASSERT_TRUE (c->convertForHandOver (*render, reply).wasOk());
    const auto* original = c->getOriginalImage();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
        {
            const auto got = pixelAt (request.record, reply, x, y);
            const auto hostAlpha = original->getLine (y)[4 * x];
            EXPECT_EQ (got[0], 255);
            EXPECT_EQ (got[1], 0);
            EXPECT_EQ (got[2], 0);
            EXPECT_EQ (got[3], juce::jmin<int> (0x80, hostAlpha)) << x << "," << y;
        }
}

TEST (HandOverSession, ASelectionOfTheLeftHalfGivesTheRequestsOwnPixelsOnTheRight)
{
    HandOverHome h;
    auto request = makeRequest (3, 3, 32, 20);
    const auto& r = request.record;
    selectBox (request, r.left, r.top, r.left + 16, r.bottom);
    writeRequest (h.files, request);
    auto c = loadedByPlugin();

    auto render = solid (r, opaqueRed);
    std::vector<std::uint8_t> reply;
    ASSERT_TRUE (c->convertForHandOver (*render, reply).wasOk());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const auto got = pixelAt (r, reply, x, y);
            if (x >= 16)
                ASSERT_EQ (got, pixelAt (r, request.pixels, x, y)) << x << "," << y;
            else
                ASSERT_EQ (got, (std::vector<std::uint8_t> { 255, 0, 0 })) << x << "," << y;
        }
}

TEST (HandOverSession, ACentreBoxSelectionIsPlacedAtItsOwnRectangle)
{
    HandOverHome h;
    auto request = makeRequest (1, 1, 40, 24);
    const auto& r = request.record;
    // The box in the host's coordinates; the picture itself starts at (3, 5).
    const int boxLeft = r.left + 10, boxTop = r.top + 6, boxRight = r.left + 30, boxBottom = r.top + 18;
    selectBox (request, boxLeft, boxTop, boxRight, boxBottom);
    writeRequest (h.files, request);
    auto c = loadedByPlugin();

    auto render = solid (r, 0xffffffffu);
    std::vector<std::uint8_t> reply;
    ASSERT_TRUE (c->convertForHandOver (*render, reply).wasOk());
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
        {
            const bool inside = x >= boxLeft - r.left && x < boxRight - r.left && y >= boxTop - r.top && y < boxBottom - r.top;
            ASSERT_EQ (c->getHostSelectionMask()->getLine (y)[x], inside ? 0 : 255) << x << "," << y;
            const auto got = pixelAt (r, reply, x, y);
            if (inside)
                ASSERT_EQ (got[0], 255) << x << "," << y;
            else
                ASSERT_EQ (got, pixelAt (r, request.pixels, x, y)) << x << "," << y;
        }
}

TEST (HandOverSession, AReplayOfAnEmptyStackReturnsTheRequestInEveryModeAndPlaneCount)
{
    struct Layout { int mode, planes; };
    for (const auto layout : { Layout { 1, 1 }, Layout { 1, 2 }, Layout { 3, 3 }, Layout { 3, 4 },
                               Layout { 10, 1 }, Layout { 11, 3 }, Layout { 11, 4 } })
    {
        SCOPED_TRACE (testing::Message() << "mode " << layout.mode << ", " << layout.planes << " planes");
        HandOverHome h;
        auto request = makeRequest (layout.mode, layout.planes, 37, 23, layout.mode * 10 + layout.planes);
        makeReplay (request, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<actionData/>\n");
        writeRequest (h.files, request);

        auto c = loadedByPlugin();
        ASSERT_EQ (c->getStartExitStatus(), 0) << c->getStartExitReason();
        ASSERT_TRUE (c->getHandOver().hasReplied());
        EXPECT_EQ (c->getHandOver().getQuitRequests(), 1);
        EXPECT_TRUE (h.files.data.existsAsFile());
        EXPECT_EQ (c->getLayerManager()->getNumLayers(), 1) << "the recorded stack was empty";

        platform::HandOverReply reply;
        ASSERT_TRUE (readReply (h.files, request.record, reply).wasOk());
        EXPECT_EQ (reply.name, "Corvella Pro");
        EXPECT_TRUE (juce::String (reply.actionText).contains ("EffectName")) << reply.actionText;
        const auto& r = request.record;
        const int sample = HandOverCodec::sampleBytes (r.imageMode);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
            {
                const auto got = pixelAt (r, reply.pixels, x, y), sent = pixelAt (r, request.pixels, x, y);
                if (sample == 1)
                {
                    ASSERT_EQ (got, sent) << x << "," << y;
                    continue;
                }
                // Through 8 bits: a sample comes back at most one 8-bit step below.
                for (size_t i = 0; i < got.size(); i += 2)
                {
                    const int g = got[i] | (got[i + 1] << 8), s = sent[i] | (sent[i + 1] << 8);
                    ASSERT_LE (g, s) << x << "," << y;
                    ASSERT_LT (s - g, 2 * HandOverCodec::sample16Max / 255 + 2) << x << "," << y;
                }
            }
    }
}

// The host's own pixels go back outside its selection, byte for byte, even where
// they are half transparent (laid over a render of the same picture they would
// come back lighter or darker); inside it the style's colour goes back with the
// host's coverage. Through the request and reply files, as the plug-in has them.
TEST (HandOverSession, AReplayIntoAPictureWithAnAlphaPlaneGivesTheHostsPixelsBackOutsideItsSoftSelection)
{
    HandOverHome h;
    auto request = makeRequest (3, 4, 48, 20, 17);
    const auto selected = selectSoftBox (request);
    makeReplay (request, handoverreply::recordedStyle());
    writeRequest (h.files, request);

    auto c = loadedByPlugin();
    ASSERT_EQ (c->getStartExitStatus(), 0) << c->getStartExitReason();
    ASSERT_TRUE (c->getHandOver().hasReplied());
    platform::HandOverReply reply;
    ASSERT_TRUE (readReply (h.files, request.record, reply).wasOk());

    const auto& r = request.record;
    int outside = 0, partlyTransparentOutside = 0, inside = 0, recoloured = 0, partial = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
        {
            const auto got = pixelAt (r, reply.pixels, x, y), sent = pixelAt (r, request.pixels, x, y);
            const int hostAlpha = sent[3], k = selected (x, y);
            if (k == 0)
            {
                ++outside;
                partlyTransparentOutside += hostAlpha > 0 && hostAlpha < 255 ? 1 : 0;
                ASSERT_EQ (got, sent) << x << "," << y;
                continue;
            }
            // Inside, fully or partly: the host's coverage, within a level of its rounding.
            ASSERT_LE (got[3], hostAlpha) << x << "," << y << " selected " << k;
            ASSERT_GE (got[3] + 2, hostAlpha) << x << "," << y << " selected " << k;
            if (k == 255)
            {
                ++inside;
                recoloured += got != sent ? 1 : 0;
            }
            else
                ++partial;
        }
    EXPECT_GT (outside, 300);
    EXPECT_GT (partlyTransparentOutside, 200) << "the host's soft pixels were put to the test";
    EXPECT_GT (partial, 80);
    EXPECT_GT (inside, 80);
    EXPECT_GT (recoloured, inside / 2) << "the style reached the selection";
}

// The view shows what would be handed back: after a render, the pixels outside
// the selection are the host's own and none is more opaque than the host's.
TEST (HandOverSession, TheViewShowsTheHostsPixelsOutsideItsSoftSelectionAfterEachRender)
{
    HandOverHome h;
    auto request = makeRequest (3, 4, 48, 20, 19);
    selectSoftBox (request);
    writeRequest (h.files, request);
    auto c = loadedByPlugin();
    ASSERT_EQ (c->getStartExitStatus(), 0) << c->getStartExitReason();

    // A render that differs from the host's picture everywhere: the stack's
    // base holds an opaque colour in place of the picture.
    auto* working = c->getWorkingImage();
    const auto* mask = c->getWorkingMask();
    ASSERT_NE (working, nullptr);
    ASSERT_NE (mask, nullptr);
    ASSERT_EQ (mask->width, working->width);
    const auto host = working->clone();
    auto* base = dynamic_cast<StaticImageLayer*> (c->getLayerManager()->getLayer (0));
    ASSERT_NE (base, nullptr);
    auto colour = makeSxRef<SxImageRgbaBytes> (working->width, working->height);
    for (int y = 0; y < colour->height; ++y)
        for (int x = 0; x < colour->width; ++x)
            colour->setPixel (makeSxColour (255, 10, 200, 30), x, y);
    base->setPhotograph (colour.get());
    c->getLayerManager()->markAllNeedRender();
    c->renderAll();
    auto* shown = c->getRenderResult();
    ASSERT_NE (shown, nullptr);
    ASSERT_EQ (c->getDocument()->getImage(), shown);
    ASSERT_EQ (shown->width, host->width);

    int kept = 0;
    for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x)
        {
            ASSERT_LE (shown->getLine (y)[4 * x], host->getLine (y)[4 * x]) << x << "," << y;
            if (mask->getLine (y)[x] == 255)
            {
                ++kept;
                ASSERT_EQ (shown->getPixel (x, y), host->getPixel (x, y)) << x << "," << y;
            }
        }
    EXPECT_GT (kept, 300);
}

TEST (HandOverSession, AnInteractiveEditNeverReplaysEvenWithSettingsLeftFromAnEarlierRun)
{
    HandOverHome h;
    const auto request = makeRequest (3, 3, 20, 12);
    writeRequest (h.files, request);
    ASSERT_TRUE (HandOverCodec::writeActionDataFile (h.files.actionData, "<?xml version=\"1.0\"?>\n<actionData/>\n"));
    auto c = loadedByPlugin();
    EXPECT_EQ (c->handOverActionDataLength, 0);
    EXPECT_FALSE (c->isReplayingHandOver());
    EXPECT_TRUE (c->showsMainWindow());
    EXPECT_FALSE (c->getHandOver().hasReplied());
    EXPECT_FALSE (h.files.data.exists());
    EXPECT_FALSE (h.files.image.exists());
}

TEST (HandOverSession, ASecondApplyWhileTheFirstIsWritingDoesNothing)
{
    HandOverHome h;
    const auto request = makeRequest (3, 3, 64, 48);
    writeRequest (h.files, request);
    auto c = loadedByPlugin();

    // The second press arrives while the first renders behind its activity panel.
    juce::Result second = juce::Result::ok();
    bool secondRan = false;
    juce::MessageManager::callAsync ([&] {
        secondRan = true;
        second = c->getHandOver().handBack();
        c->saveImage();
    });
    EXPECT_TRUE (c->getHandOver().handBack().wasOk());
    ASSERT_TRUE (secondRan);
    EXPECT_TRUE (second.failed());
    EXPECT_EQ (c->getHandOver().getQuitRequests(), 1);
    EXPECT_TRUE (h.files.data.existsAsFile());

    // Once the reply went out, a further Apply changes nothing either.
    const auto written = h.files.image.getLastModificationTime();
    EXPECT_TRUE (c->getHandOver().handBack().failed());
    EXPECT_EQ (h.files.image.getLastModificationTime(), written);
}

TEST (HandOverSession, AReplyThatCannotBeWrittenLeavesNoDataFileAndIsToldInOneLine)
{
    HandOverHome h;
    const auto request = makeRequest (3, 3, 16, 12);
    writeRequest (h.files, request);
    auto c = loadedByPlugin();
    // A folder in the reply's place cannot be replaced by the reply.
    ASSERT_TRUE (h.files.image.getChildFile ("kept").create().wasOk());
    testsupport::RecordingMessageBox messages;
    EXPECT_TRUE (c->getHandOver().handBack().failed());
    EXPECT_FALSE (h.files.data.exists());
    EXPECT_FALSE (c->getHandOver().hasReplied());
    EXPECT_EQ (c->getHandOver().getQuitRequests(), 0) << "the user may try again";
    ASSERT_EQ (messages.shown.size(), 1u);
    EXPECT_EQ (messages.shown[0].title, "Could Not Apply");
    EXPECT_FALSE (messages.shown[0].message.containsChar ('\n'));
}

TEST (HandOverSession, AReplayWhoseReplyCannotBeWrittenEndsWithAFailureStatusAndNoDataFile)
{
    HandOverHome h;
    auto request = makeRequest (3, 3, 16, 12);
    makeReplay (request, "<?xml version=\"1.0\"?>\n<actionData/>\n");
    writeRequest (h.files, request);
    // A folder where the data file goes, with something in it, cannot be cleared.
    ASSERT_TRUE (h.files.data.getChildFile ("kept").create().wasOk());
    testsupport::RecordingMessageBox messages;
    auto c = loadedByPlugin();
    EXPECT_FALSE (c->getHandOver().hasReplied());
    EXPECT_FALSE (h.files.data.existsAsFile());
    EXPECT_EQ (c->getStartExitStatus(), HandOverSession::replyFailedStatus);
    EXPECT_EQ (c->getHandOver().getQuitRequests(), 1);
    EXPECT_TRUE (messages.shown.empty()) << "a replay asks nobody";
}

TEST (HandOverSession, PropertySetAndTextLinesReadOnlyWhatTheyShould)
{
    testsupport::TempFolder folder;
    auto c = apptest::startedComponent();
    const auto xml = folder.file ("set.xml"), text = folder.file ("lines.txt"), broken = folder.file ("broken.xml");
    SxPropertySet written;
    written.setValue ("EffectName", "Tint");
    written.setValue ("Amount", 3);
    ASSERT_TRUE (xml.replaceWithText (written.createXml ("actionData")->toString()));
    ASSERT_TRUE (text.replaceWithText (juce::String (juce::CharPointer_UTF8 ("first\nsecond \xc3\xa9\n"))));
    ASSERT_TRUE (broken.replaceWithText ("<actionData><unclosed></actionData>"));

    const auto set = c->readPropertySetFile (xml);
    EXPECT_EQ (set.getValue ("EffectName", {}), "Tint");
    EXPECT_EQ (set.getIntValue ("Amount", 0), 3);
    EXPECT_TRUE (c->readTextLines (xml).isEmpty());

    EXPECT_TRUE (c->readPropertySetFile (text).getAllProperties().size() == 0);
    const auto lines = c->readTextLines (text);
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "first");
    EXPECT_EQ (lines[1], juce::String (juce::CharPointer_UTF8 ("second \xc3\xa9")));

    EXPECT_EQ (c->readPropertySetFile (broken).getAllProperties().size(), 0);
    EXPECT_EQ (c->readPropertySetFile (folder.file ("missing.xml")).getAllProperties().size(), 0);
}

namespace
{
struct QuitPromptPlaces : apptest::MainWindowTest<GenericAppComponent>
{
};
} // namespace

// The window session presses the prompt's buttons at these places: the prompt
// is 600 px wide, centred, pinned 25 px above the main component's top, and
// its buttons sit 135 px into it.
TEST_F (QuitPromptPlaces, ThePromptsButtonsSitWhereTheWindowSessionPressesThem)
{
    main->hostKind = 2;
    EXPECT_FALSE (main->requestQuit());
    auto* prompt = main->getQuitPrompt();
    ASSERT_NE (prompt, nullptr);
    ASSERT_TRUE (apptest::pumpUntil ([&] { return ! prompt->animator.isAnimating (prompt); }));
    const auto centreOf = [&] (juce::Component* button) {
        return main->getLocalPoint (button, button->getLocalBounds().getCentre());
    };
    const int middle = main->getWidth() / 2;
    // Pinned by its timer after the slide: waits for the row to reach its place.
    apptest::pumpUntil ([&] {
        return std::abs (centreOf (prompt->applyButton.get()).x - (middle - 300 + 473 + 48)) <= 2
               && std::abs (centreOf (prompt->applyButton.get()).y - (-25 + 135 + 15)) <= 2;
    });
    EXPECT_NEAR (centreOf (prompt->applyButton.get()).x, middle - 300 + 473 + 48, 2);
    EXPECT_NEAR (centreOf (prompt->quitButton.get()).x, middle - 300 + 366 + 48, 2);
    EXPECT_NEAR (centreOf (prompt->cancelButton.get()).x, middle - 300 + 194 + 48, 2);
    for (auto* button : { prompt->applyButton.get(), prompt->quitButton.get(), prompt->cancelButton.get() })
        EXPECT_NEAR (centreOf (button).y, -25 + 135 + 15, 2);
    prompt->buttonClicked (prompt->cancelButton.get());
    apptest::pumpUntil ([&] { return main->getQuitPrompt() == nullptr; });
}

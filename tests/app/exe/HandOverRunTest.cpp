// The real program started as the filter plug-in starts it: a replay on a
// fresh home that maps no window, and an interactive edit driven with xdotool
// (picture in, a stroke painted, Apply, Quit and Cancel in the quit prompt).

#include "EndToEndSession.h"
#include "HandOverRunSupport.h"
#include "platform/HandOverEnd.h"

using namespace endtoend;
using namespace handoverrun;

namespace
{
void keep (Session& session, const juce::String& step)
{
    session.capture();
    testsupport::saveScreenshot (toImage (session.last), "handover-" + step);
}

/** The program started as the plug-in starts it, its window found, the tips closed. */
bool startInteractive (Session& session, bool expectTips)
{
    if (! session.screen.isOpen() || ! session.app.start (program, { pluginStartArgument }))
        return false;
    if (! session.findMainWindow())
        return false;
    // The tips come once the host's picture is in (on a home that never saw them).
    if (waitUntil ([&] { return showsTips (session.capture()); }, expectTips ? stepTimeoutMs : 4000))
    {
        Xdotool::focus (session.mainWindow);
        Xdotool::keys ({ "Escape" });
        if (! waitUntil ([&] { return ! showsTips (session.capture()); }, clickTimeoutMs))
            return false;
    }
    return session.waitUntilIdle (stepTimeoutMs) && session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs);
}

/** The quit prompt's buttons, in the main component: the prompt is 600 px wide,
    centred, 25 px above the top; its button row is 135 px into it. */
juce::Point<int> promptButton (const Capture& c, int mainTop, int fromPromptLeft)
{
    return { c.width / 2 - 300 + fromPromptLeft, mainTop - 25 + 135 + 15 };
}
// The strip at the window's top where the prompt slides in.
const juce::Rectangle<int> promptStrip { 0, 0, 4000, 200 };
constexpr int applyFromPromptLeft = 473 + 48, quitFromPromptLeft = 366 + 48, cancelFromPromptLeft = 194 + 48;

/** Ctrl+Q, then waits for the prompt to slide in and settle. */
bool askToQuit (Session& session)
{
    const auto before = session.capture();
    Xdotool::focus (session.mainWindow);
    if (! Xdotool::keys ({ "ctrl+q" }))
        return false;
    return waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (before, promptStrip); }, stepTimeoutMs)
           && session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs) && ! session.last.sameAs (before, promptStrip);
}
} // namespace

TEST (HandOverRun, AReplayOnAFreshHomeRepliesAndEndsWithoutEverMappingAWindow)
{
    ProgramEnvironment environment;
    const auto files = platform::HandOverFiles::inLocalApplicationData();
    auto request = photographRequest (240, 180);
    request.hasActionText = true;
    request.actionText = recordedStyle();
    ASSERT_NO_FATAL_FAILURE (writeRequest (files, request));
    ASSERT_FALSE (environment.home.file (".config").exists()) << "no settings before the run";

    MapWatcher watcher;
    ASSERT_TRUE (watcher.isOpen());
    platform::StartedProcess app;
    ASSERT_TRUE (app.start (program, { pluginStartArgument }));
    ASSERT_TRUE (watcher.watchUntilGone (app, saveTimeoutMs)) << "the replay never ended";
    EXPECT_EQ (app.exitStatus(), std::optional<int> (0));
    EXPECT_EQ (watcher.mappedWindows(), 0) << "a replay shows nothing, yet mapped: " << watcher.describeMapped();
    EXPECT_GT (watcher.createdWindows(), 0) << "the watch saw the program's windows made";

    EXPECT_TRUE (files.data.existsAsFile());
    platform::HandOverReply reply;
    ASSERT_TRUE (readReply (files, request.record, reply).wasOk());
    EXPECT_TRUE (juce::String (reply.actionText).contains ("CorvellaBaseEffect"));
    EXPECT_GT (meanSampleDifference (request.record, request.pixels, reply.pixels), 2.0) << "the recorded style changed the picture";
}

TEST (HandOverRun, AnInteractiveEditPaintsAppliesQuitsAndCancelsAsTheUserChooses)
{
    ProgramEnvironment environment;
    const auto files = platform::HandOverFiles::inLocalApplicationData();
    // The host's selection: the left three quarters of the picture.
    auto request = photographRequest (480, 360);
    selectBox (request, 0, 0, 360, 360);
    ASSERT_NO_FATAL_FAILURE (writeRequest (files, request));

    {
        MapWatcher watcher;
        Session session;
        ASSERT_TRUE (startInteractive (session, true)) << session.failedAt ("handover-not-started");
        const int top = mainTopOf (session.last);
        ASSERT_GE (top, 0) << session.failedAt ("handover-no-top-bar");
        // The host's picture is in the view, fitted: its dark disc and its bright band show.
        const auto area = pictureArea (session.last, top);
        int dark = 0, bright = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
            {
                const auto p = session.last.at (x, y);
                dark += p.g < 70 ? 1 : 0;
                bright += p.g > 170 ? 1 : 0;
            }
        EXPECT_GT (dark, 200) << session.failedAt ("handover-picture-not-shown");
        EXPECT_GT (bright, 200);
        keep (session, "01-picture-in");

        // A paint layer and a stroke across the middle of the picture.
        const int width = session.last.width;
        ASSERT_TRUE (openAddMenu (session, top)) << session.failedAt ("handover-no-add-menu");
        const auto withMenu = session.last;
        click (session.mainWindow, { width - addButtonFromRight, top + paintItemY });
        // The pop-up closes and the new layer is made and selected before the stroke.
        ASSERT_TRUE (waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (withMenu, addMenuArea (width, top)); },
                                clickTimeoutMs)) << session.failedAt ("handover-add-menu-stayed");
        ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs) && session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs));
        const int redBefore = paintedPixels (session.capture(), area);
        const juce::Point<int> from (area.getX() + area.getWidth() / 3, area.getY() + area.getHeight() / 2);
        ASSERT_TRUE (drag (session.mainWindow, from, from + juce::Point<int> (area.getWidth() / 6, area.getHeight() / 8), strokeSteps));
        ASSERT_TRUE (waitUntil ([&] { return paintedPixels (session.capture(), area) > redBefore + 200; }, stepTimeoutMs))
            << session.failedAt ("handover-stroke-not-painted");
        ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs));
        keep (session, "02-painted");

        // Ctrl+Q: the prompt; Apply hands the picture back and the program ends.
        ASSERT_TRUE (askToQuit (session)) << session.failedAt ("handover-no-quit-prompt");
        keep (session, "03-quit-prompt");
        ASSERT_TRUE (click (session.mainWindow, promptButton (session.last, top, applyFromPromptLeft)));
        ASSERT_TRUE (session.app.waitForExit (saveTimeoutMs)) << session.failedAt ("handover-apply-did-not-end");
        EXPECT_EQ (session.app.exitStatus(), std::optional<int> (0));
        watcher.watchUntilGone (session.app, 1000);
        EXPECT_GT (watcher.mappedWindows(), 0) << "an interactive edit shows its window";
    }
    ASSERT_TRUE (files.data.existsAsFile());
    platform::HandOverReply reply;
    ASSERT_TRUE (readReply (files, request.record, reply).wasOk());
    const auto& r = request.record;
    int painted = 0, paintedOutside = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
        {
            const auto got = pixelAt (r, reply.pixels, x, y);
            const bool red = got[0] > got[1] + 40 && got[0] > got[2] + 40;
            if (x >= 360)
            {
                // Outside the host's selection the host's own pixels come back.
                ASSERT_EQ (got, pixelAt (r, request.pixels, x, y)) << x << "," << y;
                paintedOutside += red ? 1 : 0;
            }
            else
                painted += red ? 1 : 0;
        }
    EXPECT_GT (painted, 100) << "the stroke is in the reply where it was painted";
    EXPECT_EQ (paintedOutside, 0);

    // A second edit: Cancel closes only the prompt; Quit ends without a reply.
    files.data.deleteFile();
    ASSERT_NO_FATAL_FAILURE (writeRequest (files, request));
    Session session;
    ASSERT_TRUE (startInteractive (session, false)) << session.failedAt ("handover-second-not-started");
    const int top = mainTopOf (session.last);
    ASSERT_TRUE (askToQuit (session)) << session.failedAt ("handover-no-second-prompt");
    const auto withPrompt = session.last;
    ASSERT_TRUE (click (session.mainWindow, promptButton (session.last, top, cancelFromPromptLeft)));
    waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (withPrompt, promptStrip); }, stepTimeoutMs);
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs));
    EXPECT_TRUE (session.app.isRunning()) << "Cancel ended the program";
    EXPECT_FALSE (session.last.sameAs (withPrompt, promptStrip)) << session.failedAt ("handover-prompt-stayed");
    keep (session, "04-after-cancel");

    ASSERT_TRUE (askToQuit (session)) << session.failedAt ("handover-no-third-prompt");
    ASSERT_TRUE (click (session.mainWindow, promptButton (session.last, top, quitFromPromptLeft)));
    ASSERT_TRUE (session.app.waitForExit (stepTimeoutMs)) << session.failedAt ("handover-quit-did-not-end");
    EXPECT_EQ (session.app.exitStatus(), std::optional<int> (0));
    EXPECT_FALSE (files.data.exists()) << "Quit without Apply leaves no data file";
    EXPECT_FALSE (files.image.exists()) << "and no reply";
}

TEST (HandOverRun, AStartWithoutTheRequestEndsWith174BeforeAnyWindowIsMapped)
{
    ProgramEnvironment environment;
    const auto files = platform::HandOverFiles::inLocalApplicationData();
    ASSERT_TRUE (files.flag.getParentDirectory().createDirectory());
    ASSERT_TRUE (HandOverCodec::writeFlagFile (files.flag)); // the flag alone, no image file

    MapWatcher watcher;
    platform::StartedProcess app;
    ASSERT_TRUE (app.start (program, { pluginStartArgument }));
    ASSERT_TRUE (watcher.watchUntilGone (app, stepTimeoutMs));
    EXPECT_EQ (app.exitStatus(), std::optional<int> (174));
    EXPECT_EQ (watcher.mappedWindows(), 0) << watcher.describeMapped();
    EXPECT_TRUE (files.flag.existsAsFile()) << "the host's files are left alone";
}

TEST (HandOverRun, AnEditStillOpenWhenThePlugInEndsItExitsWithTheEndedStatusLeavingNoReplyAndNoDataFile)
{
    ProgramEnvironment environment;
    const auto files = platform::HandOverFiles::inLocalApplicationData();
    const auto request = photographRequest (160, 120);
    ASSERT_NO_FATAL_FAILURE (writeRequest (files, request));

    Session session;
    ASSERT_TRUE (startInteractive (session, true)) << session.failedAt ("handover-end-not-started");
    juce::MemoryBlock before;
    files.image.loadFileAsData (before);

    // As the plug-in's finish ends an application still running. The grace is
    // the test's, not the plug-in's: a sanitizer build takes long to write its
    // reply-less exit, and a kill before it would prove nothing.
    session.app.terminate (stepTimeoutMs);
    EXPECT_EQ (session.app.exitStatus(), std::optional<int> (platform::HandOverEnd::endedStatus));
    EXPECT_FALSE (session.app.terminatingSignal().has_value()) << "it ended itself, before the kill";
    EXPECT_FALSE (files.data.exists()) << "no data file: nothing was applied";
    juce::MemoryBlock after;
    files.image.loadFileAsData (after);
    EXPECT_EQ (after, before) << "no reply over the request";
}

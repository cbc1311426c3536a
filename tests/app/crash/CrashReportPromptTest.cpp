/*
 * These tests check when the crash prompt may appear: shouldOffer() answers from the unattended
 * state and the settings, and a started prompt waits while another modal component is up, then
 * asks one time. Both tests take their settings from settingsIn(), which puts the dump folder and
 * the record into a temporary folder and replaces the sending step with a stub that reports
 * success at once.
 */
#include "AppTestHelpers.h"
#include "app/crash/CrashReportPrompt.h"

namespace
{
CrashReportOffer::Settings settingsIn (const testsupport::TempFolder& root)
{
    CrashReportOffer::Settings settings;
    settings.dumpFolder = root.file ("CrashDumps");
    settings.record = root.file ("Crashes.plist");
    settings.uploadUrl = "https://reports.example.invalid/style/js/emailcrashvtwo.php";
    settings.appName = "Corvella Pro";
    settings.send = [] (const SxEmailCrashesThread::Upload&, const std::atomic<bool>&) { return true; };
    return settings;
}
} // namespace

TEST (CrashReportPrompt, NobodyAtTheScreenIsNeverAsked)
{
    apptest::FreshHome home;
    testsupport::TempFolder root;
    auto main = apptest::startedComponent();
    auto settings = settingsIn (root);

    // Baseline: a component as started counts as attended. Without it, a shouldOffer() that
    // refused everything would pass the rows below.
    EXPECT_TRUE (CrashReportPrompt::shouldOffer (main->runsUnattended(), settings));

    struct Case
    {
        const char* what;
        std::function<void (GenericAppComponent&)> set;
    };
    const Case cases[] = {
        { "batch", [] (GenericAppComponent& c) { c.batchMode = true; } },
        { "host replay", [] (GenericAppComponent& c) { c.handOverActionDataLength = 12; } },
        { "renders suppressed", [] (GenericAppComponent& c) { c.threadedRenderSuppressed = true; } },
    };
    for (const auto& c : cases)
    {
        auto component = apptest::startedComponent();
        c.set (*component);
        EXPECT_FALSE (CrashReportPrompt::shouldOffer (component->runsUnattended(), settings)) << c.what;
    }

    // The component is the attended one from the first check, so clearing the upload URL alone
    // turns the answer to false.
    settings.uploadUrl = {};
    EXPECT_FALSE (CrashReportPrompt::shouldOffer (main->runsUnattended(), settings));
}

TEST (CrashReportPrompt, AsksOnceNoOtherModalWindowIsUp)
{
    testsupport::TempFolder root;
    testsupport::RecordingMessageBox boxes;
    auto settings = settingsIn (root);
    ASSERT_TRUE (settings.dumpFolder.createDirectory());
    ASSERT_TRUE (settings.dumpFolder.getChildFile ("CorvellaPro-20261214-211740-4242.crash").replaceWithText ("x"));

    // Another modal window (the start-up tips) is up first.
    juce::Component tips;
    tips.setBounds (0, 0, 100, 100);
    tips.addToDesktop (0);
    tips.enterModalState (false);

    CrashReportPrompt prompt (settings);
    prompt.start();
    // Here the time-out is the expected end. Three retry periods give the prompt several chances
    // to show its box too early.
    EXPECT_FALSE (apptest::pumpUntil ([&] { return prompt.hasAsked(); }, 3 * CrashReportPrompt::retryMs));
    EXPECT_TRUE (boxes.shown.empty());

    tips.exitModalState (0);
    EXPECT_TRUE (apptest::pumpUntil ([&] { return prompt.hasAsked(); }));
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].title, "Send Crash Report?");

    // Asked once: a second start of the same prompt does nothing.
    prompt.start();
    // The condition is never met, so this pumps messages for two full retry periods, long enough
    // for a wrongly restarted timer to fire.
    apptest::pumpUntil ([] { return false; }, 2 * CrashReportPrompt::retryMs);
    EXPECT_EQ (boxes.shown.size(), 1u);
}

#include "AppTestHelpers.h"
#include "app/render/ThreadedActivityWindow.h"

#include <atomic>
#include <optional>
#include <set>

using apptest::FreshHome;
using apptest::startedComponent;

namespace
{
struct ActivityFixture : apptest::MainWindowTest<>
{
    void SetUp() override
    {
        MainWindowTest::SetUp();
        button.setName ("getPhotoButton");
        main->addAndMakeVisible (button);
        main->setImages (SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (8, 8)),
                         SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (8, 8)));
        main->enableControls();
    }
    void TearDown() override
    {
        main->removeChildComponent (&button);
        MainWindowTest::TearDown();
    }

    juce::TextButton button;
};

/** A job given as a function, so each test states what the worker does. */
struct Job final : ThreadedActivityWindow
{
    Job (std::function<void (Job&)> work) : ThreadedActivityWindow ("Working", 10000), job (std::move (work)) {}
    ~Job() override { waitForWorker(); }
    void run() override { job (*this); }
    std::function<void (Job&)> job;
};

/** Samples a state on the message thread every few milliseconds while a modal loop runs. */
struct Sampler final : juce::Timer
{
    explicit Sampler (std::function<void()> f) : sample (std::move (f)) { startTimer (5); }
    void timerCallback() override { sample(); }
    std::function<void()> sample;
};
} // namespace

TEST_F (ActivityFixture, AWorkerThatEndsAtOnceClosesThePanelAtTheFirstTick)
{
    Job job ([] (Job&) {});
    ASSERT_NE (job.getOverlay(), nullptr);
    EXPECT_TRUE (job.getOverlay()->isCurrentlyModal (false));
    EXPECT_EQ (job.getOverlay()->getParentComponent(), main->getDocument());

    // Ticks are counted from the worker's end, not from the start: on a loaded
    // machine the worker may not have run (or ended) by the first tick. Seen
    // ended after some ticks, it was closed by the last of them or by the next.
    std::optional<int> ticksWhenSeenEnded;
    Sampler sampler ([&]
    {
        if (! ticksWhenSeenEnded && ! job.isThreadRunning())
            ticksWhenSeenEnded = job.getTicks();
    });
    EXPECT_TRUE (job.runThread());
    sampler.stopTimer();
    EXPECT_GE (job.getTicks(), 1);
    EXPECT_LE (job.getTicks(), ticksWhenSeenEnded.value_or (job.getTicks()) + 1);
    EXPECT_FALSE (job.isThreadRunning());
    EXPECT_FALSE (job.getOverlay()->isCurrentlyModal (false));
    EXPECT_FALSE (job.getOverlay()->isVisible());
    EXPECT_FALSE (ThreadedActivityWindow::isAnyWorkerRunning());
}

TEST_F (ActivityFixture, OfSeveralStatusTextsWithinOneTickOnlyTheLastIsShown)
{
    std::atomic<bool> textsSet { false };
    Job job ([&] (Job& self)
    {
        self.setStatusMessage ("first");
        self.setStatusMessage ("second");
        self.setStatusMessage ("third");
        textsSet = true;
        juce::Thread::sleep (200);
    });
    std::set<juce::String> shown;
    bool workerFlagSeen = false;
    Sampler sampler ([&]
    {
        shown.insert (job.getOverlay()->titleLabel->getText());
        workerFlagSeen = workerFlagSeen || ThreadedActivityWindow::isAnyWorkerRunning();
    });
    EXPECT_TRUE (job.runThread());
    EXPECT_TRUE (textsSet);
    EXPECT_TRUE (workerFlagSeen);
    EXPECT_EQ (shown.count ("first"), 0u);
    EXPECT_EQ (shown.count ("second"), 0u);
    EXPECT_EQ (shown.count ("third"), 1u);
    EXPECT_EQ (job.getOverlay()->titleLabel->getText(), "third");
}

TEST_F (ActivityFixture, MainButtonsIgnoreClicksWhileThePanelIsUpAndWorkAfterwards)
{
    int clicks = 0;
    button.setName ("savePhotoButton");
    button.onClick = [&] { ++clicks; };
    bool blockedThroughout = true, sampled = false;
    Job job ([] (Job&) { juce::Thread::sleep (250); });
    Sampler sampler ([&]
    {
        sampled = true;
        blockedThroughout = blockedThroughout && ! button.isEnabled() && button.isCurrentlyBlockedByAnotherModalComponent();
        // A click the way the mouse gives it: a modal panel swallows it.
        if (! button.isCurrentlyBlockedByAnotherModalComponent() && button.isEnabled())
            button.triggerClick();
    });
    EXPECT_TRUE (job.runThread());
    sampler.stopTimer();
    EXPECT_TRUE (sampled);
    EXPECT_TRUE (blockedThroughout);
    EXPECT_EQ (clicks, 0);
    EXPECT_TRUE (button.isEnabled());
    EXPECT_FALSE (button.isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F (ActivityFixture, TheDestructorWaitsForAWorkerWithoutALimit)
{
    std::atomic<bool> finished { false };
    {
        // A stop time-out far shorter than the job: the job still completes.
        struct Short final : ThreadedActivityWindow
        {
            explicit Short (std::atomic<bool>& f) : ThreadedActivityWindow ("Saving...", 10), done (f) {}
            ~Short() override { waitForWorker(); }
            void run() override { juce::Thread::sleep (150); done = true; }
            std::atomic<bool>& done;
        } job (finished);
        job.start();
        EXPECT_EQ (job.getStopTimeoutMs(), 10);
    }
    EXPECT_TRUE (finished);
    EXPECT_TRUE (main->areControlsEnabled());
}

// What a later start hands over waits for an open alert instead of stacking
// its own question on it.
#include "AppTestHelpers.h"
#include "SteppedKitClock.h"
#include "app/startup/LaterStartOpens.h"

namespace
{
bool anyModal() { return juce::Component::getNumCurrentlyModalComponents() > 0; }

// Modal for exactly as long as the object lives. enterModalState returns at once instead of
// running a loop, so a test opens and closes the alert by creating and destroying it.
struct Alert final : juce::Component
{
    Alert() { enterModalState (false); }
    ~Alert() override { exitModalState (0); }
};
} // namespace

TEST (LaterStartOpens, APhotoHandedOverWhileAnAlertIsUpOpensOnlyAfterItClosed)
{
    testsupport::SteppedKitClock clock;
    juce::StringArray opened;
    LaterStartOpens opens (anyModal, [&] (const juce::String& text) { opened.add (text); });

    opens.add ("/photos/first.jpg");
    EXPECT_EQ (opened, juce::StringArray ({ "/photos/first.jpg" })) << "nothing up: at once";

    auto alert = std::make_unique<Alert>();
    ASSERT_TRUE (anyModal());
    opens.add ("/photos/second.jpg");
    opens.add ("/photos/third.jpg");
    // Ten polls pass with the alert up, so a queue that gave up waiting after a few looks would be
    // caught.
    clock.advance (LaterStartOpens::pollMs * 10);
    EXPECT_EQ (opened.size(), 1) << "both wait behind the alert";
    EXPECT_EQ (opens.getNumWaiting(), 2);

    alert.reset();
    // A single poll has to release both waiting texts.
    clock.advance (LaterStartOpens::pollMs);
    EXPECT_EQ (opened, juce::StringArray ({ "/photos/first.jpg", "/photos/second.jpg", "/photos/third.jpg" }))
        << "in the order they came";
    EXPECT_EQ (opens.getNumWaiting(), 0);
}

TEST (LaterStartOpens, AnOpensOwnQuestionHoldsBackTheNextOne)
{
    testsupport::SteppedKitClock clock;
    juce::StringArray opened;
    std::unique_ptr<Alert> question;
    // The callback needs the queue it is being passed to, which does not exist yet. The pointer is
    // set after construction and before the first add, so it is valid whenever the callback runs.
    LaterStartOpens* self = nullptr;
    LaterStartOpens opens (anyModal, [&] (const juce::String& text)
    {
        opened.add (text);
        if (text == "a")
        {
            // The open asks "Save Image?"; the timer keeps ticking inside its loop.
            question = std::make_unique<Alert>();
            // Adds from inside the running callback. No alert is up during the second advance
            // below, so there only the unfinished open of "a" can hold "b" back.
            self->add ("b");
            clock.advance (LaterStartOpens::pollMs * 4);
            EXPECT_EQ (opened.size(), 1) << "b waits for the question";
            question.reset();
            clock.advance (LaterStartOpens::pollMs * 4);
            EXPECT_EQ (opened.size(), 1) << "and for the open that asked it";
        }
    });
    self = &opens;
    opens.add ("a");
    // By now the callback for "a" has returned, and one poll is enough to open "b".
    clock.advance (LaterStartOpens::pollMs);
    EXPECT_EQ (opened, juce::StringArray ({ "a", "b" }));
}

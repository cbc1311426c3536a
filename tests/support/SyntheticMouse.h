#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** Drives the primary mouse source of an on-screen component through its peer,
    as the windowing system would: a press, drag steps and a release at points
    given in the target component's own coordinates. Events are delivered
    synchronously; asynchronous reports need a dispatch loop afterwards. */
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target);

    void press (juce::Point<float> where);
    void dragTo (juce::Point<float> where);
    void release();
    void moveTo (juce::Point<float> where);

    /** Press, drag through every point, release. */
    void gesture (std::initializer_list<juce::Point<float>> points);
    /** Two clicks at one point, close enough in time to count as a double click. */
    void doubleClick (juce::Point<float> where);
    /** Keys held with every following event (Ctrl, Shift, …); none by default. */
    void holdKeys (juce::ModifierKeys keys) { heldKeys = keys; }

private:
    void send (juce::Point<float> where, bool buttonDown);

    juce::Component& target;
    juce::Point<float> last;
    juce::int64 time;
    juce::ModifierKeys heldKeys;
};

/** Calls a test posts to the message loop, mostly to act inside a nested modal
    loop. A call still waiting when this object goes is dropped, so a loop that
    ended early can't leave it to run in a later test against an ended frame.
    Declare it after everything its calls capture, so it goes first. */
class PostedCalls
{
public:
    PostedCalls() = default;
    ~PostedCalls() { *alive = false; }

    void post (std::function<void()> call);

private:
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    JUCE_DECLARE_NON_COPYABLE (PostedCalls)
};

/** Runs the message loop for ms milliseconds so that posted messages arrive. */
void pumpMessages (int ms = 30);

/** The first descendant of root with that component name (depth first), or null. */
juce::Component* findNamed (juce::Component& root, const juce::String& name);
} // namespace testsupport

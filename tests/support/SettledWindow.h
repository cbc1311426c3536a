#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** Runs the message loop until the window manager has mapped, placed and
    sized a window that is already visible: the window shows on the desktop,
    the display itself (not only the framework's record) has it under the
    points of interest, and its place on the screen has stayed the same for a
    few checks in a row. The window manager does all this asynchronously, and
    a synthetic mouse event aimed at a point the display does not yet count as
    the window's is dropped without a word. The points are the window's
    centre and its bottom-right pixel. True once settled; false when
    timeoutMs ran out first. */
bool waitUntilSettled (juce::Component& window, int timeoutMs = 30000);

/** Makes window visible with content of the given size (asked for again when
    the window manager answers the first mapping with a size of its own) and
    waits until it has settled, as waitUntilSettled. */
bool showSettled (juce::DocumentWindow& window, juce::Component& content, int width, int height,
                  int timeoutMs = 30000);

/** Counts the presses and releases that reach a component (and its children),
    so a test can check that a synthetic click arrived where it was aimed
    before it checks what the click should have done. */
class MouseArrivals final : private juce::MouseListener
{
public:
    explicit MouseArrivals (juce::Component& watched);
    ~MouseArrivals() override;

    int presses() const noexcept { return downs; }
    int releases() const noexcept { return ups; }

private:
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }

    juce::Component::SafePointer<juce::Component> component;
    int downs = 0, ups = 0;
    JUCE_DECLARE_NON_COPYABLE (MouseArrivals)
};
} // namespace testsupport

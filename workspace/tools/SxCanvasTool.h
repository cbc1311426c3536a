#pragma once

#include "layers/tools/SxTool.h"

/** The base of the workspace's canvas tools: an SxTool that works on the
    document view, with the two-finger gestures (pinch zoom and two-finger pan)
    that every tool inherits, the cursor reset and the view's current tool let
    go on deactivation. */
class SxCanvasTool : public SxTool
{
public:
    SxCanvasTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                  const juce::Image& downImage);
    ~SxCanvasTool() override;

    void setActive (bool newActive) override;
    void repaintDocument() override;
    void toolMouseUp (const juce::MouseEvent& e) override;
    void toolMouseDown (const juce::MouseEvent& e) override;
    void toolMouseDrag (const juce::MouseEvent& e) override;

    /** The shell of the layer that holds the tool, else that of the view it
        works on; null without either. */
    LayerShell* findShell() const noexcept;

protected:
    /** The view's pointers are two and the host is a touch host. */
    bool gesturesAllowed() const;
    /** With two pointers down, marks the gesture running and starts it; true
        when the press is not a tool press (also without a document). */
    bool pressBelongsToGesture (const juce::MouseEvent& e, bool& gestureRunning);

    float gestureCentreX = 0.0f, gestureCentreY = 0.0f;
    float gestureDistance = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCanvasTool)
};

#pragma once

#include "workspace/tools/SxCanvasTool.h"

/** Pans the view by dragging (after an 8-pixel dead zone), zooms and pans with
    two fingers, and toggles between fit-in-window and a closer zoom on a
    double click. The main component creates it as "panTool". */
class SxPanTool : public SxCanvasTool
{
public:
    SxPanTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
               const juce::Image& downImage);
    ~SxPanTool() override;

    void setPanEnabled (bool enabled) noexcept { panEnabled = enabled; }
    bool isPanEnabled() const noexcept { return panEnabled; }
    bool isPanning() const noexcept { return panning; }

    void toolMouseDown (const juce::MouseEvent&) override;
    void toolMouseDrag (const juce::MouseEvent&) override;
    void toolMouseUp (const juce::MouseEvent&) override;
    void toolMouseMove (const juce::MouseEvent&) override {}
    void toolMouseEnter (const juce::MouseEvent&) override {}
    void toolMouseExit (const juce::MouseEvent&) override {}

    /** A drag closer than this to its press does not pan yet. */
    static constexpr float deadZone = 8.0f;
    static constexpr float maximumPinchZoom = 3.0f;
    static constexpr float fitShare = 0.85f;

private:
    float fitZoom() const;

    bool panEnabled = true;
    int lastX = 0, lastY = 0;
    bool panning = false;
    float pinchDistance = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPanTool)
};

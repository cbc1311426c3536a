#pragma once

#include "layers/tools/CanvasToolKinds.h"
#include "workspace/tools/SxCanvasTool.h"
#include "layers/tools/SxToolCallbacks.h"

/** Edits the detail ellipses its owner holds: draws them over the view, shows
    handles on the selected one, and selects, moves, resizes and rotates. */
class SxEllipseTool : public SxCanvasTool,
                      public EllipseCanvasTool
{
public:
    SxEllipseTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                   const juce::Image& downImage);
    ~SxEllipseTool() override;

    /** Refused (nothing happens) when the owner already holds maxEllipses. */
    void addEllipse (FalloffShape shape) override;
    void removeSelectedEllipses (bool allowRemovingLast) override;

    void setActive (bool newActive) override;
    void paintOverImage (juce::Graphics&, const SxRectF& imageInView) override;
    void toolMouseDown (const juce::MouseEvent&) override;
    void toolMouseDrag (const juce::MouseEvent&) override;
    void toolMouseUp (const juce::MouseEvent&) override;
    void toolMouseMove (const juce::MouseEvent&) override {}
    void toolMouseEnter (const juce::MouseEvent&) override {}
    void toolMouseExit (const juce::MouseEvent&) override {}

    bool areHandlesHidden() const noexcept { return handlesHidden; }
    void setHandlesHidden (bool hidden) noexcept override { handlesHidden = hidden; }
    int getDragKind() const noexcept { return dragKind; }

    SxEllipseToolCallback* ellipseCallback = nullptr;

    enum DragKind { corner0 = 0, corner1, corner2, corner3, move = 5, none = 10, selectionChanged = 12 };
    /** A press closer than this (view pixels) to a handle takes the handle. */
    static constexpr float handleReach = 30.0f;
    /** Closer to the centre than this (image pixels), a corner drag only rotates. */
    static constexpr float minimumRadius = 20.0f;

private:
    FalloffShape* lastSelected();

    bool handlesHidden = false;
    juce::Point<float> moveOffset;
    int dragKind = none;
    bool gestureRunning = false, pressed = false;
    FalloffShape pressShape;
    juce::Point<float> pressPoint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxEllipseTool)
};

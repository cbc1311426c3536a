#pragma once

#include "core/SxRectF.h"
#include "imaging/FalloffShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class CanvasView;
class SxBrush;
class SxImageAlphaByte;
class SxTool;

/** The owner of a plain brush tool: supplies the mask it paints into. */
class SxBrushToolCallback
{
public:
    virtual void brushToolReserved() {}
    virtual SxImageAlphaByte* getTargetMask() { return nullptr; }
    /** Maps a document-image point into the mask's coordinates. */
    virtual juce::Point<float> mapPoint (juce::Point<float> p) { return p; }
    /** Distance between dabs along a drag. */
    virtual float getDabSpacing (float dabWidth) { return dabWidth * 0.125f; }
    virtual void strokeFinished (SxTool* tool) {}

protected:
    ~SxBrushToolCallback() = default;
};

/** The owner of a line brush tool: records the stroke's steps. */
class SxBrushLineToolCallback : public SxBrushToolCallback
{
public:
    float getDabSpacing (float dabWidth) override { return dabWidth / 5.0f; }
    /** One step; for the first point of a stroke point and previous are equal.
        mode is 0 (paint) or 1 (erase). */
    virtual void brushMoved (SxTool* tool, juce::Point<float> point, juce::Point<float> previous, SxBrush* brush, int mode) {}
    virtual void paintToolOverlay (SxTool* tool, juce::Graphics&, CanvasView* view, const SxRectF& imageInView) {}
    virtual void brushReleased (SxTool* tool, const std::vector<juce::Point<float>>& points) {}
    /** Whether the tool asks the main component to render each touched box itself. */
    virtual bool wantsToolRender() { return true; }

protected:
    ~SxBrushLineToolCallback() = default;
};

/** The owner of an eye dropper (or click tool). */
class SxEyeDropperToolCallback
{
public:
    virtual ~SxEyeDropperToolCallback() = default;
    virtual void colourPicked (SxTool* tool, juce::Point<float> imagePoint, bool shiftHeld) = 0;
    virtual void paintPreview (SxTool* tool, juce::Graphics&, CanvasView* view, const SxRectF& imageInView) {}
    /** The colour (packed word) of the working image at the point, clamped into
        the image; 0 without one. */
    virtual juce::uint32 getColourAt (SxTool* tool, juce::Point<float>& imagePoint);
};

/** The owner of the ellipse tool: holds the ellipses. */
class SxEllipseToolCallback
{
public:
    virtual void ellipsesChanged() {}
    virtual std::vector<FalloffShape>& getEllipses() = 0;

protected:
    ~SxEllipseToolCallback() = default;
};

#pragma once

#include "imaging/FalloffShape.h"

class SxEyeDropperToolCallback;

/** What a layer changes on the brush tools it made through LayerWidgets; the
    workspace's brush tools implement it beside SxTool. */
class BrushCanvasTool
{
public:
    virtual void setBrushSize (float size) = 0;
    virtual void setBrushOpacity (float opacity) = 0;
    virtual void setBrushHardness (float softness) = 0;
    virtual float getBrushSize() const noexcept = 0;

protected:
    ~BrushCanvasTool() = default;
};

/** What the detail-ellipse add-on asks of its ellipse tool. */
class EllipseCanvasTool
{
public:
    /** Refused (nothing happens) when the owner already holds maxEllipses. */
    virtual void addEllipse (FalloffShape shape) = 0;
    virtual void removeSelectedEllipses (bool allowRemovingLast) = 0;
    virtual void setHandlesHidden (bool hidden) noexcept = 0;

    static constexpr int maxEllipses = 4;

protected:
    ~EllipseCanvasTool() = default;
};

/** The eye dropper's owner can be handed on (the paint layer takes it from its add-on). */
class EyeDropperCanvasTool
{
public:
    virtual void setColourCallback (SxEyeDropperToolCallback* callback) = 0;

protected:
    ~EyeDropperCanvasTool() = default;
};

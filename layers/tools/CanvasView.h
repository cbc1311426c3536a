#pragma once

#include "core/SxRectF.h"

/** The document view as a layer's overlays and tool previews draw on it; the
    workspace's view implements it. */
class CanvasView
{
public:
    /** Where the image lies in the view's coordinates. */
    virtual SxRectF getImageBoundsInView() const = 0;

protected:
    ~CanvasView() = default;
};

#pragma once

#include "core/SxRectF.h"

class SxImageRgbaBytes;
class SxTool;

/** What a layer asks of the application that owns the stack. The main
    component implements it; so does the style-thumbnail renderer for its
    private stack. Not owned through this interface. Message thread only. */
class LayerCallback
{
public:
    virtual ~LayerCallback() = default;

    /** The photograph at working size (also the base layer's image); null while no image is open. */
    virtual SxImageRgbaBytes* getWorkingImage() = 0;

    /** The full-resolution photograph; null while no image is open. */
    virtual SxImageRgbaBytes* getOriginalImage() = 0;

    virtual void repaintDocument() = 0;

    /** Records a snapshot of the stack as one undo step; the arguments are
        passed through from the layer and ignored by the main component. */
    virtual void addUndoPoint (int kind, int flags) = 0;

    /** Makes the tool the document's active canvas tool (null: none). Nothing
        when it is already active; refused when the selected layer refuses it. */
    virtual void setActiveTool (SxTool* tool, bool flag) = 0;
};

/** What the layer manager asks of its owner. Not owned through this interface. */
class LayerManagerCallback
{
public:
    virtual ~LayerManagerCallback() = default;

    /** Starts a threaded render of the box (null: the whole image), or drops the
        request while a render thread runs. */
    virtual void requestRender (bool showIndicator, const SxRectF* box) = 0;

    /** As requestRender, subject to the manual-redraw setting (elsewhere called
        requestRenderIfAuto); the panels call it through the main component,
        the manager never does. */
    virtual void requestAutoRender (bool showIndicator, const SxRectF* box) = 0;

    /** max(width, height) / 1024 of the base layer's image, 1.0 without one. */
    virtual float getImageScale() = 0;

    /** Told after LayerManager::selectLayer. */
    virtual void selectionChanged() {}
};

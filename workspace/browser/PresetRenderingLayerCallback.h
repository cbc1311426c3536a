#pragma once

#include "layers/stack/LayerCallbacks.h"

/** The owner of a private layer stack that renders styles away from the
    document (previews, the built-in styles' pictures): the layers see the
    small working copy as both the working and the original image, and every
    request for a render, an undo point or a tool is ignored. */
class PresetRenderingLayerCallback final : public LayerCallback,
                                           public LayerManagerCallback
{
public:
    /** image is not owned; it must outlive the stack that uses this callback. */
    PresetRenderingLayerCallback (float scaleToUse, SxImageRgbaBytes* image) noexcept
        : scale (scaleToUse), workingCopy (image)
    {
    }

    SxImageRgbaBytes* getWorkingImage() override { return workingCopy; }
    SxImageRgbaBytes* getOriginalImage() override { return workingCopy; }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override {}
    void setActiveTool (SxTool*, bool) override {}

    void requestRender (bool, const SxRectF*) override {}
    void requestAutoRender (bool, const SxRectF*) override {}
    void selectionChanged() override {}
    float getImageScale() override { return scale; }

    const float scale;
    SxImageRgbaBytes* const workingCopy;

private:
    JUCE_DECLARE_NON_COPYABLE (PresetRenderingLayerCallback)
};

#pragma once

#include "app/render/ThreadedActivityWindow.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/stack/BrushSettings.h"

class LayerManager;
class StaticImageLayer;

/** The full-resolution render for saving, behind the modal "Rendering..."
    panel. The caller has pointed the base layer at the full-size photograph
    and rescaled the strokes; the worker renders a result no layer keeps,
    rescales the strokes back to working size and, with rerenderAfter, renders
    the stack again at working size for the view. */
class RenderHiResActivityThread final : public ThreadedActivityWindow
{
public:
    RenderHiResActivityThread (LayerManager& manager, StaticImageLayer& base, SxImageRgbaBytes& workingImage,
                               bool rerenderAfter);
    ~RenderHiResActivityThread() override;

    void run() override;

    /** The full-resolution result; null when the render failed (an allocation
        was refused or the stack gave nothing). */
    SxRef<SxImageRgbaBytes> takeResult() { return std::move (result); }

    /** The working-size render made after the full one (rerenderAfter), or null. */
    SxRef<SxImageRgbaBytes> takeWorkingRender() { return std::move (workingRender); }

    /** The full-resolution worker currently running (message thread), or null. */
    static RenderHiResActivityThread* getRunning() noexcept;

    static constexpr int stopTimeout = 10000;

private:
    LayerManager& manager;
    StaticImageLayer& base;
    SxRef<SxImageRgbaBytes> working;
    const bool rerenderAfter;
    // Taken when the render is asked for: the worker never reads the user's brush.
    const BrushSettings brush;
    SxRef<SxImageRgbaBytes> result, workingRender;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderHiResActivityThread)
};

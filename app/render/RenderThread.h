#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxRectF.h"
#include "layers/stack/BrushSettings.h"

#include <juce_events/juce_events.h>

class LayerManager;
class RenderController;

/** One threaded render of the main stack: the worker renders the region into
    the layers' caches and posts a RenderPreviewCompleteMessage; the message
    thread then hands it back to the RenderController that started it, which
    shows the result and deletes the thread.

    At most one exists: the process-wide current render, read and written on
    the message thread only, is the guard of threaded rendering. The thread is
    never killed; stopping it waits until its render has finished. */
class RenderThread : public juce::Thread
{
public:
    ~RenderThread() override;

    void run() override;

    /** Starts a render of region of owner's stack and makes it the current
        render (message thread; the caller has checked that none exists). */
    static RenderThread* start (RenderController& owner, const SxRectF& region);

    /** The current render, or null. */
    static RenderThread* getCurrent() noexcept;

    /** Waits, without a limit, until the current render's worker has finished
        (its completion message may still be on its way). */
    static void waitForCurrent();

    /** Waits for the current render and deletes it; a completion message it
        posted finds no current render and changes nothing. */
    static void finishCurrent();

    /** Numbers each render, so that a message of a deleted render never
        matches a later one that happens to reuse its address. */
    juce::uint64 getSerial() const noexcept { return serial; }
    const SxRectF& getRegion() const noexcept { return region; }
    RenderController& getOwner() const noexcept { return owner; }

    /** Once the worker has finished: its render of the stack (null when there
        was none) and the stack it rendered. Message thread, once the completion
        message has arrived (posted after both are written) or the thread has exited. */
    SxRef<SxImageRgbaBytes> takeResult() noexcept { return std::move (result); }
    const LayerManager* getRenderedStack() const noexcept { return renderedStack; }

    /** True once its completion had to wait for an activity window's worker,
        which may have rendered the same stack meanwhile. */
    bool wasDeliveredLate() const noexcept { return deliveredLate; }

    static constexpr const char* threadName = "Rendering...";

private:
    RenderThread (RenderController& owner, const SxRectF& region, juce::uint64 serial);

    RenderController& owner;
    const SxRectF region;
    const juce::uint64 serial;
    // Taken on the message thread as the render is asked for: the worker never reads the user's brush.
    BrushSettings brush;
    // Written by the worker, read on the message thread once it has exited.
    SxRef<SxImageRgbaBytes> result;
    const LayerManager* renderedStack = nullptr;
    bool deliveredLate = false;

    friend class RenderPreviewCompleteMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderThread)
};

/** Carries a finished threaded render back to the message thread. It acts only
    while its render is still the current one: opening an image or quitting
    may have stopped and deleted the render after it posted. */
class RenderPreviewCompleteMessage final : public juce::CallbackMessage
{
public:
    explicit RenderPreviewCompleteMessage (juce::uint64 renderSerial) : serial (renderSerial) {}

    /** Hands the render to its controller (RenderController::threadedRenderCompleted). */
    void messageCallback() override;

private:
    const juce::uint64 serial;
};

#pragma once

#include "core/SxRectF.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_events/juce_events.h>

#include <optional>

class LayerManager;

/** The one scheduler of the main stack's renders, on the message thread.

    A region (a brush dab's box, a layer's own repaint) is not rendered when it
    is asked for: it joins the pending region, and the stack renders the union
    once per display frame and shows it. A full render runs on the one
    RenderThread behind the busy indicator; its completion comes back here.
    Whatever reads the picture (saving, a full-resolution render, a hand-over)
    flushes the pending region first with renderPendingNow.

    It sees the main component only through Host. */
class RenderController final : private juce::Timer
{
public:
    /** What the controller needs of the window that shows the stack. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The stack to render; null before there is one. Also read by the render thread. */
        virtual LayerManager* getRenderedStack() = 0;

        /** Takes a finished render of the whole stack (null when there was
            nothing to render) and hands it to the view. */
        virtual void showWholeRender (SxRef<SxImageRgbaBytes> result) = 0;

        /** Takes a finished render of a region (box null: the whole image) and
            repaints that region of the image the view already holds. */
        virtual void showRegionRender (SxRef<SxImageRgbaBytes> result, const SxRectF* box) = 0;

        /** A threaded render starts: the busy flag, and the "Rendering..."
            indicator, shown or only modal by the host's rules. */
        virtual void beginBusy (bool showIndicator) = 0;

        /** The busy state ends: the indicator goes and the busy flag clears.
            After a completed render (not a stopped one) the window's controls
            come back even when no indicator was shown. */
        virtual void endBusy (bool renderCompleted) = 0;

        /** A threaded render's result was shown. */
        virtual void threadedRenderFinished() = 0;
    };

    /** Renders at most this often while regions keep arriving: about one display frame. */
    static constexpr int frameIntervalMs = 16;

    explicit RenderController (Host& host);
    /** A pending region is dropped; a render thread of this controller is
        waited for and deleted, so its completion message changes nothing. */
    ~RenderController() override;

    /** The stack it renders (the host's); null before there is one. */
    LayerManager* getStack() const { return host.getRenderedStack(); }

    //==============================================================================
    /** Starts the threaded render of box (already clamped into the image) and
        the busy state; false, nothing started, while a render thread or an
        activity window's worker runs. */
    bool startThreadedRender (const SxRectF& box, bool showIndicator);

    /** Waits for the threaded render and deletes it (its completion message
        then changes nothing) and ends the busy state; nothing without one. */
    void stopThreadedRender();

    /** The completion of this controller's threaded render (RenderThread's
        message): shows the whole stack (the thread's own render of it when
        nothing asked for another render meanwhile), ends the busy state,
        deletes the thread. */
    void threadedRenderCompleted();

    //==============================================================================
    /** Adds box (null or empty: the whole image) to the pending region, which
        renders on the next frame. Dropped, as a render of it would be, while a
        render thread or an activity window's worker runs. */
    void scheduleRegion (const SxRectF* box, bool flag);

    /** Renders the pending region now and shows it; nothing without one, or
        while a render thread or a worker runs (the region then stays pending). */
    void renderPendingNow();

    /** Renders the whole stack now and shows it; a pending region is covered by it. */
    void renderAllNow();

    /** Forgets the pending region without rendering it (shutting down). */
    void discardPending() noexcept;

    bool hasPendingRegion() const noexcept { return pending.has_value(); }

    /** The pending region: null for the whole image; only while hasPendingRegion. */
    const SxRectF* getPendingRegion() const noexcept;

    /** How many times the stack rendered a region (pending regions flushed). */
    int getRegionRenderCount() const noexcept { return regionRenders; }

private:
    struct Pending
    {
        std::optional<SxRectF> box; // none: the whole image
        bool flag = false;
    };

    void timerCallback() override;
    static bool stackInUseElsewhere();
    /** While a threaded render runs: its completion must render the stack again. */
    void noteAskedForWhileThreadRuns() noexcept;
    /** Shows the finished threaded render's own result when it is still the
        whole picture the stack would render now; false, nothing shown, if not. */
    bool showThreadedResult();

    Host& host;
    std::optional<Pending> pending;
    int regionRenders = 0;
    bool askedAgainDuringThreadedRender = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderController)
};

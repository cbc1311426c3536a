#pragma once

#include "layers/strokes/StrokeSession.h"

#include <optional>
#include <type_traits>
#include <vector>

/** The strokes a brush add-on records, shared by the paint layers' add-on
    (StrokeTarget::colour) and the effect-mask add-on (StrokeTarget::mask): the
    list in drawing order, the mask mode the list draws over, the drag being
    recorded (a StrokeSession), and the list kept aside while a document resize
    may still be reverted.

    The list keeps the type its layer saves and replays (coloured strokes in a
    vector, plain strokes in an array), so the layers store and reload it as
    they always have. The add-on starts a drag (begin, on the first point of a
    press), records its points (addPoint) and ends it (commit, on release);
    the buffers the drags record into stay with the recorder, so from the first
    drag on recording allocates nothing per point. Message thread only. */
template <StrokeTarget target>
class StrokeRecorder
{
public:
    using Stroke = std::conditional_t<target == StrokeTarget::colour, SxCorvellaStroke, SxStroke>;
    using StrokeList = std::conditional_t<target == StrokeTarget::colour, std::vector<SxCorvellaStroke>, juce::Array<SxStroke>>;

    /** Mouse-down: a session from a copy of the brush. A drag still open is given up first. */
    void begin (const BrushSettings& brush, int style, juce::uint32 colour, juce::Point<int> imageSize);
    bool isRecording() const noexcept { return session.has_value(); }
    /** The drag being recorded, or null. */
    StrokeSession* getSession() noexcept { return session.has_value() ? &*session : nullptr; }
    const StrokeSession* getSession() const noexcept { return session.has_value() ? &*session : nullptr; }

    /** Mouse-up: appends the finished stroke and answers it. A release with no
        drag open records a stroke too (from the brush given, with no points of
        its own), as a tool that reports only its release has always done. */
    Stroke& commit (const BrushSettings& brush, int style, juce::uint32 colour, juce::Point<int> imageSize,
                    const std::vector<juce::Point<float>>& toolPoints);

    /** The stroke being drawn (its path empty between drags). */
    const SxCorvellaStroke& liveStroke() const noexcept { return buffers.live; }
    /** The points recorded since they were last taken. */
    const SxPointList& newPoints() const noexcept { return buffers.newPoints; }
    /** A copy of the new points; the list is emptied. */
    SxPointList takeNewPoints();
    void forgetNewPoints() { buffers.newPoints.clear(); }

    /** Flips the mask mode and turns erase strokes into paint strokes of paintStyle and back. */
    void invert (int paintStyle);
    /** The mask starts full (fill) or empty (clear) and every stroke goes. */
    void fill();
    void clear();
    /** Every stroke goes; the mask mode stays. */
    void deleteAll();

    /** Keeps the list aside and rescales every stroke from the old size to the new one. */
    void documentResized (const SxImageRgbaBytes* oldImage, const SxImageRgbaBytes* newImage);
    /** Puts back the list kept aside by documentResized. */
    void revertDocumentResize();

    StrokeList strokes;
    /** Set: the mask starts full before the strokes draw; clear: empty. */
    bool maskMode = false;

private:
    StrokeBuffers buffers;
    StrokeList strokesBeforeResize;
    std::optional<StrokeSession> session;
};

extern template class StrokeRecorder<StrokeTarget::mask>;
extern template class StrokeRecorder<StrokeTarget::colour>;

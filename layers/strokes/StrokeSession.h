#pragma once

#include "core/SxRectF.h"
#include "imaging/SxStroke.h"
#include "layers/stack/BrushSettings.h"

#include <optional>
#include <vector>

/** Which list a stroke is recorded for. */
enum class StrokeTarget
{
    /** An effect mask: plain strokes of the effect-mask brush, of which only the coverage counts. */
    mask,
    /** A paint or colourise layer: coloured strokes of the paint brush, with a diameter per point. */
    colour
};

/** The storage a stroke is recorded into. The recorder keeps it from one stroke
    to the next, so once the first stroke has reserved room a drag allocates
    nothing per point. */
struct StrokeBuffers
{
    /** The stroke being drawn: its path (and, for colour, one diameter per point)
        and the values it is drawn with; what a live render stamps. */
    SxCorvellaStroke live;
    /** The points recorded since a live render last took them. */
    SxPointList newPoints;
};

/** One brush drag, from mouse-down to mouse-up. It is made on mouse-down from a
    copy of the brush settings, so a later write to the document's settings
    (another panel, another layer) cannot change a stroke half drawn; only the
    size keys of the add-on that owns the drag resize it on purpose
    (resizeBrush). addPoint records each dab and answers the box it touched;
    commit gives the one finished stroke for the add-on's list.

    The session records into the StrokeBuffers it is given (which must outlive
    it): it empties them and reserves room for reservedPoints points, so the
    points of a drag up to that length make no heap allocation. Message thread
    only, like the tools that feed it. */
class StrokeSession
{
public:
    /** What the drag starts with besides the brush. */
    struct Start
    {
        StrokeTarget target = StrokeTarget::colour;
        /** 0 paints, 1 erases; a colour stroke may carry another paint style (2: the photograph's colours). */
        int style = 0;
        /** A colour stroke's paint colour (a mask stroke takes the mask brush's own). */
        juce::uint32 colour = 0;
        /** The working image the boxes are clipped to; 0 x 0 when there is none. */
        int imageWidth = 0, imageHeight = 0;
    };

    StrokeSession (const BrushSettings& brush, const Start& start, StrokeBuffers& storage);

    /** Records a dab at the point and answers the box it touches, clipped to the
        working image: half the size plus one pixel around it (whole pixels for a
        colour stroke). A mask stroke without a working image has no box to
        render; a colour stroke's box then stays unclipped. */
    std::optional<SxRectF> addPoint (juce::Point<float> point);

    /** The box a dab at the point touches with the session's brush (see addPoint). */
    std::optional<SxRectF> touchedBox (juce::Point<float> point) const noexcept;

    /** The user stepped the brush size during the drag: later dabs take the new size. */
    void resizeBrush (float size) noexcept;
    /** The tool's stroke style (erase or a paint style). */
    void setStyle (int style) noexcept { storage.live.strokeStyle = style; }

    /** The diameter of the session's brush. */
    float brushSize() const noexcept;
    /** The session's copy of the brush settings. */
    const BrushSettings& brush() const noexcept { return settings; }
    StrokeTarget target() const noexcept { return start.target; }

    /** Mouse-up: the finished stroke. A colour stroke keeps the points recorded
        here; a mask stroke takes the tool's own record of the drag (toolPoints)
        with the document size given. The buffers are emptied for the next drag
        (their room stays). */
    SxCorvellaStroke commit (const std::vector<juce::Point<float>>& toolPoints, int documentWidth, int documentHeight);

    /** Room reserved on mouse-down: a drag of a 5-pixel brush (one point a pixel)
        across a 3000 x 2000 photograph and back twice. */
    static constexpr int reservedPoints = 16384;

private:
    BrushSettings settings;
    Start start;
    StrokeBuffers& storage;
};

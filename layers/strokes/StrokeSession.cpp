/*
 * Records one drag into buffers it borrows. The constructor empties and primes them, addPoint
 * appends to the live path and to the new points together, and commit builds a separate stroke and
 * empties them again. The target picks which half of the brush settings applies and whether the
 * finished path comes from the buffers or from the tool.
 */
#include "layers/strokes/StrokeSession.h"

StrokeSession::StrokeSession (const BrushSettings& brush, const Start& s, StrokeBuffers& buffers)
    : settings (brush), start (s), storage (buffers)
{
    auto& live = storage.live;
    // A drag given up without a commit leaves its points behind, so the buffers are emptied here
    // too.
    live.mLine.clear();
    live.brushDiameterList.clearQuick();
    storage.newPoints.clear();
    live.mLine.points.ensureStorageAllocated (reservedPoints);
    storage.newPoints.points.ensureStorageAllocated (reservedPoints);

    live.strokeStyle = start.style;
    live.mDiameter = brushSize();
    if (start.target == StrokeTarget::colour)
    {
        live.brushDiameterList.ensureStorageAllocated (reservedPoints);
        live.mColor = start.colour;
        live.mOpacity = settings.paint.opacity;
        live.hueVariance = settings.paint.colourVariance;
    }
    else
    {
        // The mask's live stroke keeps its own colour: a live render uses only its coverage.
        live.mOpacity = settings.mask.opacity;
    }
}

float StrokeSession::brushSize() const noexcept
{
    return start.target == StrokeTarget::colour ? settings.paint.size : settings.mask.size;
}

void StrokeSession::resizeBrush (float size) noexcept
{
    (start.target == StrokeTarget::colour ? settings.paint.size : settings.mask.size) = size;
    storage.live.mDiameter = size;
}

std::optional<SxRectF> StrokeSession::touchedBox (juce::Point<float> point) const noexcept
{
    const bool hasImage = start.imageWidth > 0 && start.imageHeight > 0;
    // A size of 5 gives a reach of 3.5. Around x = 10 a mask box spans 6.5 to 13.5, while a colour
    // box, cut to 3, spans 7 to 13.
    const float reach = brushSize() * 0.5f + 1.0f;
    // Colour strokes have always asked for whole pixels; the mask's box keeps the fraction.
    const float h = start.target == StrokeTarget::colour ? (float) (int) reach : reach;
    if (start.target == StrokeTarget::mask && ! hasImage)
        return std::nullopt;

    SxRectF box (point.x - h, point.y - h, point.x + h, point.y + h);
    if (hasImage)
        box.clipTo (SxRectF::wholeImage (start.imageWidth, start.imageHeight));
    return box;
}

std::optional<SxRectF> StrokeSession::addPoint (juce::Point<float> point)
{
    auto& live = storage.live;
    live.mDiameter = brushSize();
    live.mLine.add (point);
    storage.newPoints.add (point);
    // One diameter per path point, so both lists stay the same length and share an index.
    if (start.target == StrokeTarget::colour)
        live.brushDiameterList.add (brushSize());
    return touchedBox (point);
}

SxCorvellaStroke StrokeSession::commit (const std::vector<juce::Point<float>>& toolPoints, int documentWidth,
                                        int documentHeight)
{
    auto& live = storage.live;
    SxCorvellaStroke finished;

    if (start.target == StrokeTarget::colour)
    {
        // The recorded path as it stands (its document size stays unrecorded, as stored files have it).
        finished = live;
        // These take the session's final values. If the brush goes from 10 to 20 during the drag,
        // the per-point list keeps its 10s and 20s, while mDiameter ends as 20.
        finished.mColor = start.colour;
        finished.mOpacity = settings.paint.opacity;
        finished.mDiameter = settings.paint.size;
        finished.hueVariance = settings.paint.colourVariance;
    }
    else
    {
        // The points recorded in the buffers are not used for a mask stroke; an empty toolPoints
        // gives an empty path.
        for (auto p : toolPoints)
            finished.mLine.add (p);
        finished.mLine.documentWidth = (float) documentWidth;
        finished.mLine.documentHeight = (float) documentHeight;
        finished.mColor = settings.mask.strokeColour;
        finished.mOpacity = settings.mask.opacity;
        finished.mDiameter = settings.mask.size;
    }
    finished.mSoftness = 1.0f;
    // Read from the live stroke, not from start, because setStyle may have changed it since the
    // press.
    finished.strokeStyle = live.strokeStyle;

    // The result holds its own copy by now. Clearing any earlier would lose a colour stroke's
    // path.
    live.mLine.clear();
    live.brushDiameterList.clearQuick();
    storage.newPoints.clear();
    return finished;
}

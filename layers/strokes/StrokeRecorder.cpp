/*
 * Turns drags into a replayable list of strokes. begin opens a session over the shared buffers,
 * the session fills them point by point, and commit moves its result into the list and closes it.
 * One template serves both list types, so the differences are settled at compile time. The edits
 * that act on the whole list leave an open drag alone.
 */
#include "layers/strokes/StrokeRecorder.h"

namespace
{
constexpr int eraseStyle = 1;

template <class List, class Stroke>
void append (List& list, Stroke&& stroke)
{
    // The choice must be made at compile time: a vector has no add and a juce::Array no push_back,
    // so the unused branch would not compile.
    if constexpr (std::is_same_v<List, std::vector<SxCorvellaStroke>>)
        list.push_back (std::forward<Stroke> (stroke));
    else
        list.add (std::forward<Stroke> (stroke));
}

template <class List>
auto& last (List& list)
{
    if constexpr (std::is_same_v<List, std::vector<SxCorvellaStroke>>)
        return list.back();
    else
        return list.getReference (list.size() - 1);
}
} // namespace

template <StrokeTarget target>
void StrokeRecorder<target>::begin (const BrushSettings& brush, int style, juce::uint32 colour, juce::Point<int> imageSize)
{
    session.reset();
    session.emplace (brush, StrokeSession::Start { target, style, colour, imageSize.x, imageSize.y }, buffers);
}

template <StrokeTarget target>
typename StrokeRecorder<target>::Stroke& StrokeRecorder<target>::commit (const BrushSettings& brush, int style,
                                                                          juce::uint32 colour, juce::Point<int> imageSize,
                                                                          const std::vector<juce::Point<float>>& toolPoints)
{
    if (! session.has_value())
        begin (brush, style, colour, imageSize);
    // Comes before the session's commit, which copies the style from the live stroke; the style at
    // release thus wins over the one given at the press.
    session->setStyle (style);
    auto finished = session->commit (toolPoints, imageSize.x, imageSize.y);
    session.reset();

    if constexpr (target == StrokeTarget::colour)
        append (strokes, std::move (finished));
    else
        append (strokes, SxStroke (finished)); // the mask keeps plain strokes
    // The reference points into the list, so it holds only until strokes are next added or
    // removed.
    return last (strokes);
}

template <StrokeTarget target>
SxPointList StrokeRecorder<target>::takeNewPoints()
{
    SxPointList taken = buffers.newPoints;
    buffers.newPoints.clear();
    return taken;
}

template <StrokeTarget target>
void StrokeRecorder<target>::invert (int paintStyle)
{
    maskMode = ! maskMode;
    // With paintStyle 0, an erase stroke (1) becomes 0 and a paint stroke (0) becomes 1.
    for (auto& stroke : strokes)
        stroke.strokeStyle = stroke.strokeStyle == eraseStyle ? paintStyle : eraseStyle;
}

template <StrokeTarget target>
void StrokeRecorder<target>::fill()
{
    maskMode = true;
    deleteAll();
}

template <StrokeTarget target>
void StrokeRecorder<target>::clear()
{
    maskMode = false;
    deleteAll();
}

template <StrokeTarget target>
void StrokeRecorder<target>::deleteAll()
{
    if constexpr (target == StrokeTarget::colour)
        strokes.clear();
    else
        strokes.clearQuick();
}

template <StrokeTarget target>
void StrokeRecorder<target>::documentResized (const SxImageRgbaBytes* oldImage, const SxImageRgbaBytes* newImage)
{
    // Copied before the null check, so a revert puts back the right list even when nothing was
    // rescaled.
    strokesBeforeResize = strokes;
    if (oldImage == nullptr || newImage == nullptr)
        return;
    const SxPoint oldSize ((float) oldImage->width, (float) oldImage->height);
    const SxPoint newSize ((float) newImage->width, (float) newImage->height);
    for (auto& stroke : strokes)
        stroke.rescale (newSize, oldSize);
}

template <StrokeTarget target>
void StrokeRecorder<target>::revertDocumentResize()
{
    strokes = std::move (strokesBeforeResize);
    // A moved-from list has no promised content, so it is emptied explicitly.
    strokesBeforeResize = StrokeList();
}

// The member bodies live in this file and the header declares these instances extern, so a new
// target needs a line in both places.
template class StrokeRecorder<StrokeTarget::mask>;
template class StrokeRecorder<StrokeTarget::colour>;

/*
 * Turns pointer events into panning, pinch zoom and fit changes on the document. A press stores an
 * anchor, each accepted drag moves the view by the distance from that anchor and takes the anchor
 * along, and the release may choose a fit or a closer zoom before it clears the state. Zero in
 * lastX and lastY stands for no anchor, so a drag after a press with three pointers does nothing.
 */
#include "workspace/tools/SxPanTool.h"

#include "workspace/view/GenericAppDocument.h"

namespace
{
constexpr float minimumPinchZoom = 0.125f;
constexpr float doubleClickTolerance = 0.1f;
} // namespace

SxPanTool::SxPanTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : SxCanvasTool (name, normal, over, down)
{
}

SxPanTool::~SxPanTool() = default;

void SxPanTool::toolMouseDown (const juce::MouseEvent& e)
{
    if (document == nullptr)
        return;

    lastX = lastY = 0;
    const auto& pointers = document->getActiveMouseEvents();

    if (pointers.size() == 2)
    {
        lastX = ((int) pointers[0].position.x + (int) pointers[1].position.x) / 2;
        lastY = ((int) pointers[0].position.y + (int) pointers[1].position.y) / 2;
        pinchDistance = pointers[0].pressPosition.getDistanceFrom (pointers[1].pressPosition);
    }
    else if (pointers.size() == 1 && panEnabled)
    {
        lastX = (int) e.position.x;
        lastY = (int) e.position.y;
    }
}

void SxPanTool::toolMouseDrag (const juce::MouseEvent& e)
{
    if (document == nullptr)
        return;

    const auto& pointers = document->getActiveMouseEvents();

    // The dead zone counts only until panning starts. The anchor is still the press point then, so
    // a press at x 100 whose first accepted drag is at 110 pans by the full 10.
    if (pointers.size() == 1 && panEnabled && lastX != 0 && lastY != 0
        && (panning || e.position.getDistanceFrom (e.mouseDownPosition) > deadZone))
    {
        panning = true;
        const int x = (int) e.position.x, y = (int) e.position.y;
        document->panBy (juce::Point<float> ((float) (x - lastX), (float) (y - lastY)));
        lastX = x;
        lastY = y;
    }
    else if (pointers.size() == 2 && lastX != 0 && lastY != 0 && e.source.getIndex() == 0)
    {
        // Only events of pointer 0 get here, so a move of both fingers is not applied twice.
        const float d = pointers[0].position.getDistanceFrom (pointers[1].position);

        if (pinchDistance > 0.0f)
            document->setZoom (juce::jlimit (minimumPinchZoom, maximumPinchZoom, d / pinchDistance * document->getZoom()), false);

        pinchDistance = d;
        const int mx = ((int) pointers[0].position.x + (int) pointers[1].position.x) / 2;
        const int my = ((int) pointers[0].position.y + (int) pointers[1].position.y) / 2;
        document->panBy (juce::Point<float> ((float) (mx - lastX), (float) (my - lastY)));
        lastX = mx;
        lastY = my;
    }
}

float SxPanTool::fitZoom() const
{
    const auto size = document->getImageSize();

    // Without an image the current zoom is returned, which avoids dividing by zero.
    if (size.x <= 0.0f || size.y <= 0.0f)
        return document->getZoom();

    return juce::jmin ((float) document->getWidth() * fitShare / size.x, (float) document->getHeight() * fitShare / size.y);
}

void SxPanTool::toolMouseUp (const juce::MouseEvent& e)
{
    if (document == nullptr)
        return;

    const float f = fitZoom();

    if (e.getNumberOfClicks() < 2)
    {
        // A picture no larger than the 0.85 fit springs back to the window fit on release.
        if (document->getActiveMouseEvents().size() == 1 && (lastX != 0 || lastY != 0) && f >= document->getZoom())
            document->fitInWindow (true);
    }
    else if (std::abs (document->getZoom() - f) >= doubleClickTolerance)
    {
        document->fitInWindow (true);
    }
    else
    {
        // With a fit of 0.2125 and a zoom of 0.2375 the difference is below 0.1, so the target is
        // 0.425.
        document->zoomAroundPoint (2.0f * f, e.position, true);
    }

    pinchDistance = 0.0f;
    panning = false;
    lastX = lastY = 0;
}

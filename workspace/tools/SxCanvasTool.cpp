/*
 * Gives canvas tools a shared pinch zoom and two-finger pan, plus the cleanup when they are
 * deactivated. A tool asks pressBelongsToGesture first on each press; with two pointers down that
 * records their centre and distance, toolMouseDrag then zooms and pans by the change since the
 * previous event, and toolMouseUp zeroes the record. A centre of zero doubles as "no gesture
 * started". The gestureRunning flag belongs to the tool, which has to clear it itself.
 */
#include "workspace/tools/SxCanvasTool.h"

#include "layers/stack/LayerShell.h"
#include "workspace/view/GenericAppDocument.h"

namespace
{
constexpr int firstTouchHostKind = 5, lastTouchHostKind = 6;
constexpr float maximumPinchZoom = 3.0f;
} // namespace

SxCanvasTool::SxCanvasTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                            const juce::Image& down)
    : SxTool (name, normal, over, down)
{
}

SxCanvasTool::~SxCanvasTool() = default;

void SxCanvasTool::setActive (bool newActive)
{
    // Read before the base call, which may change active.
    const bool wasActive = active;
    SxTool::setActive (newActive);

    // Lets go only if the view still points here, so a tool that has already taken over stays
    // current.
    if (document != nullptr && document->currentTool == this && wasActive && ! newActive)
        document->currentTool = nullptr;

    if (! newActive && document != nullptr)
        document->setMouseCursor (juce::MouseCursor::NormalCursor);
}

void SxCanvasTool::repaintDocument()
{
    if (document != nullptr)
        document->repaint();
}

LayerShell* SxCanvasTool::findShell() const noexcept
{
    if (shell != nullptr)
        return shell;
    return document != nullptr ? document->getShell() : nullptr;
}

bool SxCanvasTool::gesturesAllowed() const
{
    // Without a document this yields false, so the gesture handlers can use document once the
    // check has passed.
    const auto* viewShell = document != nullptr ? document->getShell() : nullptr;
    return viewShell != nullptr
           && (viewShell->isHostMode (firstTouchHostKind) || viewShell->isHostMode (lastTouchHostKind));
}

bool SxCanvasTool::pressBelongsToGesture (const juce::MouseEvent& e, bool& gestureRunning)
{
    if (document == nullptr)
        return true;

    if (document->getActiveMouseEvents().size() == 2)
    {
        gestureRunning = true;
        // The qualified call matters: a virtual one would reach the tool's own toolMouseDown,
        // which calls back into this method.
        SxCanvasTool::toolMouseDown (e);
        return true;
    }

    return gestureRunning;
}

void SxCanvasTool::toolMouseDown (const juce::MouseEvent&)
{
    if (! gesturesAllowed())
        return;

    gestureCentreX = gestureCentreY = 0.0f;
    const auto& pointers = document->getActiveMouseEvents();

    if (pointers.size() == 2)
    {
        gestureCentreX = (pointers[0].position.x + pointers[1].position.x) * 0.5f;
        gestureCentreY = (pointers[0].position.y + pointers[1].position.y) * 0.5f;
        gestureDistance = pointers[0].pressPosition.getDistanceFrom (pointers[1].pressPosition);
    }
}

void SxCanvasTool::toolMouseDrag (const juce::MouseEvent& e)
{
    if (! gesturesAllowed())
        return;

    const auto& pointers = document->getActiveMouseEvents();

    // Just the first pointer's events advance the gesture, and a zero centre means it was never
    // started.
    if (pointers.size() != 2 || e.source.getIndex() != 0 || gestureCentreX == 0.0f || gestureCentreY == 0.0f)
        return;

    const float d = pointers[0].position.getDistanceFrom (pointers[1].position);

    if (gestureDistance > 0.0f)
    {
        // Relative to the previous event: fingers going from 100 to 150 apart turn zoom 1.0 into
        // 1.5, and 150 becomes the next base.
        const float newZoom = d / gestureDistance * document->getZoom();
        const auto imageSize = document->getImageSize();
        float minimum = 0.0f;

        // Half the zoom at which the whole image fits: an 800 x 600 view of a 1600 x 1200 image
        // fits at 0.5, so the minimum is 0.25.
        if (imageSize.x > 0.0f && imageSize.y > 0.0f)
            minimum = juce::jmin ((float) document->getWidth() / imageSize.x, (float) document->getHeight() / imageSize.y) * 0.5f;

        document->setZoom (newZoom > maximumPinchZoom ? maximumPinchZoom : juce::jmax (minimum, newZoom), false);
    }

    gestureDistance = d;

    const float cx = (float) (((int) pointers[0].position.x + (int) pointers[1].position.x) / 2);
    const float cy = (float) (((int) pointers[0].position.y + (int) pointers[1].position.y) / 2);
    juce::Point<float> delta ((float) (int) (cx - gestureCentreX), (float) (int) (cy - gestureCentreY));
    document->panBy (delta);
    gestureCentreX = cx;
    gestureCentreY = cy;
}

void SxCanvasTool::toolMouseUp (const juce::MouseEvent&)
{
    if (! gesturesAllowed())
        return;

    gestureCentreX = gestureCentreY = 0.0f;
    gestureDistance = 0.0f;
}

/*
 * Turns pointer movement into a brush stroke made of evenly spaced steps in image coordinates. A
 * press starts the point list, each drag appends the steps it covers, and the release hands the
 * whole list to the line callback, if there is one. Mouse events and the begin, continue and end
 * calls share the same three helpers, but only the mouse path watches for two-pointer gestures.
 */
#include "workspace/tools/SxBrushLineTool.h"

#include "workspace/view/GenericAppDocument.h"

namespace
{
// A stroke of this many steps needs no reallocation; longer ones grow rarely.
constexpr size_t reservedStrokePoints = 4096;
} // namespace

SxBrushLineTool::SxBrushLineTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                  const juce::Image& down, int toolMode)
    : SxBrushTool (name, normal, over, down, toolMode)
{
    points.reserve (reservedStrokePoints);
}

SxBrushLineTool::~SxBrushLineTool() = default;

void SxBrushLineTool::setActive (bool newActive)
{
    SxBrushTool::setActive (newActive);
    viewChanged();
}

// Without a callback the tool renders its own area; with one, the callback decides.
bool SxBrushLineTool::toolRenders() const
{
    return lineCallback == nullptr || lineCallback->wantsToolRender();
}

// Half the dab width, cut to whole pixels, plus a margin of 3: a width of 15 gives 7 + 3 = 10.
float SxBrushLineTool::halfBox()
{
    return (float) (int) (dabWidth() / 2.0f) + 3.0f;
}

void SxBrushLineTool::pressAt (juce::Point<float> viewPoint)
{
    strokePressed = true;
    strokeMoved = false;
    const auto p = document->viewToImage (viewPoint);
    lastX = p.x;
    lastY = p.y;
    points.clear();
    points.push_back (p);

    // Both points are the same, so a click without a drag still reports one step.
    if (lineCallback != nullptr)
        lineCallback->brushMoved (this, p, p, brush.get(), mode);

    const float h = halfBox();

    if (toolRenders())
        renderArea ({ p.x - h, p.y - h, p.x + h, p.y + h });
}

void SxBrushLineTool::dragTo (juce::Point<float> viewPoint)
{
    trackCursor (viewPoint);
    const auto cur = document->viewToImage (viewPoint);
    const float width = dabWidth();
    const float spacing = lineCallback != nullptr ? lineCallback->getDabSpacing (width) : defaultSpacing (width);
    SxRectF area;
    juce::Point<float> previous (lastX, lastY);

    // Each step is reported with the one before it, starting from the last stored position, so the
    // callback gets connected segments.
    const int steps = stepTowards (cur, spacing, halfBox(), area, [this, &previous] (juce::Point<float> p)
    {
        if (lineCallback != nullptr)
            lineCallback->brushMoved (this, p, previous, brush.get(), mode);

        points.push_back (p);
        previous = p;
    });

    // With no step taken, the stored position stays, so several short moves add up until one is
    // long enough.
    if (steps > 0)
    {
        // The rest beyond the last step carries over to the next event.
        lastX = previous.x;
        lastY = previous.y;
        strokeMoved = true;
    }

    if (toolRenders())
        renderArea (area);
}

// The release position is not added to points; the callback gets the press point and the drag
// steps.
void SxBrushLineTool::releaseAt (juce::Point<float> viewPoint)
{
    const auto p = document->viewToImage (viewPoint);
    lastX = p.x;
    lastY = p.y;

    if (lineCallback != nullptr)
        lineCallback->brushReleased (this, points);

    const float h = halfBox();

    if (toolRenders())
        renderArea ({ p.x - h, p.y - h, p.x + h, p.y + h });
}

void SxBrushLineTool::toolMouseDown (const juce::MouseEvent& e)
{
    if (! pressBelongsToGesture (e, gestureRunning))
        pressAt (e.position);
}

void SxBrushLineTool::toolMouseDrag (const juce::MouseEvent& e)
{
    if (document == nullptr)
        return;

    // Two pointers mean a canvas gesture, so the event goes to the canvas tool and adds nothing to
    // the stroke.
    if (pointerCount() == 2)
    {
        SxCanvasTool::toolMouseDrag (e);
        return;
    }

    if (! gestureRunning && strokePressed)
        dragTo (e.position);
}

void SxBrushLineTool::toolMouseUp (const juce::MouseEvent& e)
{
    if (document == nullptr)
        return;

    const int remaining = pointerCount();
    const bool hadStroke = strokePressed || strokeMoved;
    // Cleared on every release but remembered in hadStroke. Lifting the first of two fingers thus
    // drops the stroke, and lifting the last one reports none.
    strokePressed = strokeMoved = false;

    if (remaining == 1)
        SxCanvasTool::toolMouseUp (e);

    if (remaining == 0 && ! gestureRunning && hadStroke)
        releaseAt (e.position);

    // Reset only after the test above and once all pointers are up, so a finger left over from a
    // gesture cannot draw.
    if (remaining == 0)
        gestureRunning = false;
}

// Ends a stroke that has no release position, delivering the points so far. Clearing the flags
// keeps a later mouse-up from reporting it again.
void SxBrushLineTool::closeOpenStroke()
{
    if (strokePressed && lineCallback != nullptr)
        lineCallback->brushReleased (this, points);

    strokePressed = strokeMoved = false;
    gestureRunning = false;
}

void SxBrushLineTool::beginStrokeAt (int x, int y)
{
    if (document != nullptr)
        pressAt ({ (float) x, (float) y });
}

void SxBrushLineTool::continueStrokeAt (int x, int y)
{
    if (document != nullptr)
        dragTo ({ (float) x, (float) y });
}

// Does not check that a stroke is open, so it must be paired with beginStrokeAt().
void SxBrushLineTool::endStrokeAt (int x, int y)
{
    if (document == nullptr)
        return;

    strokePressed = strokeMoved = false;
    releaseAt ({ (float) x, (float) y });
}

void SxBrushLineTool::paintOverImage (juce::Graphics& g, const SxRectF& imageInView)
{
    if (lineCallback != nullptr)
        lineCallback->paintToolOverlay (this, g, document, imageInView);

    // The base class reads this flag while painting, so its real value is put back afterwards.
    const bool wasPressed = pressed;
    pressed = false; // the line tool never previews a mask
    SxBrushTool::paintOverImage (g, imageInView);
    pressed = wasPressed;
}

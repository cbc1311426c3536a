/*
 * Lets the user select, move, resize and rotate the ellipses in a list that ellipseCallback owns.
 * A press decides what is grabbed and keeps it in dragKind, with a copy of the shape in
 * pressShape; drags then write straight into the owner's list and only repaint. The release
 * compares the shape with pressShape and calls ellipsesChanged if it differs. A click that grabs
 * nothing toggles the handles instead, and two-finger input goes to SxCanvasTool.
 */
#include "workspace/tools/SxEllipseTool.h"

#include "workspace/view/GenericAppDocument.h"

SxEllipseTool::SxEllipseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                              const juce::Image& down)
    : SxCanvasTool (name, normal, over, down)
{
}

SxEllipseTool::~SxEllipseTool() = default;

void SxEllipseTool::addEllipse (FalloffShape shape)
{
    if (ellipseCallback == nullptr)
        return;

    auto& shapes = ellipseCallback->getEllipses();

    // A full list ignores the new shape without telling the owner.
    if ((int) shapes.size() >= maxEllipses)
        return;

    // The new ellipse becomes the sole selection, so it is the one lastSelected finds.
    for (auto& s : shapes)
        s.selected = false;

    shape.selected = true;
    shapes.push_back (shape);
    ellipseCallback->ellipsesChanged();
}

void SxEllipseTool::removeSelectedEllipses (bool allowRemovingLast)
{
    if (ellipseCallback == nullptr)
        return;

    auto& shapes = ellipseCallback->getEllipses();

    // A single remaining ellipse is kept unless the caller allows an empty list.
    if (shapes.empty() || (shapes.size() == 1 && ! allowRemovingLast))
        return;

    shapes.erase (std::remove_if (shapes.begin(), shapes.end(), [] (const FalloffShape& s) { return s.selected; }),
                  shapes.end());

    // The selected shapes are gone, so the first one left takes over the selection.
    if (! shapes.empty())
        shapes.front().selected = true;

    ellipseCallback->ellipsesChanged();
}

void SxEllipseTool::setActive (bool newActive)
{
    // Compared before the base call, which may change active. Any real switch on or off brings
    // hidden handles back.
    if (newActive != active)
        handlesHidden = false;

    SxCanvasTool::setActive (newActive);
}

// Searches from the back, so the latest selected entry wins. The pointer leads into the owner's
// list and must not be kept across an add or remove.
FalloffShape* SxEllipseTool::lastSelected()
{
    if (ellipseCallback == nullptr)
        return nullptr;

    auto& shapes = ellipseCallback->getEllipses();

    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        if (it->selected)
            return &*it;

    return nullptr;
}

void SxEllipseTool::paintOverImage (juce::Graphics& g, const SxRectF&)
{
    if (handlesHidden || ellipseCallback == nullptr || document == nullptr)
        return;

    for (const auto& shape : ellipseCallback->getEllipses())
    {
        // Works on a copy so the owner's shape keeps its angle. The box is taken without rotation
        // and the finished path is turned about the centre in view space; updateTrig has to follow
        // the change of mOrientation before cornerPoint is used.
        auto flat = shape;
        flat.mOrientation = 0.0;
        flat.updateTrig();
        const auto a = document->imageToView (flat.cornerPoint (0));
        const auto b = document->imageToView (flat.cornerPoint (3));
        const auto c = document->imageToView (shape.centre);

        juce::Path path;
        path.addEllipse (juce::Rectangle<float> (a, b));
        path.applyTransform (juce::AffineTransform::rotation ((float) shape.mOrientation, c.x, c.y));
        g.setColour (juce::Colour ((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 150));
        g.strokePath (path, juce::PathStrokeType (3.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 150));
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    // A second pass, so that handles lie on top of all outlines. Their size is in view pixels and
    // does not change with zoom: a grey disc of radius 8 under a white one of radius 7 leaves a 1
    // pixel rim.
    for (auto shape : ellipseCallback->getEllipses())
    {
        if (! shape.selected)
            continue;

        shape.updateTrig();
        const juce::Point<float> handles[] = { shape.cornerPoint (0), shape.cornerPoint (1), shape.cornerPoint (2),
                                               shape.cornerPoint (3), shape.centre };

        for (const auto& h : handles)
        {
            const auto v = document->imageToView (h);
            g.setColour (juce::Colour (128, 128, 128));
            g.fillEllipse (v.x - 8.0f, v.y - 8.0f, 16.0f, 16.0f);
            g.setColour (juce::Colours::white);
            g.fillEllipse (v.x - 7.0f, v.y - 7.0f, 14.0f, 14.0f);
        }
    }
}

void SxEllipseTool::toolMouseDown (const juce::MouseEvent& e)
{
    if (document == nullptr || ellipseCallback == nullptr)
        return;

    // Comes before any state is changed, so a second finger cannot replace what the first one
    // grabbed.
    if (pressBelongsToGesture (e, gestureRunning))
        return;

    pressed = true;
    pressPoint = { (float) (int) e.position.x, (float) (int) e.position.y };
    const auto imagePoint = document->viewToImage (pressPoint);
    auto& shapes = ellipseCallback->getEllipses();
    dragKind = none;

    // Selected shapes get the first claim on the press, by handle or by interior. If the loop ends
    // without returning, dragKind is none.
    for (auto& shape : shapes)
    {
        if (! shape.selected)
        {
            dragKind = none;
            continue;
        }

        // The state before the drag, which toolMouseUp compares against.
        pressShape = shape;
        shape.updateTrig();
        const juce::Point<float> handles[] = { shape.cornerPoint (0), shape.cornerPoint (1), shape.cornerPoint (2),
                                               shape.cornerPoint (3), shape.centre };
        int nearest = -1;
        // Only handles closer than handleReach count, and the nearest wins. Distances are measured
        // in the view, so the reach feels the same at any zoom.
        float best = handleReach;

        for (int k = 0; k < 5; ++k)
        {
            const float d = pressPoint.getDistanceFrom (document->imageToView (handles[k]));

            if (d < best)
            {
                best = d;
                nearest = k;
            }
        }

        // Indices 0 to 3 are the corners and keep their number as the drag kind; index 4 is the
        // centre, which moves the shape.
        if (nearest >= 0)
            dragKind = nearest < 4 ? nearest : move;
        else
            dragKind = shape.isInside (imagePoint) ? move : none;

        // Keeps the grabbed spot under the pointer: centre (50, 50) pressed at (45, 48) gives (5,
        // 2), so dragging to (60, 60) puts the centre at (65, 62).
        moveOffset = shape.centre - imagePoint;

        if (dragKind != none)
            return;
    }

    // Nothing selected was hit, so the first shape under the pointer takes the selection.
    for (auto& shape : shapes)
    {
        if (! shape.isInside (imagePoint))
            continue;

        bool deselected = false;

        for (auto& other : shapes)
        {
            if (&other != &shape && other.selected)
            {
                other.selected = false;
                deselected = true;
            }
        }

        // Marks a press that only switched the selection: toolMouseDrag ignores it, and
        // toolMouseUp neither hides the handles nor reports a change.
        if (deselected)
            dragKind = selectionChanged;

        shape.selected = true;
        pressShape = shape;
        break;
    }
}

void SxEllipseTool::toolMouseDrag (const juce::MouseEvent& e)
{
    if (document == nullptr || ellipseCallback == nullptr)
        return;

    if (document->getActiveMouseEvents().size() == 2)
    {
        SxCanvasTool::toolMouseDrag (e);
        return;
    }

    if (gestureRunning || ! pressed || dragKind == none || dragKind == selectionChanged)
        return;

    auto* shape = lastSelected();

    if (shape == nullptr)
        return;

    const auto p = e.position;
    const auto c = document->imageToView (shape->centre);
    const auto q = document->viewToImage (p);
    const float m = q.getDistanceFrom (shape->centre);
    const bool shift = e.mods.isShiftDown();
    const auto pi = juce::MathConstants<double>::pi;

    if (dragKind >= corner0 && dragKind <= corner3)
    {
        // Corners 0 and 2 drive the y radius, 1 and 3 the x radius; 2 and 3 face the other way.
        const bool drivesX = dragKind == corner1 || dragKind == corner3;
        // The angle is taken in view space, where y grows downwards. Corner 0 held straight below
        // the centre gives 0, and held straight to the right gives -pi/2.
        double angle = (drivesX ? pi / 2.0 : 0.0) - std::atan2 ((double) (p.x - c.x), (double) (p.y - c.y));
        if (dragKind == corner2 || dragKind == corner3)
            angle += pi;

        auto& driven = drivesX ? shape->radius.x : shape->radius.y;
        auto& other = drivesX ? shape->radius.y : shape->radius.x;

        // Closer to the centre than this the radius stays as it was, though the angle still
        // follows the pointer.
        if (m > minimumRadius)
        {
            const float oldRadius = driven;
            driven = m;
            // Shift keeps the proportions: a driven radius going from 40 to 80 turns the other
            // from 20 into 20 / (40 / 80) = 40. An old radius of 0 has no ratio to keep and would
            // divide by zero.
            if (shift && oldRadius > 0.0f)
                other /= oldRadius / m;
        }

        shape->mOrientation = angle;
    }
    else if (dragKind == move)
    {
        shape->centre = q + moveOffset;
    }

    // Must follow the new angle, as the corner points depend on it. The owner hears nothing until
    // the release.
    shape->updateTrig();
    document->repaint();
}

void SxEllipseTool::toolMouseUp (const juce::MouseEvent& e)
{
    if (document == nullptr)
        return;

    const int remaining = document->getActiveMouseEvents().size();

    if (remaining > 0 || gestureRunning)
    {
        if (remaining == 1)
            SxCanvasTool::toolMouseUp (e);
    }
    else if (pressed)
    {
        // A plain click on empty space toggles the handles; any other release shows them again.
        if (dragKind == none && ! e.mouseWasDraggedSinceMouseDown())
            handlesHidden = ! handlesHidden;
        else
            handlesHidden = false;

        document->repaint();

        if (dragKind != none && dragKind != selectionChanged && ellipseCallback != nullptr)
        {
            // Grabbing a shape and letting go without altering it sends no notification.
            if (auto* shape = lastSelected())
                if (shape->centre != pressShape.centre || shape->radius != pressShape.radius
                    || shape->mOrientation != pressShape.mOrientation)
                    ellipseCallback->ellipsesChanged();
        }
    }

    // Cleared only once no pointer is left, so the finger remaining after a pinch cannot edit a
    // shape.
    if (remaining == 0)
        gestureRunning = pressed = false;
}

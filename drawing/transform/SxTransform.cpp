/*
 * Handles a rotated rectangle given by centre, size and angle: its corners, its mapping to the
 * unit square, soft coverage, handle dragging and following another frame. update derives the
 * corners and the inverse factors from centre, scale and orientation. applyRescale and dragHandle
 * change only those source values, so the corners are stale until they are recomputed, while the
 * two follow methods finish with updateCorners. Corners 0 to 3 are top left, bottom left, top
 * right and bottom right, and much of the code relies on that order.
 */
#include "drawing/transform/SxTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Corner coordinates are truncated to ints for the pixel box; beyond this a
// cast is undefined. The largest float below 2^31.
constexpr float intRangeLimit = 2147483520.0f;
constexpr int boundsStartMin = 50000;

int truncatedCoordinate (float v) noexcept
{
    return (int) std::clamp (v, -intRangeLimit, intRangeLimit);
}

// Zero counts as positive, so a size of 0 still gets a usable sign.
float signOf (float v) noexcept { return v < 0.0f ? -1.0f : 1.0f; }

float dot (SxPoint a, SxPoint b) noexcept { return a.x * b.x + a.y * b.y; }
} // namespace

// Rewrites p in a frame where a is (0, 0), b is (1, 0) and y is measured in lengths of the
// segment. With a = (10, 10) and b = (30, 10), the point (15, 20) becomes (0.25, 0.5). If a equals
// b the result is not finite, so callers have to rule that out or test for it.
void toSegmentFrame (SxPoint& p, SxPoint a, SxPoint b) noexcept
{
    const double dx = (double) b.x - (double) a.x, dy = (double) b.y - (double) a.y;
    const double k = 1.0 / std::sqrt (dx * dx + dy * dy);
    const double px = (double) p.x - (double) a.x, py = (double) p.y - (double) a.y;
    p.x = (float) ((px * k * dx + py * k * dy) * k);
    p.y = (float) ((py * k * dx - px * k * dy) * k);
}

// Both scale parts must be non-zero, because the inverse factors divide by the side lengths.
void SxTransform::update() noexcept
{
    const double s = std::sin (orientation), c = std::cos (orientation);
    // Half-axis offsets: hs and hc run along the height, wc and ws along the width. With angle 0,
    // centre (100, 50) and scale (40, 20), the corners are (80, 40), (80, 60), (120, 40) and (120,
    // 60).
    const auto hs = (float) ((double) scale.y * s * -0.5), hc = (float) ((double) scale.y * c * -0.5);
    const auto wc = (float) ((double) scale.x * c * 0.5), ws = (float) ((double) scale.x * s * -0.5);

    corners[0] = { center.x + hs - wc, center.y + hc - ws };
    corners[1] = { center.x - hs - wc, center.y - hc - ws };
    corners[2] = { center.x + hs + wc, center.y + hc + ws };
    corners[3] = { center.x - hs + wc, center.y - hc + ws };

    origin = corners[0];
    const float dx = corners[2].x - corners[0].x, dy = corners[2].y - corners[0].y;
    const double length = std::sqrt ((double) dx * dx + (double) dy * dy);
    invLength = (float) (1.0 / length);
    dirX = invLength * dx;
    dirY = invLength * dy;

    auto c1 = corners[1], c3 = corners[3];
    toSegmentFrame (c1, corners[0], corners[2]);
    toSegmentFrame (c3, corners[0], corners[2]);

    // For a rectangle these terms come out 0 (up to rounding); they are kept so
    // that the same inverse serves a free quadrilateral.
    const float g = 1.0f / c1.y;
    kx = -c1.x;
    const auto e = (float) ((double) c3.y * (double) g);
    kxy = (float) (((double) (c3.x + kx * e) - 1.0) / (double) e);
    ky = e - 1.0f;
    invLengthHeight = invLength * g;
}

void SxTransform::applyRescale (SxPoint newSize, SxPoint oldSize, int mode) noexcept
{
    Size::scaleToFit (center, newSize, oldSize, mode);
    // The size takes the smaller of the two ratios on both axes, which keeps its proportions:
    // going from 100 x 50 to 200 x 200 multiplies it by 2.
    if (mode == Size::fitAndCentre)
        scale *= std::min (newSize.x / oldSize.x, newSize.y / oldSize.y);
    else
        Size::scaleToFit (scale, newSize, oldSize, mode);
}

void SxTransform::mapFromUnit (float& u, float& v) const noexcept
{
    const auto& c = corners;
    const SxPoint left { c[0].x + (c[1].x - c[0].x) * v, c[0].y + (c[1].y - c[0].y) * v };
    const SxPoint right { c[2].x + (c[3].x - c[2].x) * v, c[2].y + (c[3].y - c[2].y) * v };
    // Saved because u is overwritten before v is computed from it.
    const float uu = u;
    u = left.x + (right.x - left.x) * uu;
    v = left.y + (right.y - left.y) * uu;
}

float SxTransform::coverageAt (float x, float y, bool soft) const noexcept
{
    float u = x, v = y;
    mapToUnit (u, v);
    // The upper limits are exclusive, so a point on the edge shared by two adjoining rectangles is
    // not counted twice.
    const float inside = (u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f) ? 1.0f : 0.0f;
    if (! soft)
        return inside;

    // Distance outside each edge in pixels, capped at one pixel.
    auto outside = [] (float w, float size) -> double
    {
        if (w < 0.0f)
            return std::min ((double) (-w * size), 1.0);
        if (w > 1.0f)
            return std::min (((double) w - 1.0) * (double) size, 1.0);
        return 0.0;
    };
    // The unit overshoot times the side length gives pixels: u = 1.004 at a width of 100 is 0.4
    // pixels outside, leaving a coverage of 0.6. Beyond a corner the two factors multiply, so half
    // a pixel on both axes gives 0.25.
    const double du = outside (u, scale.x), dv = outside (v, scale.y);
    const double r = (1.0 - dv) * (1.0 - du);
    return r < 1.0 ? (float) r : inside;
}

SxRectF SxTransform::getBounds() const noexcept
{
    // The box starts inverted and each corner widens it. A NaN coordinate fails these comparisons
    // and so never reaches the int cast.
    int minX = boundsStartMin, minY = boundsStartMin, maxX = 0, maxY = 0;
    for (const auto& c : corners)
    {
        if ((float) minX > c.x)
            minX = truncatedCoordinate (c.x);
        if ((float) minY > c.y)
            minY = truncatedCoordinate (c.y);
        if (c.x > (float) maxX)
            maxX = truncatedCoordinate (c.x);
        if (c.y > (float) maxY)
            maxY = truncatedCoordinate (c.y);
    }
    // The last pixel is inclusive, hence the 1 taken off: a largest x of 20.9 truncates to 20 and
    // gives 19. The subtraction is done in 64 bits so that it cannot overflow.
    return { (float) minX, (float) minY, (float) ((juce::int64) maxX - 1), (float) ((juce::int64) maxY - 1) };
}

SxPoint SxTransform::getHandlePosition (int handle) const noexcept
{
    const auto& c = corners;
    switch (handle)
    {
        // The corner handles' values double as indexes into corners.
        case topLeft: case bottomLeft: case topRight: case bottomRight: return c[(size_t) handle];
        case topEdge:    return (c[0] + c[2]) * 0.5f;
        case bottomEdge: return (c[1] + c[3]) * 0.5f;
        case leftEdge:   return (c[0] + c[1]) * 0.5f;
        case rightEdge:  return (c[2] + c[3]) * 0.5f;
        default:         return {};
    }
}

void SxTransform::dragHandle (int handle, SxPoint p, bool constrain, bool keepCentre, SxPoint minimum) noexcept
{
    const auto c = (float) std::cos (orientation), s = (float) std::sin (orientation);
    // Unit vectors along the width and the height in picture coordinates, matching the corner
    // layout made by update.
    const SxPoint axisA { c, -s }, axisB { s, c };
    const float oldW = scale.x, oldH = scale.y, aspect = oldW / oldH;

    if (handle >= topLeft && handle <= bottomRight)
    {
        // Indexed by the handle, so it must follow the order top left, bottom left, top right,
        // bottom right.
        static constexpr int opposite[] = { bottomRight, topRight, bottomLeft, topLeft };
        const float signA = handle < topRight ? -1.0f : 1.0f;
        const float signB = (handle == topLeft || handle == topRight) ? -1.0f : 1.0f;
        const auto d = p - corners[(size_t) opposite[handle]];
        // The drag is measured from the opposite corner along the rectangle's own axes. The sign
        // makes outward positive, so dragging past the opposite corner stops at the minimum
        // instead of flipping the shape.
        float w = std::max (signA * dot (d, axisA), minimum.x);
        float h = std::max (signB * dot (d, axisB), minimum.y);

        if (constrain)
        {
            // The side that is larger in proportion wins and the other grows to match. From 40 x
            // 20, a drag to 60 x 25 gives 60 x 30.
            if (std::abs (w) > std::abs (h * aspect))
                h = std::abs (w / aspect) * signOf (h);
            else
                w = std::abs (h * aspect) * signOf (w);
        }

        scale = { w, h };
        if (! keepCentre)
            center += (axisA * (signA * (w - oldW)) + axisB * (signB * (h - oldH))) * 0.5f;
        return;
    }

    const bool vertical = handle == topEdge || handle == bottomEdge;
    float sign = 0.0f;
    SxPoint opposite;
    switch (handle)
    {
        // For an edge the fixed reference is the middle of the opposite edge, found from centre
        // and scale rather than from the stored corners.
        case topEdge:    sign = -1.0f; opposite = center + axisB * (oldH / 2); break;
        case bottomEdge: sign = 1.0f;  opposite = center - axisB * (oldH / 2); break;
        case leftEdge:   sign = -1.0f; opposite = center + axisA * (oldW / 2); break;
        case rightEdge:  sign = 1.0f;  opposite = center - axisA * (oldW / 2); break;
        default: return;
    }

    const auto d = p - opposite;
    const auto axis = vertical ? axisB : axisA;
    const float old = vertical ? oldH : oldW;
    float size = std::max (sign * dot (d, axis), vertical ? minimum.y : minimum.x);

    if (constrain)
        size = 2.0f * size - old; // both edges move, the centre stays
    else
        center += axis * (sign * 0.5f * (size - old));

    (vertical ? scale.y : scale.x) = size;
}

// Carries the four corners from the old frame to the new one and fits a rectangle to the result,
// which may be skewed. The corners must be up to date on entry.
void SxTransform::followFrame (SxTransform newFrame, SxTransform oldFrame)
{
    std::array<SxPoint, 4> p;
    for (size_t i = 0; i < 4; ++i)
        p[i] = newFrame.mapFromUnit (oldFrame.mapToUnit (corners[i]));

    const auto height = (float) SxSegment (p[1], p[3]).distanceToSegment (SxSegment (p[0], p[2]));
    const auto width = (float) SxSegment (p[1], p[0]).distanceToSegment (SxSegment (p[3], p[2]));
    center = (p[0] + p[3]) * 0.5f;
    scale = { width, height };

    // The longer axis gives the angle.
    if (width > height)
    {
        const auto middleLeft = (p[0] + p[1]) * 0.5f;
        // atan2 takes x before y here because the height axis is (sin, cos) of the orientation.
        // The width axis is a quarter turn ahead of that, so half pi comes off: a centre straight
        // to the right of the left edge gives angle 0.
        orientation = (float) (std::atan2 ((double) (center.x - middleLeft.x), (double) (center.y - middleLeft.y))
                               - juce::MathConstants<double>::halfPi);
    }
    else
    {
        const auto middleTop = (p[0] + p[2]) * 0.5f;
        orientation = std::atan2 ((double) (center.x - middleTop.x), (double) (center.y - middleTop.y));
    }
    updateCorners();
}

// Applies the frame's size ratios along the rectangle's own axes instead of fitting mapped
// corners, so no skew arises. A frame widening from 100 to 150 turns a width of 40 into 60. The
// old frame's scale must not be 0.
void SxTransform::followFrameSimple (SxTransform newFrame, SxTransform oldFrame)
{
    scale.x *= newFrame.scale.x / oldFrame.scale.x;
    scale.y *= newFrame.scale.y / oldFrame.scale.y;
    center = newFrame.mapFromUnit (oldFrame.mapToUnit (center));
    // Adds the difference, so whole turns already in the orientation are kept, whereas followFrame
    // computes the angle afresh.
    orientation += newFrame.orientation - oldFrame.orientation;
    updateCorners();
}

#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxRectF.h"
#include "imaging/SxGeometry.h"
#include "imaging/SxSegment.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** A rectangular item (image, mask, frame) placed on a target image by its
    centre, rotation and size in target pixels.

    The item's width axis is A = (cos t, -sin t) and its height axis B =
    (sin t, cos t); unit point (u, v) lies at center + (u - 0.5) scale.x A +
    (v - 0.5) scale.y B, so a positive orientation turns the item
    counter-clockwise on screen. Corners: c0 = unit (0, 0) top left, c1 = (0, 1)
    bottom left, c2 = (1, 0) top right, c3 = (1, 1) bottom right.

    Everything from `corners` on is derived: after changing center,
    orientation or scale, run updateCorners before mapping, hit-testing or
    drawing (the drawing operations run it themselves). A transform of zero
    width or height maps to non-numbers and so covers no pixel.
*/
class SxTransform
{
public:
    /** Handle numbers of getHandlePosition and dragHandle: the four corners,
        then the midpoints of the top, bottom, left and right edges. */
    enum Handle { topLeft, bottomLeft, topRight, bottomRight, topEdge, bottomEdge, leftEdge, rightEdge };

    SxTransform() = default;
    SxTransform (SxPoint centre, double orientationRadians, SxPoint size) noexcept
        : center (centre), orientation (orientationRadians), scale (size) {}
    virtual ~SxTransform() = default;
    SxTransform (const SxTransform&) = default;
    SxTransform& operator= (const SxTransform&) = default;

    //==============================================================================
    virtual void updateCorners() { update(); }
    /** The corner and coefficient computation of updateCorners, not virtual. */
    void update() noexcept;

    /** Moves center and scale from a space of oldSize into one of newSize by
        Size::scaleToFit (mode 4 multiplies the scale by the smaller ratio and
        centres the position only). Corners are not refreshed. */
    virtual void rescale (SxPoint newSize, SxPoint oldSize, int mode) { applyRescale (newSize, oldSize, mode); }
    void applyRescale (SxPoint newSize, SxPoint oldSize, int mode) noexcept;

    //==============================================================================
    /** A target point into unit coordinates, in place; inside the item gives
        0 <= x < 1 and 0 <= y < 1. */
    void mapToUnit (float& x, float& y) const noexcept
    {
        const float px = x - origin.x, py = y - origin.y;
        const float along = (dirX * px + dirY * py) * invLength;
        const float across = (dirX * py - dirY * px) * invLengthHeight;
        const float t = kx * across + along;
        x = (float) ((double) t / (double) (kxy * across + 1.0f));
        y = (float) ((double) across / (double) (t * ky + 1.0f));
    }

    /** Unit coordinates into a target point, in place (bilinear in the corners). */
    void mapFromUnit (float& u, float& v) const noexcept;
    SxPoint mapFromUnit (SxPoint unit) const noexcept { mapFromUnit (unit.x, unit.y); return unit; }
    SxPoint mapToUnit (SxPoint p) const noexcept { mapToUnit (p.x, p.y); return p; }

    /** 1 inside, 0 outside; with soft, a pixel within one pixel outside an edge
        falls linearly from 1 to 0. u = 1 or v = 1 is outside. */
    float coverageAt (float x, float y, bool soft) const noexcept;

    /** The whole-pixel box of the corners: (min, min, max - 1, max - 1) of the
        truncated coordinates, the minimum starting at 50000 and the maximum at 0. */
    SxRectF getBounds() const noexcept;

    /** Corners 0-3 and edge midpoints 4-7 (see Handle); (0, 0) for any other number. */
    SxPoint getHandlePosition (int handle) const noexcept;

    /** Resizes by dragging a handle to p: a corner keeps the opposite corner in
        place (unless keepCentre), an edge the opposite edge (or, constrained,
        the centre). Sizes never fall below minimum, so a drag past the opposite
        side stops there instead of mirroring. Corners are not refreshed. */
    void dragHandle (int handle, SxPoint p, bool constrain, bool keepCentre, SxPoint minimum) noexcept;

    /** Carries this transform along when the frame it sits on moves from
        oldFrame to newFrame; both frames need current corners. The exact form
        maps all four corners and refits centre, size and angle; the simple form
        scales the size by the frame's and moves only the centre. */
    void followFrame (SxTransform newFrame, SxTransform oldFrame);
    void followFrameSimple (SxTransform newFrame, SxTransform oldFrame);

    //==============================================================================
    // Hit tests (on the current corners; see SxTransformHitTests.cpp)

    /** The soft coverage at p is not 0: the one-pixel band outside counts. */
    bool containsPoint (SxPoint p) const noexcept;

    /** True when the rectangle and the item share any area: a corner of one
        inside the other, or any crossing of their edges. */
    bool intersectsRect (const SxRectF& rect) const noexcept;

    bool overlaps (SxTransform other) const noexcept;

    /** The box of the region both items cover, or the empty box. */
    SxRectF intersectionBounds (const SxTransform& other) const noexcept;

    /** Side 0 left (c0 -> c1), 1 bottom (c1 -> c3), 2 right (c3 -> c2), 3 top
        (c2 -> c0); only the end points are set. Any other side gives a segment
        at the origin. */
    SxSegment getEdge (int side) const noexcept;

    //==============================================================================
    // Drawing into a target (see SxTransformDrawing.cpp). Each walks the pixels
    // within two pixels of the corners' box, clipped to the target and the
    // optional region (a null, empty or all-zero region means the whole target),
    // and maps each back into the unit square. Opacity is clamped to 0..1.

    /** Samples the source at each inside pixel and lays it over the target. */
    void drawImage (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF* region,
                    bool soft, bool bilinear, float opacity);

    /** This transform clips, imageTransform (with current corners) places the source. */
    void drawImageClipped (SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                           SxTransform imageTransform, const SxRectF* region, bool soft);

    /** Unites the sampled alpha source with the target: d + (255 - d) a / 255. */
    void drawAlphaImage (SxImageAlphaByte& target, const SxImageAlphaByte& source, const SxRectF* region,
                         bool soft, bool bilinear, float opacity);

    /** Unites the item's own coverage (times 255) with the target. */
    void renderCoverage (SxImageAlphaByte& target, const SxRectF* region, bool soft);

    /** Lays the colour over the target with its alpha scaled by the sampled mask. */
    void drawAlphaImageAsColour (SxImageRgbaBytes& target, const SxImageAlphaByte& source, juce::uint32 colour,
                                 const SxRectF* region, bool soft, bool bilinear, float opacity);

    /** Overwrites the walked pixels with a band along the inside of the edges,
        max(width, height) x 0.08 x thickness wide, anti-aliased on its inner
        side; thickness 0.05 or less clears them. */
    void renderFrame (SxImageAlphaByte& target, float thickness, const SxRectF* region);

    //==============================================================================
    SxPoint center;
    double orientation = 0.0;
    SxPoint scale { 100.0f, 100.0f };
    std::array<SxPoint, 4> corners {};
    float kx = 0.0f, kxy = 0.0f, ky = 0.0f;
    SxPoint origin;
    float invLength = 0.0f, dirX = 0.0f, dirY = 0.0f, invLengthHeight = 0.0f;

private:
    template <class RowFunction>
    void walkRows (int targetWidth, int targetHeight, const SxRectF* region, RowFunction&& function);
    template <class PixelFunction>
    void walkBox (int targetWidth, int targetHeight, const SxRectF* region, PixelFunction&& function);
    template <class PixelFunction>
    void walkMapped (int targetWidth, int targetHeight, const SxRectF* region, PixelFunction&& function);
    template <class BlockFunction, class PixelFunction>
    void walkMappedBlocks (int targetWidth, int targetHeight, const SxRectF* region,
                           BlockFunction&& block, PixelFunction&& pixel);
    template <class RowFunction, class PixelFunction>
    void walkVectorRows (int targetWidth, int targetHeight, const SxRectF* region, RowFunction&& row, PixelFunction&& pixel);
};

/** A transform the user can select; the flag travels with its stored form. */
class SxSelectableTransform : public SxTransform
{
public:
    using SxTransform::SxTransform;
    bool isSelected = false;
};

/** p in place into the frame where a is (0, 0) and b is (1, 0), lengths in
    units of |b - a| (double inside, floats stored). */
void toSegmentFrame (SxPoint& p, SxPoint a, SxPoint b) noexcept;

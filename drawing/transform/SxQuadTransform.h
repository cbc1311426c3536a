#pragma once

#include "imaging/SxGeometry.h"

#include <array>

/** Maps between a free quadrilateral and a unit domain of size unitScale:
    forward by bilinear interpolation of the corners, backward by the inverse
    SxTransform uses, generalised to any four corners (exact for rectangles and
    trapezoids, an approximation for a general quad). Corner roles as in
    SxTransform: c0 unit (0, 0), c1 (0, 1), c2 (1, 0), c3 (1, 1).

    A quad with c0 = c2, or whose c1 or c3 lies on the line through c0 and c2,
    has no inverse: it is marked invalid and maps every point to (-1, -1),
    outside the domain, never to a non-number.
*/
class SxQuadTransform
{
public:
    /** unitScale (1, 1); corners at the origin, mapping invalid until updateMapping. */
    SxQuadTransform() = default;
    SxQuadTransform (SxPoint c0, SxPoint c1, SxPoint c2, SxPoint c3);
    virtual ~SxQuadTransform() = default;
    SxQuadTransform (const SxQuadTransform&) = default;
    SxQuadTransform& operator= (const SxQuadTransform&) = default;

    virtual void updateMapping();
    /** The mean of the four corners. */
    virtual SxPoint getCentre() const;
    /** Corner 0-3; (0, 0) for any other index. */
    virtual SxPoint getCorner (int index) const;
    /** Sets corner 0-3 (others are ignored); the mapping is not refreshed. */
    virtual void setCorner (int index, SxPoint p);

    void mapToUnit (float& x, float& y) const noexcept;
    void mapFromUnit (float& u, float& v) const noexcept;

    /** c0.x <= x <= c2.x and c0.y <= y <= c3.y: meaningful for an axis-aligned
        rectangle with c0 at the top left only. */
    bool isInsideCornerBox (SxPoint p) const noexcept;

    bool isValid() const noexcept { return valid; }

    std::array<SxPoint, 4> corners {};
    float kx = 0.0f, kxy = 0.0f, ky = 0.0f;
    SxPoint origin;
    float invLength = 0.0f, dirX = 0.0f, dirY = 0.0f, invLengthHeight = 0.0f;
    SxPoint unitScale { 1.0f, 1.0f };

private:
    bool valid = false;
};

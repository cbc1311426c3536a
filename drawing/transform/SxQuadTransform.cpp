/*
 * Converts points between a four-cornered shape and its unit domain. updateMapping reduces the
 * corners to a few factors, which mapToUnit then applies to each point, whereas mapFromUnit
 * interpolates the corners directly. After a corner changes, updateMapping must therefore run
 * before mapToUnit is used again, or the two directions disagree.
 */
#include "drawing/transform/SxQuadTransform.h"

#include "drawing/transform/SxTransform.h"

#include <cmath>

namespace
{
constexpr float outsidePosition = -1.0f;
}

SxQuadTransform::SxQuadTransform (SxPoint c0, SxPoint c1, SxPoint c2, SxPoint c3)
    : corners { c0, c1, c2, c3 }
{
    // During construction this virtual call runs this class's version, not an override in a
    // derived class.
    updateMapping();
}

void SxQuadTransform::updateMapping()
{
    const auto& c = corners;
    origin = c[0];
    const float dx = c[2].x - c[0].x, dy = c[2].y - c[0].y;
    const float length = std::sqrt (dx * dx + dy * dy);
    invLength = 1.0f / length;
    dirX = invLength * dx;
    dirY = invLength * dy;

    // Copies, so the stored corners stay in picture coordinates while these two are expressed in a
    // frame where c0 is (0, 0) and c2 is (1, 0).
    auto c1 = c[1], c3 = c[3];
    toSegmentFrame (c1, c[0], c[2]);
    toSegmentFrame (c3, c[0], c[2]);

    // Corners (0, 0), (0, 50), (100, 0), (50, 50) give kx 0, kxy -0.5, ky 0 and invLengthHeight
    // 0.02. The point (25, 50) then has along 0.25 and across 1, so u = 0.25 / 0.5 = 0.5 and v =
    // 1.
    const float g = 1.0f / c1.y;
    kx = -c1.x;
    const float e = g * c3.y;
    const float t = kx * e + c3.x;
    invLengthHeight = g * invLength;
    kxy = (float) (((double) t - 1.0) / (double) e);
    ky = (float) ((double) e - 1.0);

    // Tested after the divisions, since a float division by zero yields infinity or NaN rather
    // than stopping.
    valid = length > 0.0f && c1.y != 0.0f && c3.y != 0.0f
            && std::isfinite (invLengthHeight) && std::isfinite (kxy) && std::isfinite (ky) && std::isfinite (kx);
}

SxPoint SxQuadTransform::getCentre() const
{
    const auto& c = corners;
    return { (c[0].x + c[1].x + c[2].x + c[3].x) * 0.25f, (c[0].y + c[1].y + c[2].y + c[3].y) * 0.25f };
}

SxPoint SxQuadTransform::getCorner (int index) const
{
    return index >= 0 && index < 4 ? corners[(size_t) index] : SxPoint();
}

void SxQuadTransform::setCorner (int index, SxPoint p)
{
    if (index >= 0 && index < 4)
        corners[(size_t) index] = p;
}

void SxQuadTransform::mapToUnit (float& x, float& y) const noexcept
{
    if (valid)
    {
        const float px = x - origin.x, py = y - origin.y;
        const float along = (dirX * px + dirY * py) * invLength;
        const float across = (dirX * py - dirY * px) * invLengthHeight;
        const float t = kx * across + along;
        const auto u = (float) ((double) t / (double) (kxy * across + 1.0f) * (double) unitScale.x);
        const auto v = (float) ((double) across / (double) (t * ky + 1.0f) * (double) unitScale.y);
        // Far outside a general quad a denominator can reach 0.
        if (std::isfinite (u) && std::isfinite (v))
        {
            x = u;
            y = v;
            return;
        }
    }
    x = y = outsidePosition;
}

void SxQuadTransform::mapFromUnit (float& u, float& v) const noexcept
{
    // Divides by unitScale, so neither part may be 0. Both inputs are saved here before u and v
    // are overwritten.
    const float fu = u / unitScale.x, fv = v / unitScale.y;
    const auto& c = corners;
    const SxPoint left { c[0].x + (c[1].x - c[0].x) * fv, c[0].y + (c[1].y - c[0].y) * fv };
    const SxPoint right { c[2].x + (c[3].x - c[2].x) * fv, c[2].y + (c[3].y - c[2].y) * fv };
    u = left.x + (right.x - left.x) * fu;
    v = left.y + (right.y - left.y) * fu;
}

bool SxQuadTransform::isInsideCornerBox (SxPoint p) const noexcept
{
    return corners[0].x <= p.x && p.x <= corners[2].x && corners[0].y <= p.y && p.y <= corners[3].y;
}

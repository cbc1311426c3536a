/*
 * Computes with vectors, quaternions, planes and bounded 2-D rays held as plain float records. The
 * free functions share only constants and keep no state between calls. Small operations feed
 * larger ones: dot gives lengths, lengths give normalising, and normalising serves blending, plane
 * building and the rotation between two vectors. Results usually go to the caller's record through
 * a temporary, which is what lets an output overlap an input. Several quaternion operations rely
 * on unit input and do not enforce it, so callers normalise beforehand.
 */
#include "drawing/math/SxVectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace sxmath
{
namespace
{
// Half the depth of the band that classifyPoint treats as on the plane. It is a true distance only
// when the plane's normal has unit length.
constexpr double planeThickness = 0.001;
constexpr double fullTurn = 6.283184; // 2 pi as the angle test below was tuned with
// A quaternion stores half its turning angle, so a turn by pi uses pi / 2 here.
constexpr float halfTurnHalfAngle = 1.570796f;
// Cosine below which rotationBetween treats two directions as opposite. Nearer to -1 both the
// cross product and its divisor approach zero, so no usable axis could be derived from them.
constexpr double oppositeLimit = -0.999999;
// Below this sine of the angle the spherical blend divides by almost nothing.
constexpr double slerpSineLimit = 1.0e-6;

// Accepts the two ends in either order and widens the range by the tolerance on both sides. The
// widening matters for axis-aligned segments: with a = b = 2 the strict comparisons would
// otherwise reject even v = 2.
bool within (float v, float a, float b) noexcept
{
    const float low = a < b ? a : b, high = a < b ? b : a;
    return v > low - tolerance && v < high + tolerance;
}
} // namespace

Vec2f* set (Vec2f* out, float x, float y) noexcept { *out = { x, y }; return out; }
Vec3f* set (Vec3f* out, float x, float y, float z) noexcept { *out = { x, y, z }; return out; }
Vec4f* set (Vec4f* out, float x, float y, float z, float w) noexcept { *out = { x, y, z, w }; return out; }
Vec3f* assign (Vec3f* out, const Vec3f& v) noexcept { if (out != &v) *out = v; return out; }
Vec4f* assign (Vec4f* out, const Vec4f& v) noexcept { *out = v; return out; }
Vec3f* setZero (Vec3f* out) noexcept { *out = { 0, 0, 0 }; return out; }

// The braced list is evaluated in full before the assignment, so out may be a or b here and in the
// similar one-line operations below.
Vec2f* add (Vec2f* out, const Vec2f& a, const Vec2f& b) noexcept { *out = { a.x + b.x, a.y + b.y }; return out; }
Vec3f* add (Vec3f* out, const Vec3f& a, const Vec3f& b) noexcept { *out = { a.x + b.x, a.y + b.y, a.z + b.z }; return out; }
Vec4f* add (Vec4f* out, const Vec4f& a, const Vec4f& b) noexcept { *out = { a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w }; return out; }
Vec2f* subtract (Vec2f* out, const Vec2f& a, const Vec2f& b) noexcept { *out = { a.x - b.x, a.y - b.y }; return out; }
Vec3f* subtract (Vec3f* out, const Vec3f& a, const Vec3f& b) noexcept { *out = { a.x - b.x, a.y - b.y, a.z - b.z }; return out; }
Vec4f* subtract (Vec4f* out, const Vec4f& a, const Vec4f& b) noexcept { *out = { a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w }; return out; }
Vec2f* scale (Vec2f* out, const Vec2f& v, float k) noexcept { *out = { v.x * k, v.y * k }; return out; }
Vec3f* scale (Vec3f* out, const Vec3f& v, float k) noexcept { *out = { v.x * k, v.y * k, v.z * k }; return out; }

float dot (const Vec2f& a, const Vec2f& b) noexcept { return a.x * b.x + a.y * b.y; }
float dot (const Vec3f& a, const Vec3f& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
float dot (const Vec4f& a, const Vec4f& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Right-handed: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1). Parallel inputs or a zero input give the
// zero vector.
Vec3f* cross (Vec3f* out, const Vec3f& a, const Vec3f& b) noexcept
{
    *out = { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
    return out;
}

float lengthSquared (const Vec2f& v) noexcept { return dot (v, v); }
float lengthSquared (const Vec3f& v) noexcept { return dot (v, v); }
float lengthSquared (const Vec4f& v) noexcept { return dot (v, v); }
float length (const Vec2f& v) noexcept { return std::sqrt (lengthSquared (v)); }
float length (const Vec3f& v) noexcept { return std::sqrt (lengthSquared (v)); }
float length (const Vec4f& v) noexcept { return std::sqrt (lengthSquared (v)); }

namespace
{
/** 1 / length, or 1 for a zero length so that a zero vector stays as it is. */
float inverseLength (float len) noexcept { return len > 0.0f ? 1.0f / len : 1.0f; }
} // namespace

Vec2f* normalise (Vec2f* out, const Vec2f& v) noexcept { return scale (out, v, inverseLength (length (v))); }
Vec3f* normalise (Vec3f* out, const Vec3f& v) noexcept { return scale (out, v, inverseLength (length (v))); }
Vec4f* normalise (Vec4f* out, const Vec4f& v) noexcept
{
    const float k = inverseLength (length (v));
    *out = { v.x * k, v.y * k, v.z * k, v.w * k };
    return out;
}

// A zero vector stays zero whatever length is asked for, and a negative length reverses the
// direction.
Vec4f* scaleToLength (Vec4f* out, const Vec4f& v, float newLength) noexcept
{
    normalise (out, v);
    *out = { out->x * newLength, out->y * newLength, out->z * newLength, out->w * newLength };
    return out;
}

// Closeness does not carry over from pair to pair: 0 and 0.01 match, 0.01 and 0.02 match, yet 0
// and 0.02 do not, as 0.02 exceeds 1/64. Do not use it as a key comparison or for grouping.
bool nearlyEqual (const Vec2f& a, const Vec2f& b) noexcept { return nearlyEqual (a.x, b.x) && nearlyEqual (a.y, b.y); }
bool nearlyEqual (const Vec3f& a, const Vec3f& b) noexcept
{
    return nearlyEqual (a.x, b.x) && nearlyEqual (a.y, b.y) && nearlyEqual (a.z, b.z);
}
bool nearlyEqual (const Vec4f& a, const Vec4f& b) noexcept
{
    return nearlyEqual (a.x, b.x) && nearlyEqual (a.y, b.y) && nearlyEqual (a.z, b.z) && nearlyEqual (a.w, b.w);
}

//==============================================================================
Vec2f* transform (Vec2f* out, const Vec2f& v, const Mat3f& m) noexcept
{
    // The result is built in a local because both components read v.x and v.y, which out may
    // share.
    const Vec2f r { m.m[0] * v.x + m.m[3] * v.y + m.m[6], m.m[1] * v.x + m.m[4] * v.y + m.m[7] };
    *out = r;
    return out;
}

Vec3f* transform (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept
{
    const auto* e = m.m;
    const Vec3f r { e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12],
                    e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13],
                    e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14] };
    *out = r;
    return out;
}

// Leaves out elements 12 to 14, so directions are not shifted by the translation. Under
// non-uniform scaling a surface normal does not stay perpendicular to its surface this way.
Vec3f* transformNormal (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept
{
    const auto* e = m.m;
    const Vec3f r { e[0] * v.x + e[4] * v.y + e[8] * v.z,
                    e[1] * v.x + e[5] * v.y + e[9] * v.z,
                    e[2] * v.x + e[6] * v.y + e[10] * v.z };
    *out = r;
    return out;
}

Vec3f* transformCoordinate (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept
{
    Vec4f r;
    // The point gets w = 1 so that the translation applies; the fourth row then yields the w to
    // divide by, which is 1 for an affine matrix.
    transform (&r, Vec4f { v.x, v.y, v.z, 1.0f }, m);
    *out = { r.x / r.w, r.y / r.w, r.z / r.w };
    return out;
}

// Undoes transform by reversing its steps: the translation was added last, so it is taken off
// first. Scale is not undone: with a uniform scale of 2, going forward and back multiplies the
// vector by 4.
Vec3f* inverseTransform (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept
{
    const Vec3f d { v.x - m.m[12], v.y - m.m[13], v.z - m.m[14] };
    return inverseTransformNormal (out, d, m);
}

Vec3f* inverseTransformNormal (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept
{
    const auto* e = m.m;
    // Each component is v dotted with one matrix column, which is multiplication by the transpose.
    const Vec3f r { v.x * e[0] + v.y * e[1] + v.z * e[2],
                    v.x * e[4] + v.y * e[5] + v.z * e[6],
                    v.x * e[8] + v.y * e[9] + v.z * e[10] };
    *out = r;
    return out;
}

Vec4f* transform (Vec4f* out, const Vec4f& v, const Mat4f& m) noexcept
{
    const auto* e = m.m;
    const Vec4f r { e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12] * v.w,
                    e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13] * v.w,
                    e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14] * v.w,
                    e[3] * v.x + e[7] * v.y + e[11] * v.z + e[15] * v.w };
    *out = r;
    return out;
}

// Output and input may be the same array when the strides match, since each record is read before
// it is written. Other overlaps can overwrite records still to be read. A count of zero or less
// writes nothing.
Vec4f* transformArray (Vec4f* out, int outStride, const Vec4f* in, int inStride, const Mat4f& m, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        transform (out + (std::ptrdiff_t) i * outStride, in[(std::ptrdiff_t) i * inStride], m);
    return out;
}

//==============================================================================
Quatf* identity (Quatf* out) noexcept { *out = { 0, 0, 0, 1 }; return out; }
// An exact test: a slightly rounded identity fails, and so does (0, 0, 0, -1), although it stands
// for the same rotation.
bool isIdentity (const Quatf& q) noexcept { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }
Quatf* assign (Quatf* out, const Quatf& q) noexcept { *out = q; return out; }
Quatf* add (Quatf* out, const Quatf& a, const Quatf& b) noexcept { *out = { a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w }; return out; }
Quatf* scale (Quatf* out, const Quatf& q, float k) noexcept { *out = { q.x * k, q.y * k, q.z * k, q.w * k }; return out; }
float dot (const Quatf& a, const Quatf& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
float lengthSquared (const Quatf& q) noexcept { return dot (q, q); }
float length (const Quatf& q) noexcept { return std::sqrt (lengthSquared (q)); }
Quatf* normalise (Quatf* out, const Quatf& q) noexcept { return scale (out, q, inverseLength (length (q))); }
// For a unit quaternion this is also the inverse rotation, without the square root that inverse
// needs.
Quatf* conjugate (Quatf* out, const Quatf& q) noexcept { *out = { -q.x, -q.y, -q.z, q.w }; return out; }

Quatf* inverse (Quatf* out, const Quatf& q) noexcept
{
    const float len = length (q);
    if (std::abs (len) <= tolerance)
    {
        *out = { 0, 0, 0, 0 };
        return out;
    }
    return scale (out, Quatf { -q.x, -q.y, -q.z, q.w }, 1.0f / len);
}

Quatf* multiply (Quatf* out, const Quatf& a, const Quatf& b) noexcept
{
    // Writes straight into out while a and b are still being read, so an output shared with an
    // input would spoil the later lines. Seen through rotate, the product turns by b first, then
    // by a.
    out->w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    out->x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    out->y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    out->z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    return out;
}

// A unit axis gives a unit quaternion. A quarter turn about Z gives roughly (0, 0, 0.707, 0.707).
Quatf* rotationAxis (Quatf* out, const Vec3f& axis, float angle) noexcept
{
    const float h = angle / 2.0f, s = std::sin (h);
    *out = { axis.x * s, axis.y * s, axis.z * s, std::cos (h) };
    return out;
}

Quatf* fromRotationMatrix (Quatf* out, const Mat3f* matrix) noexcept
{
    if (out == nullptr || matrix == nullptr)
        return nullptr;

    const float* m = matrix->m;
    // For a rotation matrix this is 4 w squared, so s below is 4 |w|. When it is small, dividing
    // by s would magnify rounding errors, and the branches below start from the largest diagonal
    // element instead. A half turn about X has diagonal (1, -1, -1): t is 0, the next branch gets
    // s = 4, and x becomes 1.
    const float t = m[0] + m[4] + m[8] + 1.0f;
    if (t > tolerance)
    {
        const auto s = (float) (2.0 * std::sqrt ((double) t));
        *out = { (m[5] - m[7]) / s, (m[6] - m[2]) / s, (m[1] - m[3]) / s, s / 4.0f };
    }
    else if (m[4] < m[0] && m[0] > m[8])
    {
        const auto s = (float) (2.0 * std::sqrt ((double) (m[0] + 1.0f - m[4] - m[8])));
        *out = { s / 4.0f, (m[1] + m[3]) / s, (m[2] + m[6]) / s, (m[5] - m[7]) / s };
    }
    else if (m[4] > m[8])
    {
        const auto s = (float) (2.0 * std::sqrt ((double) (m[4] + 1.0f - m[0] - m[8])));
        *out = { (m[1] + m[3]) / s, s / 4.0f, (m[5] + m[7]) / s, (m[6] - m[2]) / s };
    }
    else
    {
        const auto s = (float) (2.0 * std::sqrt ((double) (m[8] + 1.0f - m[0] - m[4])));
        *out = { (m[2] + m[6]) / s, (m[5] + m[7]) / s, s / 4.0f, (m[1] - m[3]) / s };
    }
    return out;
}

// Expands the product of the three single-axis quaternions in the order Z (c), Y (a), X (b), so
// rotate applies the X turn first, then Y, then Z. Swapping the order changes the result as soon
// as two angles are non-zero.
Quatf* fromAnglesDegrees (Quatf* out, float a, float b, float c) noexcept
{
    const float ha = toRadians (a) / 2.0f, hb = toRadians (b) / 2.0f, hc = toRadians (c) / 2.0f;
    const float sa = std::sin (ha), ca = std::cos (ha), sb = std::sin (hb), cb = std::cos (hb);
    const float sc = std::sin (hc), cc = std::cos (hc);
    const Quatf q { cc * ca * sb - sc * sa * cb,
                    sb * ca * sc + sa * cb * cc,
                    ca * cb * sc - sa * sb * cc,
                    sc * sa * sb + cc * ca * cb };
    return normalise (out, q);
}

// Expands q v q* into two cross products: v + 2w (axis x v) + 2 axis x (axis x v), which holds for
// a unit q. For a quarter turn about Z and v = (1, 0, 0), u is (0, 0.707, 0) and t is (-0.5, 0,
// 0), giving (0, 1, 0).
Vec3f* rotate (Vec3f* out, const Quatf& q, const Vec3f& v) noexcept
{
    const Vec3f axis { q.x, q.y, q.z };
    Vec3f u, t;
    cross (&u, axis, v);
    cross (&t, axis, u);
    *out = { v.x + u.x * (2.0f * q.w) + t.x * 2.0f, v.y + u.y * (2.0f * q.w) + t.y * 2.0f,
             v.z + u.z * (2.0f * q.w) + t.z * 2.0f };
    return out;
}

Quatf* slerp (Quatf* out, const Quatf& a, const Quatf& b, float t) noexcept
{
    // Identical inputs return a exactly as it is, without normalising.
    if (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w)
        return assign (out, a);

    // Rounding can push the dot product of unit quaternions just past 1, where acos and the square
    // root below would give NaN.
    const double d = std::clamp ((double) dot (a, b), -1.0, 1.0);
    const double theta = std::acos (d), s = std::sqrt (1.0 - d * d);
    if (s < slerpSineLimit)
    {
        const Quatf blend { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t };
        return normalise (out, blend);
    }

    // The weights suit unit inputs and run from (1, 0) at t = 0 to (0, 1) at t = 1. With d = 0.5,
    // theta is 60 degrees and s is 0.866, so t = 0.5 gives both weights 0.5 / 0.866 = 0.577.
    const auto k2 = (float) (std::sin ((double) t * theta) / s);
    const auto k1 = (float) (std::sin ((1.0 - (double) t) * theta) / s);
    *out = { a.x * k1 + b.x * k2, a.y * k1 + b.y * k2, a.z * k1 + b.z * k2, a.w * k1 + b.w * k2 };
    return out;
}

// Expects a unit quaternion. Turns below about 1/32 radian (1.8 degrees) have a vector part
// shorter than 1/64 and come back as angle 0 about Z. The angle otherwise lies between 0 and 2 pi,
// and w is clamped to keep acos in its domain.
void toAxisAngle (const Quatf& q, Vec3f* axis, float* angle) noexcept
{
    const float s = length (Vec3f { q.x, q.y, q.z });
    if ((s > -tolerance && s < tolerance) || ((double) s > fullTurn - tolerance && (double) s < fullTurn + tolerance))
    {
        *axis = { 0, 0, 1 };
        *angle = 0.0f;
        return;
    }
    *angle = 2.0f * std::acos (std::clamp (q.w, -1.0f, 1.0f));
    normalise (axis, Vec3f { q.x / s, q.y / s, q.z / s });
}

Quatf* rotationBetween (Quatf* out, const Vec3f& from, const Vec3f& to, const Vec3f& fallbackAxis) noexcept
{
    Vec3f f, t;
    // Only directions count, so both are normalised. A zero vector stays zero, makes d and the
    // cross product 0, and so ends as the identity.
    normalise (&f, from);
    normalise (&t, to);
    const float d = dot (f, t);
    if (d >= 1.0f)
        return identity (out);

    if ((double) d < oppositeLimit)
    {
        // Every axis perpendicular to from gives a valid half turn, so the caller may choose one.
        // It is used at its given length, so it should be a unit vector perpendicular to from; it
        // is replaced only when its squared length is below 1/64, that is, a length below 1/8.
        Vec3f axis = fallbackAxis;
        if (lengthSquared (fallbackAxis) < tolerance)
        {
            // Crossing with X gives a perpendicular axis unless from lies along X, in which case Y
            // is used.
            cross (&axis, Vec3f { 1, 0, 0 }, from);
            if (lengthSquared (axis) < tolerance)
                cross (&axis, Vec3f { 0, 1, 0 }, from);
            normalise (&axis, axis);
        }
        const float s = std::sin (halfTurnHalfAngle);
        *out = { axis.x * s, axis.y * s, axis.z * s, std::cos (halfTurnHalfAngle) };
        return out;
    }

    // By the half-angle formulas s is twice the cosine of half the angle, so no trigonometric call
    // is needed. For perpendicular vectors d is 0, s is 1.414, and both the vector part's length
    // and w come to 0.707, a quarter turn. The final normalise removes rounding drift.
    const float s = std::sqrt ((1.0f + d) * 2.0f);
    Vec3f c;
    cross (&c, f, t);
    return normalise (out, Quatf { c.x / s, c.y / s, c.z / s, s / 2.0f });
}

//==============================================================================
Planef* fromPointNormal (Planef* out, const Vec3f& point, const Vec3f& normal) noexcept
{
    *out = { normal.x, normal.y, normal.z, -dot (normal, point) };
    return out;
}

// The normal follows the right-hand rule: the points run counter-clockwise when seen from the side
// it faces. (0, 0, 5), (1, 0, 5), (0, 1, 5) give (0, 0, 1, -5). Points on one line leave a zero
// normal and d = 0, which is no plane.
Planef* fromPoints (Planef* out, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3) noexcept
{
    Vec3f e1, e2, n;
    subtract (&e1, p2, p1);
    subtract (&e2, p3, p1);
    normalise (&n, *cross (&n, e1, e2));
    *out = { n.x, n.y, n.z, dot (Vec3f { -n.x, -n.y, -n.z }, p1) };
    return out;
}

float dot (const Planef& p, const Vec4f& v) noexcept { return p.a * v.x + p.b * v.y + p.c * v.z + p.d * v.w; }
// Gives the signed distance when the normal has unit length, positive on the side the normal
// faces.
float dotCoordinate (const Planef& p, const Vec3f& v) noexcept { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
float dotNormal (const Planef& p, const Vec3f& v) noexcept { return p.a * v.x + p.b * v.y + p.c * v.z; }

Planef* normalise (Planef* out, const Planef& p) noexcept
{
    // The factor comes from the normal alone but scales d too; otherwise the plane would move.
    const float k = inverseLength (length (Vec3f { p.a, p.b, p.c }));
    *out = { p.a * k, p.b * k, p.c * k, p.d * k };
    return out;
}

int classifyPoint (const Planef& p, const Vec3f& v) noexcept
{
    // Summed in double so that float rounding on large coordinates does not swamp the narrow band.
    // For the plane (0, 0, 1, -5), z = 5.0005 gives 0.0005 and counts as on the plane.
    const double s = (double) p.a * v.x + (double) p.b * v.y + (double) p.c * v.z + (double) p.d;
    if (s > planeThickness)
        return 0;
    if (s < -planeThickness)
        return 1;
    return 2;
}

//==============================================================================
Ray2f* set (Ray2f* out, const Vec2f& start, const Vec2f& direction) noexcept
{
    *out = { start.x, start.y, direction.x, direction.y };
    return out;
}

bool intersectSegment (const Ray2f& ray, const Vec2f& p1, const Vec2f& p2, Vec2f* hit) noexcept
{
    // Cross product of the ray and segment directions, zero when they are parallel. Its size also
    // grows with both lengths, so the cut-off depends on more than the angle.
    const float den = ray.dirX * (p2.y - p1.y) - ray.dirY * (p2.x - p1.x);
    if (den > -tolerance && den < tolerance)
        return false;

    // The fraction along the ray where the two lines cross. A ray from (0, 0) along (4, 0) against
    // the segment (2, -1) to (2, 1) has den = 8 and u = 4 / 8, so the hit is (2, 0).
    const float u = ((ray.startY - p1.y) * (p2.x - p1.x) - (ray.startX - p1.x) * (p2.y - p1.y)) / den;
    const Vec2f candidate { ray.startX + ray.dirX * u, ray.startY + ray.dirY * u };
    const Vec2f end { ray.startX + ray.dirX, ray.startY + ray.dirY };
    // The lines are unbounded, so the crossing must also fall within the extents of both the
    // segment and the ray. On failure hit is left unwritten.
    if (! within (candidate.x, p1.x, p2.x) || ! within (candidate.y, p1.y, p2.y)
        || ! within (candidate.x, ray.startX, end.x) || ! within (candidate.y, ray.startY, end.y))
        return false;

    *hit = candidate;
    return true;
}

bool intersectTriangle (const Ray2f& ray, const Vec2f& p1, const Vec2f& p2, const Vec2f& p3,
                        Vec2f* hit, Vec2f* normal) noexcept
{
    const Vec2f* edges[3][2] = { { &p1, &p2 }, { &p2, &p3 }, { &p3, &p1 } };
    // Starting at infinity lets the first hit win. The strict comparison below keeps the earlier
    // edge on a tie, such as a hit on a shared corner.
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (const auto& edge : edges)
    {
        Vec2f point;
        if (! intersectSegment (ray, *edge[0], *edge[1], &point))
            continue;
        const float distance = length (Vec2f { point.x - ray.startX, point.y - ray.startY });
        if (distance < best)
        {
            best = distance;
            found = true;
            *hit = point;
            if (normal != nullptr)
                segmentNormal (normal, *edge[0], *edge[1]);
        }
    }
    // When nothing is hit, neither hit nor normal has been written, so callers must check the
    // result first.
    return found;
}

Vec2f* segmentNormal (Vec2f* out, const Vec2f& start, const Vec2f& end) noexcept
{
    // Points to the left of the direction of travel with y upwards: from (0, 0) to (2, 0) it is
    // (0, 1). Triangles wound counter-clockwise therefore get normals facing inwards. Equal end
    // points give a zero vector.
    return normalise (out, Vec2f { -(end.y - start.y), end.x - start.x });
}

bool contains (const Box3f& box, const Vec3f& p) noexcept
{
    // The faces count as inside and no tolerance is applied. A box whose minimum exceeds its
    // maximum on some axis contains nothing.
    return p.x >= box.minimum.x && p.x <= box.maximum.x && p.y >= box.minimum.y && p.y <= box.maximum.y
           && p.z >= box.minimum.z && p.z <= box.maximum.z;
}

Box3f* assign (Box3f* out, const Box3f& box) noexcept
{
    assign (&out->minimum, box.minimum);
    assign (&out->maximum, box.maximum);
    return out;
}
} // namespace sxmath

#pragma once

/* A small 3-D math library of plain float records (column vectors, right-hand
   rotations, radians unless an operation says degrees).

   Operations that produce a record take the output first, write it and return
   it (or null where stated). Those marked "not in place" need an output apart
   from their inputs; all others may write over an input.

   Numbers count as equal when they differ by less than 1/64, in double
   precision; vectors, quaternions and matrices when every component does.
   Normalising a zero vector or quaternion leaves it unchanged. */

namespace sxmath
{
struct Vec2f { float x, y; };
struct Vec3f { float x, y, z; };
struct Vec4f { float x, y, z, w; };
/** Vector part first, scalar last; identity (0, 0, 0, 1). */
struct Quatf { float x, y, z, w; };
/** Points p with a p.x + b p.y + c p.z + d = 0; (a, b, c) is the normal. */
struct Planef { float a, b, c, d; };
/** The bounded segment from start to start + direction. */
struct Ray2f { float startX, startY, dirX, dirY; };
struct Box3f { Vec3f minimum, maximum; };
/** Column-major: element (row r, column c) at index 3c + r. */
struct Mat3f { float m[9]; };
/** Column-major: element (row r, column c) at index 4c + r; translation in 12, 13, 14. */
struct Mat4f { float m[16]; };

constexpr float tolerance = 1.0f / 64.0f;
/** The conversion constants the stored angles were made with (not full precision). */
constexpr float degreesToRadiansFactor = 0.017453f;
constexpr float radiansToDegreesFactor = 57.29578f;

//==============================================================================
inline float square (float x) noexcept { return x * x; }
inline float toRadians (float degrees) noexcept { return degrees * degreesToRadiansFactor; }
inline float toDegrees (float radians) noexcept { return radians * radiansToDegreesFactor; }
inline float minimum (float a, float b) noexcept { return a < b ? a : b; }
inline float maximum (float a, float b) noexcept { return a > b ? a : b; }
inline bool nearlyEqual (float a, float b) noexcept
{
    return (double) a + (double) tolerance > (double) b && (double) b > (double) a - (double) tolerance;
}

//==============================================================================
// Vectors
Vec2f* set (Vec2f* out, float x, float y) noexcept;
Vec3f* set (Vec3f* out, float x, float y, float z) noexcept;
Vec4f* set (Vec4f* out, float x, float y, float z, float w) noexcept;
Vec3f* assign (Vec3f* out, const Vec3f& v) noexcept;
Vec4f* assign (Vec4f* out, const Vec4f& v) noexcept;
Vec3f* setZero (Vec3f* out) noexcept;

Vec2f* add (Vec2f* out, const Vec2f& a, const Vec2f& b) noexcept;
Vec3f* add (Vec3f* out, const Vec3f& a, const Vec3f& b) noexcept;
Vec4f* add (Vec4f* out, const Vec4f& a, const Vec4f& b) noexcept;
/** a - b. */
Vec2f* subtract (Vec2f* out, const Vec2f& a, const Vec2f& b) noexcept;
Vec3f* subtract (Vec3f* out, const Vec3f& a, const Vec3f& b) noexcept;
Vec4f* subtract (Vec4f* out, const Vec4f& a, const Vec4f& b) noexcept;
Vec2f* scale (Vec2f* out, const Vec2f& v, float k) noexcept;
Vec3f* scale (Vec3f* out, const Vec3f& v, float k) noexcept;

float dot (const Vec2f& a, const Vec2f& b) noexcept;
float dot (const Vec3f& a, const Vec3f& b) noexcept;
float dot (const Vec4f& a, const Vec4f& b) noexcept;
Vec3f* cross (Vec3f* out, const Vec3f& a, const Vec3f& b) noexcept;

float lengthSquared (const Vec2f& v) noexcept;
float lengthSquared (const Vec3f& v) noexcept;
float lengthSquared (const Vec4f& v) noexcept;
float length (const Vec2f& v) noexcept;
float length (const Vec3f& v) noexcept;
float length (const Vec4f& v) noexcept;
Vec2f* normalise (Vec2f* out, const Vec2f& v) noexcept;
Vec3f* normalise (Vec3f* out, const Vec3f& v) noexcept;
Vec4f* normalise (Vec4f* out, const Vec4f& v) noexcept;
/** Normalised, then every component times newLength. */
Vec4f* scaleToLength (Vec4f* out, const Vec4f& v, float newLength) noexcept;

bool nearlyEqual (const Vec2f& a, const Vec2f& b) noexcept;
bool nearlyEqual (const Vec3f& a, const Vec3f& b) noexcept;
bool nearlyEqual (const Vec4f& a, const Vec4f& b) noexcept;

//==============================================================================
// Vectors through matrices
/** 2-D affine: the third column is the translation. */
Vec2f* transform (Vec2f* out, const Vec2f& v, const Mat3f& m) noexcept;
/** M (x, y, z, 1) without the division by w. */
Vec3f* transform (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept;
/** The upper-left 3 x 3 part times v. */
Vec3f* transformNormal (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept;
/** M (x, y, z, 1), then x, y and z divided by w. */
Vec3f* transformCoordinate (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept;
/** Through the transposed 3 x 3 part after removing the translation: exact for rigid transforms. */
Vec3f* inverseTransform (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept;
Vec3f* inverseTransformNormal (Vec3f* out, const Vec3f& v, const Mat4f& m) noexcept;
Vec4f* transform (Vec4f* out, const Vec4f& v, const Mat4f& m) noexcept;
/** Element i of the output at i * outStride receives M times element i * inStride (strides in records). */
Vec4f* transformArray (Vec4f* out, int outStride, const Vec4f* in, int inStride, const Mat4f& m, int count) noexcept;

//==============================================================================
// Quaternions
Quatf* identity (Quatf* out) noexcept;
bool isIdentity (const Quatf& q) noexcept;
Quatf* assign (Quatf* out, const Quatf& q) noexcept;
Quatf* add (Quatf* out, const Quatf& a, const Quatf& b) noexcept;
Quatf* scale (Quatf* out, const Quatf& q, float k) noexcept;
float dot (const Quatf& a, const Quatf& b) noexcept;
float lengthSquared (const Quatf& q) noexcept;
float length (const Quatf& q) noexcept;
Quatf* normalise (Quatf* out, const Quatf& q) noexcept;
Quatf* conjugate (Quatf* out, const Quatf& q) noexcept;
/** (0, 0, 0, 0) when the length is at most 1/64. */
Quatf* inverse (Quatf* out, const Quatf& q) noexcept;
/** The Hamilton product a b; not in place. */
Quatf* multiply (Quatf* out, const Quatf& a, const Quatf& b) noexcept;
/** The axis is used as given, not normalised. */
Quatf* rotationAxis (Quatf* out, const Vec3f& axis, float angle) noexcept;
/** Null when either pointer is null; the result is not normalised. */
Quatf* fromRotationMatrix (Quatf* out, const Mat3f* m) noexcept;
/** From angles in degrees: a alone turns about Y, b about X, c about Z. */
Quatf* fromAnglesDegrees (Quatf* out, float a, float b, float c) noexcept;
Vec3f* rotate (Vec3f* out, const Quatf& q, const Vec3f& v) noexcept;
/** Spherical interpolation without flipping to the shorter arc; where the
    angle's sine is tiny it falls back to a normalised linear blend. */
Quatf* slerp (Quatf* out, const Quatf& a, const Quatf& b, float t) noexcept;
void toAxisAngle (const Quatf& q, Vec3f* axis, float* angle) noexcept;
/** The rotation taking from onto to; opposite vectors turn by pi about the
    fallback axis, or an axis across from when the fallback is (near) zero. */
Quatf* rotationBetween (Quatf* out, const Vec3f& from, const Vec3f& to, const Vec3f& fallbackAxis) noexcept;

//==============================================================================
// Planes
Planef* fromPointNormal (Planef* out, const Vec3f& point, const Vec3f& normal) noexcept;
Planef* fromPoints (Planef* out, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3) noexcept;
float dot (const Planef& p, const Vec4f& v) noexcept;
float dotCoordinate (const Planef& p, const Vec3f& point) noexcept;
float dotNormal (const Planef& p, const Vec3f& normal) noexcept;
Planef* normalise (Planef* out, const Planef& p) noexcept;
/** 0 in front (beyond 0.001), 1 behind, 2 on the plane. */
int classifyPoint (const Planef& p, const Vec3f& point) noexcept;

//==============================================================================
// Rays and boxes
Ray2f* set (Ray2f* out, const Vec2f& start, const Vec2f& direction) noexcept;
/** True with the hit point when the ray meets the segment (within 1/64); parallel never hits. */
bool intersectSegment (const Ray2f& ray, const Vec2f& p1, const Vec2f& p2, Vec2f* hit) noexcept;
/** The nearest edge hit, with that edge's unit normal when asked. */
bool intersectTriangle (const Ray2f& ray, const Vec2f& p1, const Vec2f& p2, const Vec2f& p3,
                        Vec2f* hit, Vec2f* normal) noexcept;
/** (-e.y, e.x) normalised, e = end - start. */
Vec2f* segmentNormal (Vec2f* out, const Vec2f& start, const Vec2f& end) noexcept;

bool contains (const Box3f& box, const Vec3f& p) noexcept;
Box3f* assign (Box3f* out, const Box3f& box) noexcept;
} // namespace sxmath

/*
 * Builds and combines 3x3 and 4x4 float matrices and keeps OpenGL-style matrix stacks for each
 * thread. Elements are stored column by column, so a 4x4 element sits at row + 4 * column and a
 * translation in elements 12 to 14; products act on column vectors, the right-hand factor first.
 * Builders write through out and return it, which lets calls nest, and those that can fail return
 * null. The stack functions reach their state through ready(), which sets up the calling thread's
 * stacks on first use, and then change the top of the current stack.
 */
#include "drawing/math/SxMatrixMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace sxmath
{
namespace
{
constexpr Mat3f identity3 { { 1, 0, 0, 0, 1, 0, 0, 0, 1 } };
constexpr Mat4f identity4 { { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } };
constexpr Mat4f zero4 {};
} // namespace

//==============================================================================
Mat3f* identity (Mat3f* out) noexcept { *out = identity3; return out; }
Mat3f* assign (Mat3f* out, const Mat3f& m) noexcept { *out = m; return out; }
// The comparison is bitwise, so -0.0 in place of 0, or a tiny rounding residue, already makes the
// answer false; nearlyEqual is the tolerant test.
bool isIdentity (const Mat3f& m) noexcept { return std::memcmp (m.m, identity3.m, sizeof (m.m)) == 0; }

bool nearlyEqual (const Mat3f& a, const Mat3f& b) noexcept
{
    if (&a == &b)
        return true;
    for (int i = 0; i < 9; ++i)
        if (! nearlyEqual (a.m[i], b.m[i]))
            return false;
    return true;
}

// out must be a different matrix from m: element 3 is written from element 1 before element 3 has
// itself been read.
Mat3f* transpose (Mat3f* out, const Mat3f& m) noexcept
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->m[3 * c + r] = m.m[3 * r + c];
    return out;
}

float determinant (const Mat3f& a) noexcept
{
    const float* m = a.m;
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7]
           - (m[0] * m[5] * m[7] + m[2] * m[4] * m[6] + m[3] * m[1] * m[8]);
}

// The whole result is built before it is assigned, so out may be a. Multiplied by a it gives the
// determinant times the identity: diagonal 2, 4, 5 yields diagonal 20, 10, 8 with determinant 40.
Mat3f* adjugate (Mat3f* out, const Mat3f& a) noexcept
{
    const float* m = a.m;
    *out = { { m[4] * m[8] - m[7] * m[5], m[7] * m[2] - m[8] * m[1], m[5] * m[1] - m[4] * m[2],
               m[6] * m[5] - m[8] * m[3], m[0] * m[8] - m[6] * m[2], m[3] * m[2] - m[0] * m[5],
               m[7] * m[3] - m[4] * m[6], m[6] * m[1] - m[0] * m[7], m[4] * m[0] - m[3] * m[1] } };
    return out;
}

// The caller passes the determinant of m, which is used as given. Only an exact 0 is refused, and
// out is then left untouched.
Mat3f* inverse (Mat3f* out, float det, const Mat3f& m) noexcept
{
    if (det == 0.0f)
        return nullptr;
    Mat3f adj;
    adjugate (&adj, m);
    return scale (out, adj, 1.0f / det);
}

Mat3f* multiply (Mat3f* out, const Mat3f& a, const Mat3f& b) noexcept
{
    // Building into a local lets out be a or b.
    Mat3f r;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r.m[3 * c + row] = a.m[row] * b.m[3 * c] + a.m[3 + row] * b.m[3 * c + 1] + a.m[6 + row] * b.m[3 * c + 2];
    *out = r;
    return out;
}

Mat3f* scale (Mat3f* out, const Mat3f& m, float k) noexcept
{
    for (int i = 0; i < 9; ++i)
        out->m[i] = m.m[i] * k;
    return out;
}

// Angles are in radians. Each group of three numbers is a column: the second, (0, c, s), is where
// the y axis lands, so a positive angle turns y toward z.
Mat3f* rotationX (Mat3f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    *out = { { 1, 0, 0, 0, c, s, 0, -s, c } };
    return out;
}

Mat3f* rotationY (Mat3f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    *out = { { c, 0, -s, 0, 1, 0, s, 0, c } };
    return out;
}

Mat3f* rotationZ (Mat3f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    *out = { { c, s, 0, -s, c, 0, 0, 0, 1 } };
    return out;
}

// The transpose of rotationZ for the same angle, which for a rotation is also its inverse.
Mat3f* rotationZOpposite (Mat3f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    *out = { { c, -s, 0, s, c, 0, 0, 0, 1 } };
    return out;
}

// The axis must have unit length, since it is not normalised here; the Mat4f overload does that
// first. For axis (0, 0, 1) the terms reduce to rotationZ: k + c = 1 in the last element and s, -s
// beside the diagonal.
Mat3f* rotationAxis (Mat3f* out, const Vec3f& axis, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle), k = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    *out = { { x * x * k + c, y * x * k + s * z, z * x * k - s * y,
               y * x * k - s * z, y * y * k + c, z * y * k + s * x,
               z * x * k + s * y, z * y * k - s * x, z * z * k + c } };
    return out;
}

Mat3f* fromQuaternion (Mat3f* out, const Quatf* quaternion) noexcept
{
    if (out == nullptr || quaternion == nullptr)
        return nullptr;
    const auto [x, y, z, w] = *quaternion;
    *out = { { 1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y),
               2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
               2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y) } };
    return out;
}

void toAxisAngle (const Mat3f& m, Vec3f* axis, float* angle) noexcept
{
    Quatf q;
    fromRotationMatrix (&q, &m);
    toAxisAngle (q, axis, angle);
}

Mat3f* scaling2D (Mat3f* out, float sx, float sy) noexcept { *out = { { sx, 0, 0, 0, sy, 0, 0, 0, 1 } }; return out; }

Mat3f* translation2D (Mat3f* out, float tx, float ty) noexcept
{
    *out = identity3;
    // Elements 6 and 7 are the top two entries of the third column, which a 2D point reaches
    // through its implied third coordinate of 1.
    out->m[6] = tx;
    out->m[7] = ty;
    return out;
}

//==============================================================================
Mat4f* identity (Mat4f* out) noexcept { *out = identity4; return out; }
Mat4f* assign (Mat4f* out, const Mat4f& m) noexcept { *out = m; return out; }
bool isIdentity (const Mat4f& m) noexcept { return std::memcmp (m.m, identity4.m, sizeof (m.m)) == 0; }

bool nearlyEqual (const Mat4f& a, const Mat4f& b) noexcept
{
    for (int i = 0; i < 16; ++i)
        if (! nearlyEqual (a.m[i], b.m[i]))
            return false;
    return true;
}

Mat4f* transpose (Mat4f* out, const Mat4f& m) noexcept
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[4 * c + r] = m.m[4 * r + c];
    return out;
}

Mat4f* multiply (Mat4f* out, const Mat4f& a, const Mat4f& b) noexcept
{
    Mat4f r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r.m[4 * c + row] = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1]
                               + a.m[8 + row] * b.m[4 * c + 2] + a.m[12 + row] * b.m[4 * c + 3];
    *out = r;
    return out;
}

// Gauss-Jordan elimination in place with full pivoting: each pass takes the largest remaining
// element as pivot, so that small divisors do not magnify rounding. out is written only after the
// last pass, so it may be m, and it keeps its old value when a zero pivot returns null.
Mat4f* inverse (Mat4f* out, const Mat4f& m) noexcept
{
    // at (a, r, c) addresses row r, column c of the working copy.
    Mat4f a = m;
    auto at = [] (Mat4f& x, int r, int c) -> float& { return x.m[4 * c + r]; };
    int used[4] = {}, pivotRows[4] = {}, pivotColumns[4] = {};

    for (int pass = 0; pass < 4; ++pass)
    {
        double best = 0.0;
        int row = 0, column = 0;
        for (int j = 0; j < 4; ++j)
        {
            if (used[j] == 1)
                continue;
            // Starting best at 0 with >= means that an all-zero remainder still selects an
            // element, which the pivot test below then rejects.
            for (int k = 0; k < 4; ++k)
                if (used[k] == 0 && std::abs ((double) at (a, j, k)) >= best)
                {
                    best = std::abs ((double) at (a, j, k));
                    row = j;
                    column = k;
                }
        }

        // Marks both the column and the row of the same index as done, because the swap below
        // brings the pivot row to that index. A pivot at row 0, column 1 swaps rows 0 and 1 and
        // lands on the diagonal at 1.
        ++used[column];
        if (row != column)
            for (int c = 0; c < 4; ++c)
            {
                std::swap (at (a, row, c), at (a, column, c));
            }
        pivotRows[pass] = row;
        pivotColumns[pass] = column;

        if (at (a, column, column) == 0.0f)
            return nullptr;

        const float p = 1.0f / at (a, column, column);
        // The pivot becomes 1 before its row is scaled, which leaves its reciprocal there: a pivot
        // of 4 ends as 1 * 0.25 = 0.25.
        at (a, column, column) = 1.0f;
        for (int c = 0; c < 4; ++c)
            at (a, column, c) *= p;

        for (int r = 0; r < 4; ++r)
        {
            if (r == column)
                continue;
            // f must be saved before its element is cleared, as the loop below still needs the old
            // value.
            const float f = at (a, r, column);
            at (a, r, column) = 0.0f;
            for (int c = 0; c < 4; ++c)
                at (a, r, c) -= f * at (a, column, c);
        }
    }

    // Setting the pivot to 1 and the eliminated entries to 0 before each step
    // builds the inverse inside a itself, its columns in pivot order: undo the
    // row swaps as column swaps, last first.
    for (int pass = 3; pass >= 0; --pass)
        if (pivotRows[pass] != pivotColumns[pass])
            for (int r = 0; r < 4; ++r)
                std::swap (at (a, r, pivotRows[pass]), at (a, r, pivotColumns[pass]));

    *out = a;
    return out;
}

Mat4f* rotationX (Mat4f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    *out = identity4;
    out->m[5] = c; out->m[6] = s; out->m[9] = -s; out->m[10] = c;
    return out;
}

Mat4f* rotationY (Mat4f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    *out = identity4;
    out->m[0] = c; out->m[2] = -s; out->m[8] = s; out->m[10] = c;
    return out;
}

Mat4f* rotationZ (Mat4f* out, float angle) noexcept
{
    const float c = std::cos (angle), s = std::sin (angle);
    *out = identity4;
    out->m[0] = c; out->m[1] = s; out->m[4] = -s; out->m[5] = c;
    return out;
}

// The upper 3x3 block is the transpose of rotationZ (c) * rotationY (b) * rotationX (a), so it
// turns the opposite way to those builders: with b = c = 0, m[6] is -sin a where rotationX has
// +sin a.
Mat4f* rotationFromAngles (Mat4f* out, float a, float b, float c) noexcept
{
    const double ca = std::cos ((double) a), sa = std::sin ((double) a), cb = std::cos ((double) b);
    const double sb = std::sin ((double) b), cc = std::cos ((double) c), sc = std::sin ((double) c);
    float* m = out->m;
    m[0] = (float) (cb * cc);                m[4] = (float) (cb * sc);                m[8] = (float) -sb;
    m[1] = (float) (sb * sa * cc - sc * ca); m[5] = (float) (sb * sa * sc + cc * ca); m[9] = (float) (sa * cb);
    m[2] = (float) (sb * ca * cc + sc * sa); m[6] = (float) (sb * ca * sc - cc * sa); m[10] = (float) (ca * cb);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    return out;
}

// Accepts an axis that is not of unit length, because it is normalised before the 3x3 builder uses
// it.
Mat4f* rotationAxis (Mat4f* out, const Vec3f& axis, float angle) noexcept
{
    Vec3f n;
    normalise (&n, axis);
    Mat3f r;
    rotationAxis (&r, n, angle);
    return fromMat3AndTranslation (out, r, { 0, 0, 0 });
}

// The quaternion must have unit length. A quarter turn about z, with z = w = 0.7071, gives m[0] =
// 1 - 2 * 0.5 = 0 and m[1] = 2 * 0.5 = 1, so x lands on y as in rotationZ.
Mat4f* fromQuaternion (Mat4f* out, const Quatf& q) noexcept
{
    const auto [x, y, z, w] = q;
    *out = zero4;
    float* m = out->m;
    m[0] = 1 - 2 * (y * y + z * z); m[1] = 2 * (w * z + x * y);     m[2] = 2 * (x * z - w * y);
    m[4] = 2 * (x * y - w * z);     m[5] = 1 - 2 * (x * x + z * z); m[6] = 2 * (w * x + y * z);
    m[8] = 2 * (w * y + x * z);     m[9] = 2 * (y * z - w * x);     m[10] = 1 - 2 * (x * x + y * y);
    m[15] = 1.0f;
    return out;
}

// Columns start at 3 * c in the small matrix and 4 * c in the large one, so the block cannot be
// copied in one run. The bottom row becomes 0, 0, 0, 1.
Mat4f* fromMat3AndTranslation (Mat4f* out, const Mat3f& r, const Vec3f& t) noexcept
{
    float* m = out->m;
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            m[4 * c + row] = r.m[3 * c + row];
        m[4 * c + 3] = 0.0f;
    }
    m[12] = t.x; m[13] = t.y; m[14] = t.z; m[15] = 1.0f;
    return out;
}

Mat4f* scaling (Mat4f* out, float x, float y, float z) noexcept
{
    *out = zero4;
    out->m[0] = x; out->m[5] = y; out->m[10] = z; out->m[15] = 1.0f;
    return out;
}

Mat4f* translation (Mat4f* out, float x, float y, float z) noexcept
{
    *out = identity4;
    out->m[12] = x; out->m[13] = y; out->m[14] = z;
    return out;
}

// These three read the columns, that is, where the matrix sends the y, x and z axes; normalising
// removes any scale.
Vec3f* upVector (Vec3f* out, const Mat4f& m) noexcept { return normalise (out, Vec3f { m.m[4], m.m[5], m.m[6] }); }
Vec3f* rightVector (Vec3f* out, const Mat4f& m) noexcept { return normalise (out, Vec3f { m.m[0], m.m[1], m.m[2] }); }
Vec3f* forwardVector (Vec3f* out, const Mat4f& m) noexcept { return normalise (out, Vec3f { m.m[8], m.m[9], m.m[10] }); }

// Maps depth to -1..1 as OpenGL does. With zNear 1 and zFar 3, m[10] = -2 and m[14] = -3: z = -1
// gives (2 - 3) / 1 = -1 and z = -3 gives (6 - 3) / 3 = 1. Equal depths, a zero aspect or a zero
// sine return null before out is touched.
Mat4f* perspective (Mat4f* out, float fovYDegrees, float aspect, float zNear, float zFar) noexcept
{
    const float r = toRadians (fovYDegrees / 2.0f);
    const float dz = zFar - zNear;
    const double s = std::sin ((double) r);
    if (dz == 0.0f || s == 0.0 || aspect == 0.0f)
        return nullptr;
    const auto cotangent = (float) (std::cos ((double) r) / s);
    *out = zero4;
    out->m[0] = cotangent / aspect;
    out->m[5] = cotangent;
    out->m[10] = -(zFar + zNear) / dz;
    // Copies -z into w, so the later division by w shrinks distant points.
    out->m[11] = -1.0f;
    out->m[14] = -2.0f * zNear * zFar / dz;
    return out;
}

// Each pair of limits must differ, as their differences are divisors. With left 0 and right 200,
// m[0] = 0.01 and m[12] = -1, so x = 0 maps to -1 and x = 200 to 1.
Mat4f* orthographic (Mat4f* out, float left, float right, float bottom, float top, float zNear, float zFar) noexcept
{
    *out = zero4;
    float* m = out->m;
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (zFar - zNear);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(zFar + zNear) / (zFar - zNear);
    m[15] = 1.0f;
    return out;
}

// up need not be perpendicular to the view direction, but must not be parallel to it, or the cross
// product has no direction. u needs no normalising, since s and f are already perpendicular unit
// vectors.
Mat4f* lookAt (Mat4f* out, const Vec3f& eye, const Vec3f& centre, const Vec3f& up) noexcept
{
    Vec3f f, u0, s, u;
    normalise (&f, *subtract (&f, centre, eye));
    normalise (&u0, up);
    normalise (&s, *cross (&s, f, u0));
    cross (&u, s, f);

    Mat4f view = zero4;
    float* m = view.m;
    // The camera axes go into the rows, which turns world directions into camera ones; f is
    // negated so that the view looks down -z.
    m[0] = s.x;  m[4] = s.y;  m[8] = s.z;
    m[1] = u.x;  m[5] = u.y;  m[9] = u.z;
    m[2] = -f.x; m[6] = -f.y; m[10] = -f.z;
    m[15] = 1.0f;
    Mat4f shift;
    translation (&shift, -eye.x, -eye.y, -eye.z);
    // The shift is the right-hand factor, so the eye moves to the origin before the rotation
    // applies.
    return multiply (out, view, shift);
}

Mat3f* upperLeft3x3 (Mat3f* out, const Mat4f& m) noexcept
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out->m[3 * c + r] = m.m[4 * c + r];
    return out;
}

// Index / 2 picks the x, y or z row and the parity its side: 0 adds row 0 to row 3 for the left
// plane, 3 subtracts row 1 for the top one. Points inside give a value of 0 or more.
Planef* clippingPlane (Planef* out, const Mat4f& m, int index) noexcept
{
    if (index < 0 || index > 5)
        return nullptr;
    auto row = [&m] (int k) { return Vec4f { m.m[k], m.m[4 + k], m.m[8 + k], m.m[12 + k] }; };
    const auto last = row (3), other = row (index / 2);
    const float sign = index % 2 == 0 ? 1.0f : -1.0f;
    Planef p { last.x + sign * other.x, last.y + sign * other.y, last.z + sign * other.z, last.w + sign * other.w };
    // Dividing by the normal's length turns the plane equation's value into a true distance.
    const float len = length (Vec3f { p.a, p.b, p.c });
    *out = { p.a / len, p.b / len, p.c / len, p.d / len };
    return out;
}

void toAxisAngle (const Mat4f& m, Vec3f* axis, float* angle) noexcept
{
    Mat3f r;
    toAxisAngle (*upperLeft3x3 (&r, m), axis, angle);
}

// row and column must be 0 to 3; they are not checked here.
float getElement (const Mat4f& m, int row, int column) noexcept { return m.m[row + 4 * column]; }
void setElement (Mat4f& m, int row, int column, float value) noexcept { m.m[row + 4 * column] = value; }
void swapElements (Mat4f& m, int row1, int column1, int row2, int column2) noexcept
{
    std::swap (m.m[row1 + 4 * column1], m.m[row2 + 4 * column2]);
}

//==============================================================================
namespace
{
constexpr int initialCapacity = 30;
constexpr int capacityStep = 50;

// Elements below depth are live, the last of them being the top. storage holds capacity matrices,
// and depth stays below capacity between calls, so push has a free slot to write. top needs a
// depth of at least 1.
struct MatrixStack
{
    std::vector<Mat4f> storage;
    int capacity = 0;
    int depth = 0;

    Mat4f& top() noexcept { return storage[(size_t) depth - 1]; }

    void push (const Mat4f& m)
    {
        storage[(size_t) depth] = m;
        ++depth;
        // Growth comes after the write, to make room for the next push: the one that brings depth
        // to 30 raises capacity from 30 to 80.
        if (depth >= capacity)
        {
            capacity += capacityStep;
            storage.resize ((size_t) capacity);
        }
    }
};

struct ThreadStacks
{
    MatrixStack stacks[3];
    MatrixStack* current = nullptr;
    bool initialised = false;

    // First use gives each stack an identity base, so depth starts at 1. current points into this
    // object's own array, so the object must not be copied.
    MatrixStack& ready()
    {
        if (! initialised)
        {
            for (auto& s : stacks)
            {
                s.storage.assign ((size_t) initialCapacity, zero4);
                s.capacity = initialCapacity;
                s.depth = 0;
            }
            current = &stacks[0];
            initialised = true;
            for (auto& s : stacks)
                s.push (identity4);
        }
        return *current;
    }

    // Relies on the modes being three consecutive values from modelViewMode to textureMode, which
    // index stacks directly.
    MatrixStack* forMode (int mode) noexcept
    {
        if (mode < modelViewMode || mode > textureMode)
            return nullptr;
        return &stacks[mode - modelViewMode];
    }
};

// Stacks are per thread: two threads drawing never share a current matrix.
thread_local ThreadStacks threadStacks;

// The new matrix goes on the right, so the latest call acts on points first: after translateMatrix
// (10, 0, 0) and scaleMatrix (2, 2, 2), the point (1, 0, 0) goes to 2 and then 12. Passing top as
// both input and output relies on multiply's local result.
void multiplyTop (const Mat4f& m) noexcept
{
    auto& top = threadStacks.ready().top();
    multiply (&top, top, m);
}
} // namespace

void matrixMode (int mode) noexcept
{
    // Set-up has to come first, because it points current at the first stack and would otherwise
    // undo the choice made here. An unknown mode leaves the current stack as it is.
    threadStacks.ready();
    if (auto* s = threadStacks.forMode (mode))
        threadStacks.current = s;
}

void pushMatrix()
{
    auto& s = threadStacks.ready();
    const Mat4f top = s.top();
    s.push (top);
}

bool popMatrix() noexcept
{
    auto& s = threadStacks.ready();
    if (s.depth <= 1)
        return false; // the stack always keeps its base matrix
    // Only the count drops; the storage stays for later pushes.
    --s.depth;
    return true;
}

void loadIdentity() noexcept { threadStacks.ready().top() = identity4; }
void loadMatrix (const Mat4f& m) noexcept { threadStacks.ready().top() = m; }
void multMatrix (const Mat4f& m) noexcept { multiplyTop (m); }

void translateMatrix (float x, float y, float z) noexcept
{
    Mat4f t;
    multiplyTop (*translation (&t, x, y, z));
}

// Takes degrees, unlike the builders, which take radians.
void rotateMatrix (float angleDegrees, float x, float y, float z) noexcept
{
    Mat4f r;
    multiplyTop (*rotationAxis (&r, { x, y, z }, toRadians (angleDegrees)));
}

void scaleMatrix (float x, float y, float z) noexcept
{
    Mat4f s;
    multiplyTop (*scaling (&s, x, y, z));
}

bool getStackMatrix (int mode, Mat4f* out) noexcept
{
    // Without set-up the stack could be empty and top would index before its first element. The
    // current mode is not changed.
    threadStacks.ready();
    auto* s = threadStacks.forMode (mode);
    if (s == nullptr || out == nullptr)
        return false;
    *out = s->top();
    return true;
}

// Affects only the calling thread. Swapping with an empty vector gives the memory back, which
// clear would not. The next stack call sets everything up again, with identity bases and the first
// stack current.
void freeMatrixStacks() noexcept
{
    for (auto& s : threadStacks.stacks)
    {
        std::vector<Mat4f>().swap (s.storage);
        s.capacity = s.depth = 0;
    }
    threadStacks.current = nullptr;
    threadStacks.initialised = false;
}

// On a thread with no stacks yet this creates them, so it reports 1 rather than 0.
int getStackDepth() noexcept { return threadStacks.ready().depth; }
int getStackCapacity() noexcept { return threadStacks.ready().capacity; }
} // namespace sxmath

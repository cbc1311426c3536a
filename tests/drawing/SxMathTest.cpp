/*
 * Checks vector, quaternion, plane and matrix functions against hand-worked values and the camera
 * matrices against GLM. Many functions write through a pointer given first, and several return it,
 * or null when there is no result, so calls can be nested and failures seen. Four-by-four matrices
 * are flat arrays stored by columns, with the translation in elements 12 to 14. The matrix stacks
 * keep a current mode and one stack per mode, so the steps of their test depend on order.
 */
#include "drawing/math/SxMatrixMath.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

using namespace sxmath;

namespace
{
void expectMatrixNear (const Mat4f& ours, const glm::mat4& theirs, float tolerance)
{
    // value_ptr gives the GLM elements column by column, so comparing by flat index also checks
    // that both libraries store them in the same order.
    const float* expected = glm::value_ptr (theirs);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (ours.m[i], expected[i], tolerance) << "element " << i;
}

Mat4f randomMatrix (std::mt19937& random)
{
    std::uniform_real_distribution<float> value (-10, 10);
    Mat4f m;
    for (auto& e : m.m)
        e = value (random);
    return m;
}

Mat4f identityMatrix()
{
    Mat4f m;
    // identity returns the pointer it was given, and the matrix is copied out before m goes out of
    // scope.
    return *identity (&m);
}
} // namespace

TEST (SxVectorMath, ToleranceEquality)
{
    EXPECT_TRUE (nearlyEqual (1.0f, 1.015f));
    // 1.015625 is exactly 1 + 1/64, so a difference equal to the tolerance counts as unequal.
    EXPECT_FALSE (nearlyEqual (1.0f, 1.015625f));
    EXPECT_FALSE (nearlyEqual (1.0f, 1.0f - 1.0f / 64.0f));
    EXPECT_TRUE (nearlyEqual (Vec3f { 1, 2, 3 }, Vec3f { 1.01f, 2, 2.99f }));
}

TEST (SxVectorMath, ZeroVectorsAndQuaternionsNormaliseToThemselves)
{
    Vec3f v;
    // Dividing by a zero length would give NaN, so zero input has to come back as zero.
    normalise (&v, Vec3f { 0, 0, 0 });
    EXPECT_EQ (v.x, 0.0f);
    EXPECT_EQ (v.z, 0.0f);
    Quatf q;
    normalise (&q, Quatf { 0, 0, 0, 0 });
    EXPECT_EQ (q.w, 0.0f);
    normalise (&v, Vec3f { 3, 0, 4 });
    EXPECT_FLOAT_EQ (v.x, 0.6f);
}

TEST (SxVectorMath, QuaternionBasics)
{
    Quatf q;
    inverse (&q, Quatf { 0, 0, 0, 1 });
    EXPECT_TRUE (isIdentity (q));
    // The squared length is 0.0001, small enough to be treated as having no inverse; dividing by
    // it would give x = -100.
    inverse (&q, Quatf { 0.01f, 0, 0, 0 });
    EXPECT_EQ (q.x, 0.0f);
    EXPECT_EQ (q.w, 0.0f);

    Vec3f axis;
    // Starts at 1 so that the 0 below proves it was written. The identity has no axis of its own,
    // and z stands in for it.
    float angle = 1;
    toAxisAngle (Quatf { 0, 0, 0, 1 }, &axis, &angle);
    EXPECT_EQ (angle, 0.0f);
    EXPECT_EQ (axis.z, 1.0f);

    // A quarter turn about Z takes x to y.
    rotationAxis (&q, { 0, 0, 1 }, 1.5707963f);
    Vec3f v;
    rotate (&v, q, { 1, 0, 0 });
    EXPECT_TRUE (nearlyEqual (v, Vec3f { 0, 1, 0 }));

    // The angle helper: a alone turns about Y, b about X, c about Z.
    fromAnglesDegrees (&q, 90, 0, 0);
    // A quaternion holds the sine of half the angle, and the sine of 45 degrees is the square root
    // of one half.
    EXPECT_NEAR (q.y, std::sqrt (0.5f), 1e-4);
    fromAnglesDegrees (&q, 0, 90, 0);
    EXPECT_NEAR (q.x, std::sqrt (0.5f), 1e-4);
    fromAnglesDegrees (&q, 0, 0, 90);
    EXPECT_NEAR (q.z, std::sqrt (0.5f), 1e-4);
}

TEST (SxVectorMath, RotationBetweenVectors)
{
    Quatf q;
    // The second vector is twice the first, so the inputs need not have unit length.
    rotationBetween (&q, { 1, 2, 3 }, { 2, 4, 6 }, { 0, 0, 0 });
    EXPECT_TRUE (isIdentity (q));

    // Opposite vectors leave the axis open, and the last argument settles it. A half turn puts sin
    // 90 degrees = 1 on that axis, hence q.z.
    rotationBetween (&q, { 1, 0, 0 }, { -1, 0, 0 }, { 0, 0, 1 });
    Vec3f v;
    rotate (&v, q, { 1, 0, 0 });
    EXPECT_TRUE (nearlyEqual (v, Vec3f { -1, 0, 0 }));
    EXPECT_NEAR (q.z, 1.0f, 1e-5);

    // No fallback: cross ((1, 0, 0), from) vanishes, so the axis is cross ((0, 1, 0), from).
    rotationBetween (&q, { 1, 0, 0 }, { -1, 0, 0 }, { 0, 0, 0 });
    // cross ((0, 1, 0), (1, 0, 0)) is (0, 0, -1), so the half turn goes about negative z.
    EXPECT_NEAR (q.z, -1.0f, 1e-5);

    rotationBetween (&q, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 0 });
    rotate (&v, q, { 1, 0, 0 });
    EXPECT_TRUE (nearlyEqual (v, Vec3f { 0, 1, 0 }));
}

TEST (SxVectorMath, SlerpStaysFiniteForNearlyEqualQuaternions)
{
    Quatf a, b, out;
    rotationAxis (&a, { 0, 0, 1 }, 0.3f);
    // The usual slerp weights divide by the sine of the angle between the inputs, which is almost
    // zero here.
    rotationAxis (&b, { 0, 0, 1 }, 0.3f + 1e-7f);
    slerp (&out, a, b, 0.5f);
    EXPECT_TRUE (std::isfinite (out.w) && std::isfinite (out.z));
    EXPECT_NEAR (length (out), 1.0f, 1e-5);

    rotationAxis (&b, { 0, 0, 1 }, 1.3f);
    slerp (&out, a, b, 0.5f);
    Quatf expected;
    // Halfway from 0.3 to 1.3 about the same axis is 0.8.
    rotationAxis (&expected, { 0, 0, 1 }, 0.8f);
    EXPECT_NEAR (out.z, expected.z, 1e-5);
    EXPECT_NEAR (out.w, expected.w, 1e-5);
}

TEST (SxVectorMath, PlanesRaysAndBoxes)
{
    Planef p;
    fromPoints (&p, { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 1 }); // z = 1, normal +z
    EXPECT_NEAR (p.c, 1.0f, 1e-6);
    EXPECT_NEAR (p.d, -1.0f, 1e-6);
    // Code 0 is the side the normal points to, 1 the other side and 2 the plane itself. For these
    // two points z - 1 gives 1 and -1.
    EXPECT_EQ (classifyPoint (p, { 5, 5, 2 }), 0);
    EXPECT_EQ (classifyPoint (p, { 5, 5, 0 }), 1);
    EXPECT_EQ (classifyPoint (Planef { 0, 0, 1, 0 }, { 0, 0, 0.00099f }), 2); // within 0.001: on the plane
    EXPECT_EQ (classifyPoint (Planef { 0, 0, 1, 0 }, { 0, 0, 0.0011f }), 0);

    Ray2f ray;
    set (&ray, { 0, 0 }, { 10, 0 });
    Vec2f hit;
    EXPECT_TRUE (intersectSegment (ray, { 5, -1 }, { 5, 1 }, &hit));
    EXPECT_NEAR (hit.x, 5.0f, 1e-6);
    EXPECT_FALSE (intersectSegment (ray, { 2, 0 }, { 8, 0 }, &hit)); // parallel, even overlapping
    EXPECT_FALSE (intersectSegment (ray, { 15, -1 }, { 15, 1 }, &hit)); // beyond the ray's end

    Vec2f normal;
    // Coming from the left, the ray meets the side x = 3 first, and the normal points back toward
    // its start.
    EXPECT_TRUE (intersectTriangle (ray, { 3, -2 }, { 3, 2 }, { 7, 0 }, &hit, &normal));
    EXPECT_NEAR (hit.x, 3.0f, 1e-5);
    EXPECT_NEAR (normal.x, -1.0f, 1e-5);

    // Hits farther than any fixed limit are still found.
    set (&ray, { 0, 0 }, { 50000, 0 });
    // The normal output may be null. The tolerance is wider here because floats near 20000 are
    // about 0.002 apart.
    EXPECT_TRUE (intersectTriangle (ray, { 20000, -2 }, { 20000, 2 }, { 20001, 0 }, &hit, nullptr));
    EXPECT_NEAR (hit.x, 20000.0f, 1e-2);

    const Box3f box { { 0, 0, 0 }, { 1, 2, 3 } };
    EXPECT_TRUE (contains (box, { 1, 2, 3 }));
    EXPECT_FALSE (contains (box, { 1, 2, 3.01f }));
}

TEST (SxMatrixMath, InverseByGaussJordan)
{
    std::mt19937 random (35);
    for (int i = 0; i < 50; ++i)
    {
        const auto m = randomMatrix (random);
        Mat4f inv, product;
        ASSERT_NE (inverse (&inv, m), nullptr);
        multiply (&product, inv, m);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR (product.m[k], identityMatrix().m[k], 1e-3) << i << " " << k;
    }

    Mat4f singular = identityMatrix(), out = identityMatrix();
    // A marker that shows below whether the failed inverse wrote to its output.
    out.m[7] = 42.0f;
    singular.m[2] = singular.m[6] = singular.m[10] = singular.m[14] = 0.0f; // row 2 all zero
    EXPECT_EQ (inverse (&out, singular), nullptr);
    EXPECT_EQ (out.m[7], 42.0f); // untouched

    Mat4f inv;
    ASSERT_NE (inverse (&inv, identityMatrix()), nullptr);
    EXPECT_TRUE (isIdentity (inv));

    // The first diagonal element is zero, so elimination must swap rows to find a pivot. The
    // inverse of a permutation is its transpose, and with pivots of 1 no rounding enters, so the
    // comparison can be exact.
    const Mat4f permutation { { 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1 } };
    Mat4f transposed;
    transpose (&transposed, permutation);
    ASSERT_NE (inverse (&inv, permutation), nullptr);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (inv.m[k], transposed.m[k]);
}

TEST (SxMatrixMath, ThreeByThreeInverseTakesTheCallersDeterminant)
{
    const Mat3f m { { 2, 0, 0, 0, 4, 0, 1, 0, 1 } };
    Mat3f inv, product;
    // m has determinant 8, yet the 0 passed in is believed and the inverse refused. Callers must
    // pass the determinant of the same matrix.
    EXPECT_EQ (inverse (&inv, 0.0f, m), nullptr);
    ASSERT_NE (inverse (&inv, determinant (m), m), nullptr);
    multiply (&product, inv, m);
    Mat3f id;
    EXPECT_TRUE (nearlyEqual (product, *identity (&id)));
}

TEST (SxMatrixMath, IdentityTestIsBitwise)
{
    auto m = identityMatrix();
    // Negative zero equals zero as a number but has a different sign bit.
    m.m[1] = -0.0f;
    EXPECT_FALSE (isIdentity (m));
    EXPECT_TRUE (nearlyEqual (m, identityMatrix()));
}

TEST (SxMatrixMath, CameraMatricesMatchGlm)
{
    Mat4f ours;
    orthographic (&ours, -3, 5, -2, 7, 0.5f, 100);
    expectMatrixNear (ours, glm::ortho (-3.0f, 5.0f, -2.0f, 7.0f, 0.5f, 100.0f), 1e-6f);

    lookAt (&ours, { 1, 2, 3 }, { -4, 0.5f, 2 }, { 0, 1, 0.2f });
    expectMatrixNear (ours, glm::lookAt (glm::vec3 (1, 2, 3), glm::vec3 (-4, 0.5f, 2), glm::vec3 (0, 1, 0.2f)), 1e-5f);

    // The axis has length 3, so matching GLM requires normalising it first.
    rotationAxis (&ours, { 1, 2, -2 }, 0.7f);
    expectMatrixNear (ours, glm::rotate (glm::mat4 (1.0f), 0.7f, glm::vec3 (1, 2, -2)), 1e-6f);

    // Degrees become radians with 0.017453, not full precision.
    ASSERT_NE (perspective (&ours, 60, 1.5f, 0.1f, 100), nullptr);
    expectMatrixNear (ours, glm::perspective (glm::radians (60.0f), 1.5f, 0.1f, 100.0f), 1e-4f);
    // Equal near and far distances, a zero angle and a zero aspect would lead to a division by
    // zero; these are refused with null.
    EXPECT_EQ (perspective (&ours, 60, 1.5f, 5, 5), nullptr);
    EXPECT_EQ (perspective (&ours, 0, 1.5f, 0.1f, 100), nullptr);
    EXPECT_EQ (perspective (&ours, 60, 0, 0.1f, 100), nullptr);
}

TEST (SxMatrixMath, QuaternionRoundTripsThroughTheFourByFourForm)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> component (-1, 1);
    for (int i = 0; i < 100; ++i)
    {
        Quatf q { component (random), component (random), component (random), component (random) };
        normalise (&q, q);
        if (q.w < 0)
            scale (&q, q, -1.0f);
        Mat4f m;
        Mat3f r;
        Quatf back;
        fromQuaternion (&m, q);
        // The nested call fills r, which is used again below for the comparison with the direct
        // form.
        fromRotationMatrix (&back, upperLeft3x3 (&r, m));
        if (dot (back, q) < 0.0f) // q and -q are the same rotation
            scale (&back, back, -1.0f);
        EXPECT_NEAR (back.x, q.x, 1e-4) << i;
        EXPECT_NEAR (back.y, q.y, 1e-4) << i;
        EXPECT_NEAR (back.z, q.z, 1e-4) << i;
        EXPECT_NEAR (back.w, q.w, 1e-4) << i;

        // The 3 x 3 form is the transpose of the 4 x 4 one.
        Mat3f direct, transposed;
        fromQuaternion (&direct, &q);
        EXPECT_TRUE (nearlyEqual (direct, *transpose (&transposed, r)));
    }
    Mat3f m3;
    EXPECT_EQ (fromQuaternion (&m3, nullptr), nullptr);
}

TEST (SxMatrixMath, RotationFromAnglesKeepsTheTranslation)
{
    Mat4f m = identityMatrix();
    // The angles must replace the rotation part without touching these elements.
    m.m[12] = 1;
    m.m[13] = 2;
    m.m[14] = 3;
    rotationFromAngles (&m, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ (m.m[12], 1.0f);
    EXPECT_EQ (m.m[14], 3.0f);
}

TEST (SxMatrixMath, ClippingPlanes)
{
    Mat4f m;
    orthographic (&m, -1, 1, -1, 1, -1, 1); // the clip box is the unit cube
    Planef p;
    ASSERT_NE (clippingPlane (&p, m, 0), nullptr); // left: x + 1 >= 0
    // x + 1 is 0 on the left face and 2 on the right one, so the inside of the box is the positive
    // side.
    EXPECT_NEAR (p.a, 1.0f, 1e-6);
    EXPECT_NEAR (p.d, 1.0f, 1e-6);
    EXPECT_EQ (clippingPlane (&p, m, 6), nullptr);
    EXPECT_EQ (clippingPlane (&p, m, -1), nullptr);
}

TEST (SxMatrixStack, GrowsKeepsOrderAndRefusesThePopOfItsBase)
{
    // Run on a fresh thread: the stacks belong to the thread that uses them.
    std::thread ([]
    {
        matrixMode (modelViewMode);
        EXPECT_EQ (getStackCapacity(), 30);
        for (int i = 1; i < 30; ++i)
        {
            // A push copies the top matrix, so the translations add up. Twenty-nine pushes on top
            // of the base make depth 30.
            pushMatrix();
            translateMatrix (1, 0, 0); // the matrix at depth i + 1 moves x by i
        }
        EXPECT_EQ (getStackDepth(), 30);
        // Thirty entries would just fit the old capacity, yet it has already grown by 50, so room
        // is made before the stack overflows.
        EXPECT_EQ (getStackCapacity(), 80);
        // Unwinding checks that matrices stored before the growth kept their values and places.
        for (int i = 29; i >= 1; --i)
        {
            Mat4f top;
            getStackMatrix (modelViewMode, &top);
            EXPECT_EQ (top.m[12], (float) i);
            EXPECT_TRUE (popMatrix());
        }
        EXPECT_EQ (getStackDepth(), 1);
        Mat4f base;
        getStackMatrix (modelViewMode, &base);
        EXPECT_TRUE (isIdentity (base));
        EXPECT_FALSE (popMatrix());
        EXPECT_EQ (getStackDepth(), 1);

        // Modes keep their own stacks; unknown codes change nothing.
        matrixMode (projectionMode);
        scaleMatrix (2, 2, 2);
        // The unknown code leaves the projection stack current, which the rotateMatrix call below
        // relies on.
        matrixMode (0x1234);
        Mat4f out = identityMatrix();
        out.m[0] = 7;
        EXPECT_FALSE (getStackMatrix (0x1234, &out));
        EXPECT_EQ (out.m[0], 7.0f);
        getStackMatrix (projectionMode, &out);
        EXPECT_EQ (out.m[0], 2.0f);
        getStackMatrix (textureMode, &out);
        EXPECT_TRUE (isIdentity (out));

        // The axis (0, 0, 5) is normalised, and the turn is multiplied onto the scale by 2, so
        // element 1 becomes 2 x sin 90 degrees = 2.
        rotateMatrix (90, 0, 0, 5);
        getStackMatrix (projectionMode, &out);
        EXPECT_NEAR (out.m[1], 2.0f, 1e-4);

        freeMatrixStacks();
        EXPECT_EQ (getStackDepth(), 1); // made again on the next use
        // The scale and turn applied earlier must be gone once the stacks have been freed.
        getStackMatrix (projectionMode, &out);
        EXPECT_TRUE (isIdentity (out));
    }).join();
}

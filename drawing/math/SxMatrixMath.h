#pragma once

#include "drawing/math/SxVectorMath.h"

/* Matrix operations on the column-major Mat3f and Mat4f of SxVectorMath.h,
   the usual camera matrices, and a three-mode matrix stack in the manner of
   the fixed-function OpenGL one. Output first, returned, or null where stated. */

namespace sxmath
{
//==============================================================================
// Mat3f
Mat3f* identity (Mat3f* out) noexcept;
Mat3f* assign (Mat3f* out, const Mat3f& m) noexcept;
/** Bitwise equal to the identity (-0 is not 0). */
bool isIdentity (const Mat3f& m) noexcept;
bool nearlyEqual (const Mat3f& a, const Mat3f& b) noexcept;
/** Not in place. */
Mat3f* transpose (Mat3f* out, const Mat3f& m) noexcept;
float determinant (const Mat3f& m) noexcept;
/** The transposed cofactor matrix; not in place. */
Mat3f* adjugate (Mat3f* out, const Mat3f& m) noexcept;
/** The adjugate over the determinant the caller passes; null when that is exactly 0. */
Mat3f* inverse (Mat3f* out, float det, const Mat3f& m) noexcept;
Mat3f* multiply (Mat3f* out, const Mat3f& a, const Mat3f& b) noexcept;
Mat3f* scale (Mat3f* out, const Mat3f& m, float k) noexcept;
Mat3f* rotationX (Mat3f* out, float angle) noexcept;
Mat3f* rotationY (Mat3f* out, float angle) noexcept;
Mat3f* rotationZ (Mat3f* out, float angle) noexcept;
/** About Z the other way round. */
Mat3f* rotationZOpposite (Mat3f* out, float angle) noexcept;
/** The axis is used as given. */
Mat3f* rotationAxis (Mat3f* out, const Vec3f& axis, float angle) noexcept;
/** The transpose of the Mat4f form; null when either pointer is null. */
Mat3f* fromQuaternion (Mat3f* out, const Quatf* q) noexcept;
void toAxisAngle (const Mat3f& m, Vec3f* axis, float* angle) noexcept;
Mat3f* scaling2D (Mat3f* out, float sx, float sy) noexcept;
Mat3f* translation2D (Mat3f* out, float tx, float ty) noexcept;

//==============================================================================
// Mat4f
Mat4f* identity (Mat4f* out) noexcept;
Mat4f* assign (Mat4f* out, const Mat4f& m) noexcept;
bool isIdentity (const Mat4f& m) noexcept;
bool nearlyEqual (const Mat4f& a, const Mat4f& b) noexcept;
Mat4f* transpose (Mat4f* out, const Mat4f& m) noexcept;
/** a b; in place allowed. */
Mat4f* multiply (Mat4f* out, const Mat4f& a, const Mat4f& b) noexcept;
/** Gauss-Jordan with full pivoting; null, the output untouched, when singular. */
Mat4f* inverse (Mat4f* out, const Mat4f& m) noexcept;
Mat4f* rotationX (Mat4f* out, float angle) noexcept;
Mat4f* rotationY (Mat4f* out, float angle) noexcept;
Mat4f* rotationZ (Mat4f* out, float angle) noexcept;
/** From three angles in radians; elements 12, 13 and 14 keep their values. */
Mat4f* rotationFromAngles (Mat4f* out, float a, float b, float c) noexcept;
/** The axis is normalised first. */
Mat4f* rotationAxis (Mat4f* out, const Vec3f& axis, float angle) noexcept;
Mat4f* fromQuaternion (Mat4f* out, const Quatf& q) noexcept;
Mat4f* fromMat3AndTranslation (Mat4f* out, const Mat3f& m, const Vec3f& t) noexcept;
Mat4f* scaling (Mat4f* out, float x, float y, float z) noexcept;
Mat4f* translation (Mat4f* out, float x, float y, float z) noexcept;
Vec3f* upVector (Vec3f* out, const Mat4f& m) noexcept;
Vec3f* rightVector (Vec3f* out, const Mat4f& m) noexcept;
Vec3f* forwardVector (Vec3f* out, const Mat4f& m) noexcept;
/** Null for equal near and far, a zero field of view or a zero aspect. */
Mat4f* perspective (Mat4f* out, float fovYDegrees, float aspect, float zNear, float zFar) noexcept;
Mat4f* orthographic (Mat4f* out, float left, float right, float bottom, float top, float zNear, float zFar) noexcept;
Mat4f* lookAt (Mat4f* out, const Vec3f& eye, const Vec3f& centre, const Vec3f& up) noexcept;
Mat3f* upperLeft3x3 (Mat3f* out, const Mat4f& m) noexcept;
/** Planes 0-5: left, right, bottom, top, near, far; null for any other index. */
Planef* clippingPlane (Planef* out, const Mat4f& m, int index) noexcept;
void toAxisAngle (const Mat4f& m, Vec3f* axis, float* angle) noexcept;
float getElement (const Mat4f& m, int row, int column) noexcept;
void setElement (Mat4f& m, int row, int column, float value) noexcept;
void swapElements (Mat4f& m, int row1, int column1, int row2, int column2) noexcept;

//==============================================================================
// Matrix stacks. Each thread has its own three stacks (model-view, projection,
// texture), made on first use with the identity on each.
enum MatrixMode { modelViewMode = 0x1700, projectionMode = 0x1701, textureMode = 0x1702 };

/** Selects a stack; any other code keeps the current one. */
void matrixMode (int mode) noexcept;
void pushMatrix();
/** Removes the top matrix; false, changing nothing, when it is the last one. */
bool popMatrix() noexcept;
void loadIdentity() noexcept;
void loadMatrix (const Mat4f& m) noexcept;
void multMatrix (const Mat4f& m) noexcept;
void translateMatrix (float x, float y, float z) noexcept;
void rotateMatrix (float angleDegrees, float x, float y, float z) noexcept;
void scaleMatrix (float x, float y, float z) noexcept;
/** The top of that mode's stack; any other code writes nothing and gives false. */
bool getStackMatrix (int mode, Mat4f* out) noexcept;
/** Releases this thread's stacks; the next use makes them again. */
void freeMatrixStacks() noexcept;
/** Depth and capacity of the current stack (for tests and diagnostics). */
int getStackDepth() noexcept;
int getStackCapacity() noexcept;
} // namespace sxmath

#pragma once

/** A float rectangle (left, top, right, bottom) naming the optional region of
    an image operation. Regions are inclusive: right and bottom are the last
    column and row included. The empty box, an all-zero rectangle (for
    isEmpty) and a null region pointer all mean "the whole image".
*/
struct SxRectF
{
    static constexpr float emptyBoxMin = 50000.0f; // far outside any image, so a union with it yields the other box

    /** The empty box, so that a rectangle that collects a union starts empty. */
    constexpr SxRectF() noexcept = default;
    constexpr SxRectF (float l, float t, float r, float b) noexcept : left (l), top (t), right (r), bottom (b) {}

    static constexpr SxRectF emptyBox() noexcept { return {}; }

    /** True for exactly the empty box, or when all four values are 0. */
    bool isEmpty() const noexcept;

    /** Grows to cover other; the empty box becomes a copy of other. */
    void unionWith (const SxRectF& other) noexcept;

    /** Grows to cover the point; the empty box becomes that single point. An
        all-zero rectangle is a real box here and grows like any other. */
    void extendToPoint (float x, float y) noexcept;
    template <class PointType>
    void extendToPoint (PointType p) noexcept { extendToPoint ((float) p.x, (float) p.y); }

    /** Clamps into bounds; an empty rectangle becomes bounds (and answers true). */
    bool clipTo (const SxRectF& bounds) noexcept;

    /** Becomes the largest rectangle of its own aspect ratio that fits the
        container's size, centred in a box of that size at the origin. */
    void fitCentred (const SxRectF& container) noexcept;

    /** The inclusive region covering a whole image: (0, 0, width - 1, height - 1). */
    static SxRectF wholeImage (int width, int height) noexcept;

    bool operator== (const SxRectF& other) const noexcept = default;

    float left = emptyBoxMin, top = emptyBoxMin, right = -emptyBoxMin, bottom = -emptyBoxMin;
};

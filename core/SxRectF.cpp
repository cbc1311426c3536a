/*
 * Grows, clips and fits inclusive float boxes. The growing methods take the empty box as having no
 * area yet and copy their first input over it, while isEmpty and clipTo also count an all-zero box
 * as empty. A box can therefore collect a union first and be clipped to an image afterwards.
 */
#include "core/SxRectF.h"

#include "core/SxNumeric.h"

#include <algorithm>

bool SxRectF::isEmpty() const noexcept
{
    return *this == emptyBox() || (left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f);
}

void SxRectF::unionWith (const SxRectF& other) noexcept
{
    if (*this == emptyBox())
    {
        *this = other;
        return;
    }

    left = std::min (other.left, left);
    right = std::max (other.right, right);
    top = std::min (other.top, top);
    bottom = std::max (other.bottom, bottom);
}

void SxRectF::extendToPoint (float x, float y) noexcept
{
    if (*this == emptyBox())
    {
        *this = { x, y, x, y };
        return;
    }

    left = std::min (x, left);
    right = std::max (x, right);
    top = std::min (y, top);
    bottom = std::max (y, bottom);
}

bool SxRectF::clipTo (const SxRectF& bounds) noexcept
{
    if (isEmpty())
    {
        *this = bounds;
        return true;
    }

    // The second clamp keeps a box that lies outside on the nearest edge: 150 to 200 against
    // bounds of 0 to 99 becomes 99 to 99.
    left = std::min (std::max (left, bounds.left), bounds.right);
    right = std::max (std::min (right, bounds.right), bounds.left);
    top = std::min (std::max (top, bounds.top), bounds.bottom);
    bottom = std::max (std::min (bottom, bounds.bottom), bounds.top);
    return false;
}

void SxRectF::fitCentred (const SxRectF& container) noexcept
{
    // 64-bit products: the sizes are whole pixels but may come from any float.
    const juce::int64 tw = sxTruncate (right - left), th = sxTruncate (bottom - top);
    const juce::int64 cw = sxTruncate (container.right - container.left), ch = sxTruncate (container.bottom - container.top);

    if (tw == 0 || th == 0)
        return;

    // Full width is tried first: 200 by 100 in 100 by 30 gives h = 50, too tall, so h = 30 and w =
    // 60.
    juce::int64 h = cw * th / tw, w = cw;
    if (h > ch)
    {
        h = ch;
        w = ch * tw / th;
    }

    const auto newLeft = (cw - w) / 2, newTop = (ch - h) / 2;
    left = (float) newLeft;
    top = (float) newTop;
    right = (float) (newLeft + w);
    bottom = (float) (newTop + h);
}

SxRectF SxRectF::wholeImage (int width, int height) noexcept
{
    return { 0.0f, 0.0f, (float) width - 1.0f, (float) height - 1.0f };
}

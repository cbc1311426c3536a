#include "imaging/SxPixelArea.h"

#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

SxPixelArea SxPixelArea::ofRegion (const SxRectF* region, int width, int height) noexcept
{
    if (width <= 0 || height <= 0)
        return {};
    if (region == nullptr || region->isEmpty())
        return whole (width, height);

    const auto& r = *region;
    if (r.left != r.left || r.top != r.top || r.right != r.right || r.bottom != r.bottom)
        return {}; // NaN edges name no pixels

    // A column x belongs to the region while (float) x <= right, so the last one is
    // floor (right); the first is the truncated left, as the operations have always done.
    SxPixelArea area;
    area.left = std::max (sxTruncate (region->left), 0);
    area.top = std::max (sxTruncate (region->top), 0);
    area.right = std::min (sxTruncate (std::floor ((double) region->right)), width - 1);
    area.bottom = std::min (sxTruncate (std::floor ((double) region->bottom)), height - 1);
    return area;
}

#include "imaging/SxHeightMap.h"

#include <algorithm>

std::pair<float, float> SxHeightMap::getHeightRange() const noexcept
{
    // The starting pair is what callers of an empty map have always been given.
    float lo = 65535.0f, hi = -65535.0f;
    for (int y = 0; y < height; ++y)
    {
        const float* row = getLine (y);
        for (int x = 0; x < width; ++x)
        {
            lo = std::min (lo, row[x]);
            hi = std::max (hi, row[x]);
        }
    }
    return { lo, hi };
}

#include "imaging/SxBandedCopies.h"

#include "imaging/SxParallel.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int minRowsPerBand = 64; // a band under 64 rows of a small image is not worth a thread
} // namespace

void clearInBands (SxImageRgbaBytes& image) noexcept
{
    if (image.pixels == nullptr)
        return;

    const auto rowBytes = (size_t) image.width * 4;
    sxParallelRows (image.height, minRowsPerBand, [&] (int firstRow, int endRow)
    {
        std::memset (image.getLine (firstRow), 0, rowBytes * (size_t) (endRow - firstRow));
    });
}

#include "imaging/SxBandedCopies.h"

#include "imaging/SxImageGeometry.h"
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

void copyInBands (SxImageRgbaBytes& target, const SxImageRgbaBytes& source) noexcept
{
    if (target.pixels == nullptr || source.pixels == nullptr || &target == &source)
        return;

    if (target.width != source.width || target.height != source.height)
    {
        copyFrom (target, source);
        return;
    }

    const auto rowBytes = (size_t) target.width * 4;
    sxParallelRows (target.height, minRowsPerBand, [&] (int firstRow, int endRow)
    {
        std::memcpy (target.getLine (firstRow), source.getLine (firstRow), rowBytes * (size_t) (endRow - firstRow));
    });
}

#include "core/imageformats/ReadLimits.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegScanLedger.h"

#include "core/ImageFileLoading.h"

#include <algorithm>

ReadLimits ReadLimits::forFile (FileKind kind) noexcept
{
    // The shared cap (a test's override included) is the largest picture of any read.
    const auto cap = imagemetadata::getDecodeBudgetBytes() / 4;
    // A thumbnail decoded small gets fewer passes from its size alone (see
    // JpegScanLedger); one decoded at full size needs all a photograph's.
    constexpr uint64_t passes = JpegScanLedger::maxPasses;
    // A smaller picture limit gets working bytes in proportion, as a progressive
    // file's coefficients are full-size however small it is decoded: two and a
    // half times its largest picture (160 MB) holds a 24-megapixel progressive
    // photograph's coefficients at full colour resolution (137 MB) beside its
    // picture at an eighth, and keeps a strip of thumbnails well inside the
    // memory a hostile file may cost.
    constexpr int64_t halfBudgetsPerThumbnail = 5;
    const auto smallDecode = std::min (cap * 4, thumbnailBytes * halfBudgetsPerThumbnail / 2);
    switch (kind)
    {
        case FileKind::photograph:
            return { cap, libraryAllowanceBytes, cap * 4, 0, 0, passes };
        case FileKind::project:
            // The photograph, read and then installed with the layers: nothing beside it.
            return { cap, libraryAllowanceBytes, cap * 4, 0, cap * 4, passes };
        case FileKind::thumbnail:
            return { std::min (cap, thumbnailPixelBudget), libraryAllowanceBytes, smallDecode, 0, 0, passes };
        case FileKind::style:
        case FileKind::palette:
        case FileKind::pointList:
        case FileKind::handOverSettings:
            break;
    }
    // Read for their settings: the smallest budget, a thumbnail's bytes and no list's images.
    return { std::min (cap, thumbnailPixelBudget), libraryAllowanceBytes, smallDecode, 0, thumbnailBytes, passes };
}

bool ReadLimits::allowsPicture (int64_t width, int64_t height) const noexcept
{
    return width > 0 && height > 0 && width <= longestSide && height <= longestSide && width * height <= maxPixels;
}

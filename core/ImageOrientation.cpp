#include "core/ImageOrientation.h"

namespace
{
/** Where upright pixel (x, y) of a w x h upright image is stored in the file's
    picture (sw x sh), for each EXIF orientation. */
struct SourceMap
{
    bool swapsAxes;
    bool mirrorX, mirrorY; // applied to the source coordinates after any swap
};

// Orientation n: how the stored picture must be read to be upright.
constexpr SourceMap maps[9] = {
    { false, false, false }, // 0: none
    { false, false, false }, // 1: upright
    { false, true,  false }, // 2: mirrored left to right
    { false, true,  true  }, // 3: half turn
    { false, false, true  }, // 4: mirrored top to bottom
    { true,  false, false }, // 5: transposed
    { true,  false, true  }, // 6: needs a quarter turn clockwise
    { true,  true,  true  }, // 7: transversed
    { true,  true,  false }, // 8: needs a quarter turn counter-clockwise
};
} // namespace

SxRef<SxImageRgbaBytes> turnUpright (SxRef<SxImageRgbaBytes> image, int orientation)
{
    if (! image || ! image->hasPixels() || orientation < 2 || orientation > 8)
        return image;

    const auto& map = maps[orientation];
    const int sw = image->width, sh = image->height;
    const int w = map.swapsAxes ? sh : sw, h = map.swapsAxes ? sw : sh;
    auto result = makeSxRef<SxImageRgbaBytes> (w, h);
    if (! result->hasPixels())
        return {};

    for (int y = 0; y < h; ++y)
    {
        auto* dest = result->getLineWords (y);
        if (! map.swapsAxes)
        {
            const auto* src = image->getLineWords (map.mirrorY ? sh - 1 - y : y);
            for (int x = 0; x < w; ++x)
                dest[x] = src[map.mirrorX ? sw - 1 - x : x];
        }
        else
        {
            // Upright row y is stored column y (or its mirror); walk it down the rows.
            const int column = map.mirrorX ? sw - 1 - y : y;
            for (int x = 0; x < w; ++x)
                dest[x] = image->getLineWords (map.mirrorY ? sh - 1 - x : x)[column];
        }
    }
    return result;
}

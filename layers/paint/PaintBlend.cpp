// The loops of the paint blend modes: each walks the box's rows and applies one
// kernel of PaintBlendKernels.h to the pixels the stroke image covers.
#include "layers/paint/PaintBlend.h"

#include "imaging/SxCompositing.h"
#include "imaging/SxParallel.h"
#include "imaging/SxPixelArea.h"
#include "imaging/SxToneBlend.h"
#include "layers/paint/PaintBlendKernels.h"

#include <mutex>

namespace paintblend
{
const Byte* softLightTable() noexcept
{
    static Byte table[256 * 256];
    static std::once_flag built;
    std::call_once (built, []
    {
        for (int b = 0; b < 256; ++b)
            for (int s = 0; s < 256; ++s)
                table[(b << 8) | s] = (Byte) softLight (b, s);
    });
    return table;
}
} // namespace paintblend

namespace
{
using paintblend::Byte;

bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

float usableOpacity (float opacity) noexcept
{
    return opacity == opacity ? std::clamp (opacity, 0.0f, 1.0f) : 0.0f;
}

/** Rows per band: a mouse move's box (at most 253 rows for a 250-pixel brush)
    splits into several bands on the pool's kept threads, which start in far less
    time than the box takes; bands never share a pixel, so the bytes are those of
    one thread. */
constexpr int minimumRowsPerBand = 32;

/** Applies kernel (d, s) to every pixel of the box whose stroke alpha is not 0. */
template <typename Kernel>
void forEachStrokePixel (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, const SxRectF* box, Kernel kernel)
{
    if (! sameSize (destination, strokes))
        return;
    const auto area = SxPixelArea::ofRegion (box, destination.width, destination.height);
    if (area.isEmpty())
        return;

    const auto rows = [&] (int first, int end)
    {
        for (int y = area.top + first; y < area.top + end; ++y)
        {
            auto* d = destination.getLine (y);
            const auto* s = strokes.getLine (y);
            for (int x = area.left; x <= area.right; ++x)
                if (s[4 * x] != 0)
                    kernel (d + 4 * x, s + 4 * x);
        }
    };

    sxParallelRows (area.getHeight(), minimumRowsPerBand, rows);
}
} // namespace

void blendColor (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box) noexcept
{
    initBlendTables();
    const auto* inverse = getBlendInverseTable();
    const auto* multiply = getBlendMultiplyTable();
    const float o = usableOpacity (opacity);
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s)
    {
        paintblend::colorPixel (d, s, o, inverse, multiply);
    });
}

void blendTint (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box) noexcept
{
    const float o = usableOpacity (opacity);
    const paintblend::SoftLightLookup sl;
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s) { paintblend::tintPixel (d, s, o, sl); });
}

void blendTone (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box) noexcept
{
    const float o = usableOpacity (opacity);
    const paintblend::SoftLightLookup sl;
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s) { paintblend::tonePixel (d, s, o, sl); });
}

void blendMultiply (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box) noexcept
{
    const float o = usableOpacity (opacity);
    const paintblend::SoftLightLookup sl;
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s) { paintblend::multiplyPixel (d, s, o, sl); });
}

void blendStrokes (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, int mode, float opacity,
                   const SxRectF* box) noexcept
{
    const float o = usableOpacity (opacity);
    switch (mode)
    {
        case (int) PaintBlendMode::color:     blendColor (destination, strokes, o, box); break;
        case (int) PaintBlendMode::tint:      blendTint (destination, strokes, o, box); break;
        case (int) PaintBlendMode::tone:      blendTone (destination, strokes, o, box); break;
        case (int) PaintBlendMode::softPaint: compositeOverWithOpacity (destination, strokes, o * 0.5f, box); break;
        case (int) PaintBlendMode::paint:     compositeOverWithOpacity (destination, strokes, o, box); break;
        case (int) PaintBlendMode::multiply:  blendMultiply (destination, strokes, o, box); break;
        default: break;
    }
}

void subtractAlpha (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float strength, const SxRectF* box) noexcept
{
    const float k = strength == strength ? strength : 0.0f;
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s) { paintblend::subtractAlphaPixel (d, s, k); });
}

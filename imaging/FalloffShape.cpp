#include "imaging/FalloffShape.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxParallel.h"
#include "imaging/SxRandom.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__x86_64__)
 #include <immintrin.h>
 #define SX_FALLOFF_VECTORS 1
 // AVX-512 brings fused multiply-adds, which would round a product and a sum once
 // instead of twice; the wide loops must round as the plain one does.
 #pragma GCC optimize ("fp-contract=off")
#endif

namespace
{
constexpr float ditherSpread = 3.0f;           // (r - 0.5) * 3: up to +-1.5
constexpr double outlineStepLength = 30.0;     // mask outline: about 30 pixels a step
constexpr double outlineStepMax = 0.5;
constexpr double rgbaOutlineStepLength = 5.0;
constexpr float boxStart = 50000.0f;
constexpr int maskRowsPerBand = 32;           // below this a thread costs more than it saves
} // namespace

void FalloffShape::updateTrig() noexcept
{
    cosAngle = std::cos (mOrientation);
    sinAngle = std::sin (mOrientation);
    cosNegAngle = std::cos (-mOrientation);
    sinNegAngle = std::sin (-mOrientation);
    invRadiusX = 1.0 / (double) radius.x;
    invRadiusY = 1.0 / (double) radius.y;
}

double FalloffShape::normalizedDistance (SxPoint p) const noexcept
{
    double dx = (double) (p.x - centre.x), dy = (double) (p.y - centre.y);
    if (mOrientation != 0.0)
    {
        const double rx = cosAngle * dx + sinAngle * dy;
        dy = cosAngle * dy - sinAngle * dx;
        dx = rx;
    }
    return std::sqrt (std::pow (dy / (double) radius.y, 2.0) + std::pow (dx / (double) radius.x, 2.0));
}

namespace
{
/** The falloff at normalised distance d from the centre, with the inner radius in
    (as the shape stores it, through float): inline, so a row loop can use it. */
inline float falloffOf (double d, double in, bool invert) noexcept
{
    auto t = (float) ((d - in) / (1.0 - in));
    t = std::min (1.0f, std::max (t, 0.0f)); // a NaN quotient gives 0
    if (! (t == t))
        t = 0.0f;
    float s = (3.0f - 2.0f * t) * t * t;
    return invert ? 1.0f - s : s;
}
} // namespace

namespace
{
/** One mask byte from the dither draw and the falloff. */
inline juce::uint8 ditheredByte (float dither, float falloff) noexcept
{
    return sxTruncateToByte ((dither - 0.5f) * ditherSpread + falloff * 255.0f);
}

/** The mask bytes of columns [0, count) of an upright row: the falloff of each
    column's distance and the dither, in the plain loop's steps. */
void uprightRowPlain (juce::uint8* line, const float* dither, const double* columnSquares, int count,
                      double rowSquare, double in, bool invert) noexcept
{
    for (int i = 0; i < count; ++i)
        line[i] = ditheredByte (dither[i], falloffOf (std::sqrt (rowSquare + columnSquares[i]), in, invert));
}

#if SX_FALLOFF_VECTORS
// The wide rows take the plain steps lane by lane: the double sum, root and
// quotient are exact IEEE operations, the clamps pick as std::max and std::min
// do (a NaN quotient ends at 1), and the byte clamp is sxTruncateToByte's
// (a NaN sum gives 0). They return how many columns they did; the plain loop
// does the rest.

/** Four quotients (d - in) / (1 - in); with no inner radius they are the distances
    themselves (d - 0 and d / 1 are d for every double, NaN included). */
template <bool hasInner>
__attribute__ ((target ("avx2"))) inline __m128 falloffQuotients (const double* columnSquares, __m256d rowSquare,
                                                                  __m256d in, __m256d span) noexcept
{
    const auto d = _mm256_sqrt_pd (_mm256_add_pd (rowSquare, _mm256_loadu_pd (columnSquares)));
    if constexpr (hasInner)
        return _mm256_cvtpd_ps (_mm256_div_pd (_mm256_sub_pd (d, in), span));
    else
        return _mm256_cvtpd_ps (d);
}

template <bool hasInner>
__attribute__ ((target ("avx2"))) int uprightRowAvx2 (juce::uint8* line, const float* dither, const double* columnSquares,
                                                      int count, double rowSquare, double in, bool invert) noexcept
{
    const auto row = _mm256_set1_pd (rowSquare), inner = _mm256_set1_pd (in), span = _mm256_set1_pd (1.0 - in);
    const auto zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f), two = _mm256_set1_ps (2.0f), three = _mm256_set1_ps (3.0f);
    const auto half = _mm256_set1_ps (0.5f), spread = _mm256_set1_ps (ditherSpread), full = _mm256_set1_ps (255.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        auto t = _mm256_set_m128 (falloffQuotients<hasInner> (columnSquares + i + 4, row, inner, span),
                                  falloffQuotients<hasInner> (columnSquares + i, row, inner, span));
        t = _mm256_blendv_ps (t, zero, _mm256_cmp_ps (t, zero, _CMP_LT_OQ));
        t = _mm256_blendv_ps (one, t, _mm256_cmp_ps (t, one, _CMP_LT_OQ));
        auto s = _mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (three, _mm256_mul_ps (two, t)), t), t);
        if (invert)
            s = _mm256_sub_ps (one, s);
        const auto v = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (_mm256_loadu_ps (dither + i), half), spread),
                                      _mm256_mul_ps (s, full));
        const auto bytes = _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, zero), full));
        const auto words = _mm_packus_epi32 (_mm256_castsi256_si128 (bytes), _mm256_extracti128_si256 (bytes, 1));
        _mm_storel_epi64 ((__m128i*) (line + i), _mm_packus_epi16 (words, words));
    }
    return i;
}

#define SX_FALLOFF_AVX512 __attribute__ ((target ("avx512f")))

template <bool hasInner>
SX_FALLOFF_AVX512 inline __m256 falloffQuotients (const double* columnSquares, __m512d rowSquare, __m512d in,
                                                  __m512d span) noexcept
{
    const auto d = _mm512_sqrt_pd (_mm512_add_pd (rowSquare, _mm512_loadu_pd (columnSquares)));
    if constexpr (hasInner)
        return _mm512_cvtpd_ps (_mm512_div_pd (_mm512_sub_pd (d, in), span));
    else
        return _mm512_cvtpd_ps (d);
}

template <bool hasInner, bool keepFalloff>
SX_FALLOFF_AVX512 int uprightRowAvx512 (juce::uint8* line, const float* dither, const double* columnSquares,
                                        int count, double rowSquare, double in, bool invert, float* falloff) noexcept
{
    const auto row = _mm512_set1_pd (rowSquare), inner = _mm512_set1_pd (in), span = _mm512_set1_pd (1.0 - in);
    const auto zero = _mm512_setzero_ps(), one = _mm512_set1_ps (1.0f), two = _mm512_set1_ps (2.0f), three = _mm512_set1_ps (3.0f);
    const auto half = _mm512_set1_ps (0.5f), spread = _mm512_set1_ps (ditherSpread), full = _mm512_set1_ps (255.0f);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const auto low = falloffQuotients<hasInner> (columnSquares + i, row, inner, span);
        const auto high = falloffQuotients<hasInner> (columnSquares + i + 8, row, inner, span);
        auto t = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (_mm512_castps256_ps512 (low)), _mm256_castps_pd (high), 1));
        t = _mm512_mask_blend_ps (_mm512_cmp_ps_mask (t, zero, _CMP_LT_OQ), t, zero);
        t = _mm512_mask_blend_ps (_mm512_cmp_ps_mask (t, one, _CMP_LT_OQ), one, t);
        auto s = _mm512_mul_ps (_mm512_mul_ps (_mm512_sub_ps (three, _mm512_mul_ps (two, t)), t), t);
        if (invert)
            s = _mm512_sub_ps (one, s);
        if constexpr (keepFalloff)
            _mm512_storeu_ps (falloff + i, s);
        const auto v = _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (_mm512_loadu_ps (dither + i), half), spread),
                                      _mm512_mul_ps (s, full));
        const auto bytes = _mm512_cvttps_epi32 (_mm512_min_ps (_mm512_max_ps (v, zero), full));
        _mm_storeu_si128 ((__m128i*) (line + i), _mm512_cvtepi32_epi8 (bytes));
    }
    return i;
}

/** Columns [first, count) of a row whose falloff mirrors: column i has that of
    column mirrorSum - i, already worked out. Returns where it stopped. */
SX_FALLOFF_AVX512 int mirroredRowAvx512 (juce::uint8* line, const float* dither, const float* falloff, int first,
                                         int count, int mirrorSum) noexcept
{
    const auto zero = _mm512_setzero_ps(), half = _mm512_set1_ps (0.5f);
    const auto spread = _mm512_set1_ps (ditherSpread), full = _mm512_set1_ps (255.0f);
    const auto reversed = _mm512_set_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    int i = first;
    for (; i + 16 <= count; i += 16)
    {
        const auto s = _mm512_permutexvar_ps (reversed, _mm512_loadu_ps (falloff + (mirrorSum - i - 15)));
        const auto v = _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (_mm512_loadu_ps (dither + i), half), spread),
                                      _mm512_mul_ps (s, full));
        const auto bytes = _mm512_cvttps_epi32 (_mm512_min_ps (_mm512_max_ps (v, zero), full));
        _mm_storeu_si128 ((__m128i*) (line + i), _mm512_cvtepi32_epi8 (bytes));
    }
    return i;
}
#endif

/** How a row's columns mirror about the shape's centre: column i >= firstMirrored
    has the very column term (so the very falloff) of column mirrorSum - i, which
    lies before firstMirrored. firstMirrored is the row's length when they don't. */
struct ColumnMirror
{
    int firstMirrored = std::numeric_limits<int>::max(), mirrorSum = 0;
};

ColumnMirror mirrorOf (const std::vector<double>& columnSquares, double centreX, int x0)
{
    const int count = (int) columnSquares.size();
    const ColumnMirror none { count, 0 };
    const double twice = 2.0 * centreX;
    if (! (std::abs (twice) < 1.0e9) || twice != std::floor (twice))
        return none;

    const int mirrorSum = (int) twice - 2 * x0;
    const int first = mirrorSum / 2 + 1;
    if (mirrorSum < count - 1 || first < 0 || first >= count)
        return none;

    for (int i = first; i < count; ++i)
        if (! (columnSquares[(size_t) (mirrorSum - i)] == columnSquares[(size_t) i]))
            return none;

    return { first, mirrorSum };
}

/** uprightRowPlain on the widest loops the processor runs. On AVX-512 a row
    that mirrors works out the falloff of its first part only (kept in falloff)
    and reads it back for the rest. */
void uprightRow (juce::uint8* line, const float* dither, const double* columnSquares, int count,
                 double rowSquare, double in, bool invert, const ColumnMirror& mirror, float* falloff) noexcept
{
    int done = 0;
#if SX_FALLOFF_VECTORS
    const auto width = sxVectorWidth();
    const bool hasInner = in != 0.0;
    if (width == SxVectorWidth::avx512 && mirror.firstMirrored < count)
    {
        const int first = mirror.firstMirrored;
        done = hasInner ? uprightRowAvx512<true, true> (line, dither, columnSquares, first, rowSquare, in, invert, falloff)
                        : uprightRowAvx512<false, true> (line, dither, columnSquares, first, rowSquare, in, invert, falloff);
        for (; done < first; ++done)
        {
            falloff[done] = falloffOf (std::sqrt (rowSquare + columnSquares[done]), in, invert);
            line[done] = ditheredByte (dither[done], falloff[done]);
        }

        done = mirroredRowAvx512 (line, dither, falloff, first, count, mirror.mirrorSum);
        for (; done < count; ++done)
            line[done] = ditheredByte (dither[done], falloff[mirror.mirrorSum - done]);
        return;
    }

    if (width == SxVectorWidth::avx512)
        done = hasInner ? uprightRowAvx512<true, false> (line, dither, columnSquares, count, rowSquare, in, invert, nullptr)
                        : uprightRowAvx512<false, false> (line, dither, columnSquares, count, rowSquare, in, invert, nullptr);
    else if (sxAvx2LoopsRun())
        done = hasInner ? uprightRowAvx2<true> (line, dither, columnSquares, count, rowSquare, in, invert)
                        : uprightRowAvx2<false> (line, dither, columnSquares, count, rowSquare, in, invert);
#endif
    uprightRowPlain (line + done, dither + done, columnSquares + done, count - done, rowSquare, in, invert);
}
} // namespace

float FalloffShape::falloffFromDistance (double d, bool invert) const noexcept
{
    return falloffOf (d, (double) (float) inner, invert);
}

float FalloffShape::falloffAt (float x, float y, bool invert) const noexcept
{
    return falloffFromDistance (normalizedDistance ({ x, y }), invert);
}

bool FalloffShape::isInside (SxPoint p) const noexcept
{
    auto t = (float) ((normalizedDistance (p) - inner) / (1.0 - inner));
    t = std::clamp (t, 0.0f, 1.0f);
    return 1.0f - t > 0.0f;
}

void FalloffShape::renderMask (SxImageAlphaByte& mask, bool invert, bool boxOnly)
{
    updateTrig();
    if (! mask.hasPixels())
        return;

    int x0 = 0, y0 = 0, x1 = mask.width - 1, y1 = mask.height - 1;
    if (boxOnly)
    {
        auto box = boundingBox();
        box.clipTo (SxRectF::wholeImage (mask.width, mask.height));
        x0 = sxTruncate (box.left);
        y0 = sxTruncate (box.top);
        x1 = std::min (sxTruncate (box.right), mask.width - 1);
        y1 = std::min (sxTruncate (box.bottom), mask.height - 1);
    }

    x0 = std::max (x0, 0);
    if (x1 < x0)
        return;

    const int firstY = std::max (y0, 0);
    if (y1 < firstY)
        return;

    // The dither is drawn from the calling thread's generator (renders run on
    // several threads), one value per pixel in pixel order. Taken as one run,
    // each band of rows reads its own part of it, so the bytes are those of a
    // single pass whatever the number of processors.
    const int rowLength = x1 - x0 + 1;
    const auto run = takeThreadRandomRun ((juce::int64) (y1 - firstY + 1) * rowLength);
    const bool upright = mOrientation == 0.0;

    // Upright shapes work out each column's squared term once; the sum and
    // root are those of normalizedDistance, so the bytes are the same.
    std::vector<double> columnSquares;
    if (upright)
    {
        columnSquares.resize ((size_t) rowLength);
        for (int x = x0; x <= x1; ++x)
        {
            const double columnTerm = (double) ((float) x - centre.x) / (double) radius.x;
            columnSquares[(size_t) (x - x0)] = columnTerm * columnTerm;
        }
    }
    const auto mirror = upright ? mirrorOf (columnSquares, (double) centre.x, x0) : ColumnMirror();

    sxParallelRows (y1 - firstY + 1, maskRowsPerBand, [&] (int firstRow, int endRow)
    {
        std::vector<float> dither ((size_t) rowLength), falloff ((size_t) rowLength);

        for (int r = firstRow; r < endRow; ++r)
        {
            const int y = firstY + r;
            auto* line = mask.getLine (y) + x0;
            run.read ((juce::int64) r * rowLength, dither.data(), rowLength);

            if (upright)
            {
                const double rowTerm = (double) ((float) y - centre.y) / (double) radius.y;
                uprightRow (line, dither.data(), columnSquares.data(), rowLength, rowTerm * rowTerm,
                            (double) (float) inner, invert, mirror, falloff.data());
                continue;
            }

            for (int i = 0; i < rowLength; ++i)
                falloff[(size_t) i] = falloffAt ((float) (x0 + i), (float) y, invert);

            for (int i = 0; i < rowLength; ++i)
                line[i] = ditheredByte (dither[(size_t) i], falloff[(size_t) i]);
        }
    });
}

void FalloffShape::renderColour (SxImageRgbaBytes& image, juce::uint32 colour, bool invert)
{
    updateTrig();
    const float alpha = sxAlpha (colour);
    for (int y = 0; y < image.height; ++y)
    {
        auto* line = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
        {
            const auto a = (juce::uint8) sxTruncate (alpha * falloffAt ((float) x, (float) y, invert));
            blendPixel (line + 4 * x, (colour & 0xffffff00u) | a);
        }
    }
}

SxRectF FalloffShape::boundingBox() const noexcept
{
    float minX = boxStart, minY = boxStart, maxX = 0.0f, maxY = 0.0f;
    const float corners[4][2] = { { -radius.x, -radius.y }, { radius.x, -radius.y }, { -radius.x, radius.y }, { radius.x, radius.y } };
    for (auto& c : corners)
    {
        double u = c[0], w = c[1];
        if (mOrientation != 0.0)
        {
            u = c[0] * cosNegAngle + c[1] * sinNegAngle;
            w = c[1] * cosNegAngle - c[0] * sinNegAngle;
        }
        const float x = (float) (centre.x + u), y = (float) (centre.y + w);
        if (x < minX) minX = (float) sxTruncate (x);
        if (y < minY) minY = (float) sxTruncate (y);
        if (x > maxX) maxX = (float) sxTruncate (x);
        if (y > maxY) maxY = (float) sxTruncate (y);
    }
    return { minX, minY, maxX - 1.0f, maxY - 1.0f };
}

SxPoint FalloffShape::toImage (SxPoint unit) const noexcept
{
    double x = (double) unit.x * radius.x, y = (double) unit.y * radius.y;
    if (mOrientation != 0.0)
    {
        const double rx = x * cosNegAngle + y * sinNegAngle;
        y = y * cosNegAngle - x * sinNegAngle;
        x = rx;
    }
    return { (float) (x + centre.x), (float) (y + centre.y) };
}

SxPoint FalloffShape::toUnit (SxPoint p) const noexcept
{
    double x = (double) (p.x - centre.x), y = (double) (p.y - centre.y);
    if (mOrientation != 0.0)
    {
        const double rx = y * sinAngle + x * cosAngle;
        y = y * cosAngle - x * sinAngle;
        x = rx;
    }
    return { (float) (x * invRadiusX), (float) (y * invRadiusY) };
}

SxPoint FalloffShape::edgeHandle (int i) const noexcept
{
    const SxPoint units[] = { { 0.0f, -1.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { -1.0f, 0.0f } };
    return i >= 0 && i < 4 ? toImage (units[i]) : SxPoint();
}

SxPoint FalloffShape::cornerPoint (int i) const noexcept
{
    const SxPoint units[] = { { -1.0f, -1.0f }, { 1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, 1.0f } };
    return i >= 0 && i < 4 ? toImage (units[i]) : SxPoint();
}

SxPoint FalloffShape::pointAtAngle (double t) const noexcept { return toImage ({ (float) std::cos (t), (float) std::sin (t) }); }

double FalloffShape::radiusAt (double t) const noexcept
{
    return std::sqrt (std::pow (radius.x * std::cos (t), 2.0) + std::pow (radius.y * std::sin (t), 2.0));
}

void FalloffShape::rescale (SxPoint newSize, SxPoint oldSize, int mode) noexcept
{
    Size::scaleToFit (centre, newSize, oldSize, mode);
    Size::scaleToFit (radius, newSize, oldSize, mode);
}

template <class DrawLine>
void FalloffShape::drawOutlineWith (double step, DrawLine&& drawLine)
{
    updateTrig();
    if (! (step > 0.0))
        return;
    const double fullTurn = juce::MathConstants<double>::twoPi;
    auto previous = pointAtAngle (fullTurn - step);
    for (double t = 0.0; t < fullTurn; t += step)
    {
        const auto next = pointAtAngle (t);
        drawLine (previous, next);
        previous = next;
    }
}

void FalloffShape::drawOutline (SxImageAlphaByte& mask, bool erase)
{
    const double step = std::min (outlineStepLength / std::sqrt (square (radius.x) + square (radius.y)), outlineStepMax);
    drawOutlineWith (step, [&] (SxPoint a, SxPoint b) { drawLine (mask, a, b, (juce::uint8) (erase ? 0 : 255)); });
}

void FalloffShape::drawOutlineRgba (SxImageRgbaBytes& image, bool dark)
{
    const double step = rgbaOutlineStepLength / std::sqrt (square (radius.x) + square (radius.y));
    drawOutlineWith (step, [&] (SxPoint a, SxPoint b) { drawLine (image, a, b, dark ? 0u : 0xffffffffu); });
}

void FalloffShape::drawHandles (SxImageRgbaBytes& image, bool dark, float handleRadius, float crossHalf, bool rings)
{
    updateTrig();
    const juce::uint32 colour = dark ? 0u : makeSxColour (255, 255, 0, 255);
    if (crossHalf > 0.0f)
    {
        drawLine (image, { centre.x, centre.y - crossHalf }, { centre.x, centre.y + crossHalf }, colour);
        drawLine (image, { centre.x - crossHalf, centre.y }, { centre.x + crossHalf, centre.y }, colour);
    }
    if (rings)
    {
        fillCircle (image, centre, handleRadius + 1.0f, dark ? 0u : makeSxColour (255, 0, 0, 0));
        fillCircle (image, centre, handleRadius, colour);
    }
    for (int i = 0; i < 4; ++i)
        fillCircle (image, edgeHandle (i), handleRadius, colour);
}

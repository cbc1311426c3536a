// Scaled draws, resizes and sub-pixel sampling of colour images. Every zoom,
// thumbnail and preview passes through drawScaled, so its float steps follow one
// recipe exactly; positions outside the source read 0 (nearest, box) or are
// clamped (the samplers).
#include "imaging/SxImageGeometry.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxParallel.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
// In drawScaled modes 1, 2 and 5 give the same bilinear result. samplePixel tells them apart: 2
// takes its cubicKernel path, and 3 and above take its cubicBlendWeight path.
constexpr int modeNearest = 0, modeBilinear = 1, modeBilinearToo = 2, modeBox = 3, modeAutomatic = 4, modeBilinearAlso = 5;
constexpr int modeZeroed = 50;  // resize only: the new size, every pixel 0
constexpr int rowsPerBand = 16; // below this a thread costs more than it saves

/** Half-open source span [start, end) of one destination column or row in the box
    average, and how many positions it counts (positions left of the source count
    but add nothing). */
struct BoxSpan
{
    int start = 0, end = 0;
    juce::int64 count = 0;
};

// Maps both edges of destination position i into the source and takes the whole positions they
// touch, without fractional weights, so neighbours may share one. With scale 2.5, both starts 0
// and limit 10, i = 0 covers 0 to 2.5 and gives [0, 3); i = 1 covers 2.5 to 5 and gives [2, 5).
// Position 2 counts in both.
BoxSpan boxSpan (int i, float destinationStart, float scale, float sourceStart, int sourceLimit) noexcept
{
    const float a = ((float) i - destinationStart) * scale + sourceStart;
    float b = ((float) (i + 1) - destinationStart) * scale + sourceStart;
    // At a tiny scale beside a large a, both ends can round to the same float. The span is then
    // made 1.0 wide, so that it still holds a position.
    if (! (b > a))
        b = a + 1.0f;

    // Positions run from (int) a while smaller than min (limit, b).
    const int first = sxTruncate (a);
    // Positions at or past the limit leave the count here, so a box hanging over the right or
    // bottom edge averages only what lies inside.
    const float stop = std::min ((float) sourceLimit, b);
    // The last whole position strictly below stop: 5.0 gives 4, and 5.2 gives 5.
    const int last = sxTruncate (std::ceil ((double) stop)) - 1;
    BoxSpan span;
    if (last < first)
        return span;
    // Counted before the clamps below. For a = -2 and b = 2 the count is 4 while [start, end) is
    // [0, 2), so two real values are divided by four.
    span.count = (juce::int64) last - first + 1;
    span.start = std::clamp (first, 0, sourceLimit);
    // Using start as the lower bound keeps end from falling below it. A span wholly left of the
    // source becomes [0, 0) with a count above 0, which averages to 0.
    span.end = std::clamp (last + 1, span.start, sourceLimit);
    return span;
}

#if defined(__x86_64__)
/** addRowSums with the byte rows widened eight at a time; returns how many values it did. */
__attribute__ ((target ("avx2"))) size_t addRowSumsAvx2 (juce::uint32* sums, const juce::uint8* const* rows, int rowCount, size_t count) noexcept
{
    size_t k = 0;
    for (; k + 8 <= count; k += 8)
    {
        // The running totals stay in a register across the rows, so a group of sums is loaded and
        // stored once per call however many rows are added.
        auto total = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (sums + k));
        for (int j = 0; j < rowCount; ++j)
            total = _mm256_add_epi32 (total, _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (rows[j] + k))));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (sums + k), total);
    }
    return k;
}
#endif

/** sums[k] += rows[0][k] + ... + rows[rowCount - 1][k]: the rows of a box in one pass
    over the sums, which are exact integers whatever the order. */
void addRowSums (juce::uint32* sums, const juce::uint8* const* rows, int rowCount, size_t count) noexcept
{
    size_t k = 0;
#if defined(__x86_64__)
    // The AVX2 function is compiled for that instruction set whatever the rest of the build
    // targets, so it may run only after this check. It leaves fewer than eight values, which fall
    // through to the scalar loop at the end.
    if (sxAvx2LoopsRun())
        k = addRowSumsAvx2 (sums, rows, rowCount, count);
#endif
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    for (; k + 16 <= count; k += 16)
    {
        auto* s = reinterpret_cast<__m128i*> (sums + k);
        __m128i total[4] = { _mm_loadu_si128 (s), _mm_loadu_si128 (s + 1), _mm_loadu_si128 (s + 2), _mm_loadu_si128 (s + 3) };
        for (int j = 0; j < rowCount; ++j)
        {
            const auto bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (rows[j] + k));
            // SSE2 has no direct widening from bytes to 32 bits, so interleaving with zero is done
            // twice: bytes to 16-bit words here, words to 32-bit lanes below.
            const auto lo = _mm_unpacklo_epi8 (bytes, zero), hi = _mm_unpackhi_epi8 (bytes, zero);
            total[0] = _mm_add_epi32 (total[0], _mm_unpacklo_epi16 (lo, zero));
            total[1] = _mm_add_epi32 (total[1], _mm_unpackhi_epi16 (lo, zero));
            total[2] = _mm_add_epi32 (total[2], _mm_unpacklo_epi16 (hi, zero));
            total[3] = _mm_add_epi32 (total[3], _mm_unpackhi_epi16 (hi, zero));
        }
        for (int i = 0; i < 4; ++i)
            _mm_storeu_si128 (s + i, total[i]);
    }
#endif
    for (; k < count; ++k)
        for (int j = 0; j < rowCount; ++j)
            sums[k] += rows[j][k];
}

// Averages in two stages: the rows of a box are added into per-column sums, then the columns of
// that box are added up. The bounds x0 to x1 and y0 to y1 are inclusive, and the caller must
// already have clipped them to the target, as nothing here checks them.
void drawBoxAverage (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF& r, const SxRectF& q,
                     float sx, float sy, int x0, int x1, int y0, int y1)
{
    // Column spans do not depend on y, so they are worked out once and then only read by the
    // bands.
    std::vector<BoxSpan> columns ((size_t) (x1 - x0 + 1));
    for (int x = x0; x <= x1; ++x)
        columns[(size_t) (x - x0)] = boxSpan (x, q.left, sx, r.left, source.width);

    sxParallelRows (y1 - y0 + 1, rowsPerBand, [&] (int first, int end)
    {
        // One row of per-column channel sums over the rows of the box, then each
        // destination pixel adds its columns: every source pixel is read once.
        std::vector<juce::uint32> rowSums ((size_t) source.width * 4);
        // first and end count from 0 within the drawn rows, hence the y0. A band writes only its
        // own target rows and has its own rowSums, so bands need no locking.
        for (int y = y0 + first; y < y0 + end; ++y)
        {
            const auto rows = boxSpan (y, q.top, sy, r.top, source.height);
            auto* out = target.getLine (y);
            // Neighbouring boxes can share source rows, so the sums start again from zero for
            // every destination row instead of being carried over.
            std::fill (rowSums.begin(), rowSums.end(), 0u);
            constexpr int rowsAtOnce = 8;
            for (int j = rows.start; j < rows.end; j += rowsAtOnce)
            {
                const juce::uint8* in[rowsAtOnce];
                // The last group may be short: 19 rows are added as 8, 8 and 3.
                const int n = std::min (rowsAtOnce, rows.end - j);
                for (int i = 0; i < n; ++i)
                    in[i] = source.getLine (j + i);
                addRowSums (rowSums.data(), in, n, rowSums.size());
            }

            for (int x = x0; x <= x1; ++x)
            {
                const auto& cols = columns[(size_t) (x - x0)];
                const auto count = cols.count * rows.count;
                auto* pixel = out + 4 * x;
                // An empty box, such as one wholly past the right edge, is written as 0. This also
                // keeps the reciprocal below from dividing by zero.
                if (count == 0)
                {
                    pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                    continue;
                }
#if defined(__SSE2__)
                // The four channels' sums in one register, converted as signed lanes: only
                // boxes whose sums stay below 2^31 come here, and the float steps are the same.
                if (count < (1 << 23))
                {
                    // The limit in numbers: 2^23 values of 255 add up to 2,139,095,040, just under
                    // 2^31 = 2,147,483,648, so no lane turns negative when read as signed.
                    auto sums = _mm_setzero_si128();
                    for (int i = cols.start; i < cols.end; ++i)
                        sums = _mm_add_epi32 (sums, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (rowSums.data() + 4 * (size_t) i)));
                    // The average is cut off, not rounded: 10, 11, 11 and 11 add up to 43, and 43
                    // * 0.25 = 10.75 gives 10. Multiplying by the reciprocal can round differently
                    // from a division, so this must stay the same as the scalar steps below.
                    const auto quotients = _mm_cvttps_epi32 (_mm_mul_ps (_mm_set1_ps (1.0f / (float) count), _mm_cvtepi32_ps (sums)));
                    const auto words = _mm_packs_epi32 (quotients, quotients);
                    const int bytes = _mm_cvtsi128_si32 (_mm_packus_epi16 (words, words));
                    std::memcpy (pixel, &bytes, 4);
                    continue;
                }
#endif

                // Reached for boxes of 2^23 positions or more, and for every box in builds without
                // SSE2.
                juce::uint32 sum[4] = {};
                for (int i = cols.start; i < cols.end; ++i)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += rowSums[(size_t) (4 * i + c)];

                const float reciprocal = 1.0f / (float) count;
                for (int c = 0; c < 4; ++c)
                    pixel[c] = (juce::uint8) (int) (reciprocal * (float) sum[c]);
            }
        }
    });
}

// Does no bounds check: callers must have tested or clamped x and y. x counts whole four-byte
// pixels, not bytes.
juce::uint32 pixelAt (const SxImageRgbaBytes& image, int x, int y) noexcept { return image.getLineWords (y)[x]; }

// v == v is false only for NaN, which becomes 0. Infinities are clamped, so the result can be
// converted to int. The limit must be at least 0, as std::clamp requires.
float sanitised (float v, float limit) noexcept { return v == v ? std::clamp (v, 0.0f, limit) : 0.0f; }
} // namespace

//==============================================================================
void drawScaled (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF& r, const SxRectF& q, int mode) noexcept
{
    // r is the region read from source and q the region written in target. Equal sizes go straight
    // to copyRect whatever the mode, even an unknown one. The comparison uses whole parts, so
    // extents of 99.0 and 99.7 count as equal.
    if (sxTruncate (r.right - r.left) == sxTruncate (q.right - q.left) && sxTruncate (r.bottom - r.top) == sxTruncate (q.bottom - q.top))
    {
        copyRect (target, source, r, { q.left, q.top });
        return;
    }

    // Scaling an image into itself would read pixels that had already been overwritten.
    if (target.pixels == nullptr || source.pixels == nullptr || &target == &source)
        return;

    // right and bottom name the last column and row, so the size needs the + 1: 0 to 99 is 100
    // columns.
    const int rw = sxTruncate (r.right - r.left + 1.0f), rh = sxTruncate (r.bottom - r.top + 1.0f);
    const int qw = sxTruncate (q.right - q.left + 1.0f), qh = sxTruncate (q.bottom - q.top + 1.0f);
    if (rw <= 0 || rh <= 0 || qw <= 0 || qh <= 0)
        return; // a region with no pixels has nothing to scale from or into

    // Only the loop bounds are clipped. Source positions are still measured from q.left and q.top,
    // so a region starting at -10 begins at x = 0 with the source position for its eleventh
    // column, and the picture does not shift.
    const int x0 = std::max (sxTruncate (q.left), 0), x1 = std::min (sxTruncate (q.right), target.width - 1);
    const int y0 = std::max (sxTruncate (q.top), 0), y1 = std::min (sxTruncate (q.bottom), target.height - 1);
    if (x1 < x0 || y1 < y0)
        return;

    const float sx = (float) rw / (float) qw, sy = (float) rh / (float) qh;
    // The widths alone decide: a wider result is bilinear, and an equal or narrower one is a box
    // average even where the height grows.
    if (mode == modeAutomatic)
        mode = (q.right - q.left > r.right - r.left) ? modeBilinear : modeBox;

    switch (mode)
    {
        case modeNearest:
            sxParallelRows (y1 - y0 + 1, rowsPerBand, [&] (int first, int end)
            {
                for (int y = y0 + first; y < y0 + end; ++y)
                {
                    // There is no half-pixel offset. Going from 4 rows to 8, sy is 0.5, so rows 0
                    // and 1 read source row 0, and rows 2 and 3 read row 1.
                    const int v = sxTruncate (((float) y - q.top) * sy + r.top);
                    auto* out = target.getLineWords (y);
                    const bool rowInside = v >= 0 && v < source.height;
                    for (int x = x0; x <= x1; ++x)
                    {
                        const int u = sxTruncate (((float) x - q.left) * sx + r.left);
                        // The tests must come before pixelAt, which would otherwise read outside
                        // the image.
                        out[x] = rowInside && u >= 0 && u < source.width ? pixelAt (source, u, v) : 0u;
                    }
                }
            });
            return;

        // These modes pass modeBilinear on explicitly, because samplePixel would treat the other
        // two values as cubic. Positions outside the source repeat its edge here, since
        // samplePixel clamps them.
        case modeBilinear:
        case modeBilinearToo:
        case modeBilinearAlso:
            sxParallelRows (y1 - y0 + 1, rowsPerBand, [&] (int first, int end)
            {
                for (int y = y0 + first; y < y0 + end; ++y)
                {
                    const float v = ((float) y - q.top) * sy + r.top;
                    auto* out = target.getLineWords (y);
                    for (int x = x0; x <= x1; ++x)
                        out[x] = samplePixel (source, ((float) x - q.left) * sx + r.left, v, modeBilinear);
                }
            });
            return;

        case modeBox:
            drawBoxAverage (target, source, r, q, sx, sy, x0, x1, y0, y1);
            return;

        // An unknown mode leaves the target untouched.
        default:
            return;
    }
}

//==============================================================================
namespace
{
/** Gives image the pixels and size of replacement; replacement takes the old ones and frees them. */
void takeOverPixels (SxImageRgbaBytes& image, SxImageRgbaBytes& replacement) noexcept
{
    std::swap (image.pixels, replacement.pixels);
    std::swap (image.width, replacement.width);
    std::swap (image.height, replacement.height);
    // The flag moves with the pointer, so it keeps describing the pixels it was set for.
    std::swap (image.ownsPixels, replacement.ownsPixels);
}
} // namespace

// Draws into a new image and then swaps it in, so the source stays intact while it is read. The
// image takes the new size even when nothing is drawn, as for modeZeroed or an image without
// pixels.
void resize (SxImageRgbaBytes& image, int newWidth, int newHeight, int mode) noexcept
{
    SxImageRgbaBytes resized (newWidth, newHeight);
    if (mode != modeZeroed && image.pixels != nullptr && resized.pixels != nullptr)
    {
        // Settled here rather than in drawScaled, which differs for equal widths: 100 x 80 to 100
        // x 40 is bilinear here, while drawScaled would choose the box.
        if (mode == modeAutomatic)
            mode = newWidth < image.width ? modeBox : modeBilinear;
        drawScaled (resized, image, SxRectF::wholeImage (image.width, image.height), SxRectF::wholeImage (newWidth, newHeight), mode);
    }
    takeOverPixels (image, resized);
}

namespace
{
/** The bilinear case of SxImageAlphaByte::copyScaled over the whole of both images,
    with its float steps, in bands of rows: a texture stretched to a full-size
    photograph is millions of samples. */
void scaleBilinearInBands (const SxImageAlphaByte& source, SxImageAlphaByte& target, const SxRectF& q, const SxRectF& r)
{
    // The names are the other way round from drawScaled: here q is the source region and r the
    // destination. The minimum of 1 keeps the reciprocals finite.
    const float rw = (float) std::max (sxTruncate (r.right - r.left), 1);
    const float rh = (float) std::max (sxTruncate (r.bottom - r.top), 1);
    const float qw = q.right - q.left, qh = q.bottom - q.top;
    const float kx = 1.0f / rw, ky = 1.0f / rh;
    const int width = target.width;

    sxParallelRows (target.height, rowsPerBand, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            // Going from 4 rows to 8, y = 3 gives 3 * 4 * 0.125 = 1.5. Regrouping the factors
            // could change the rounding and so part from copyScaled.
            const float v = ((float) y - r.top) * qh * ky + q.top;
            auto* out = target.getLine (y);
            for (int x = 0; x < width; ++x)
            {
                const float u = ((float) x - r.left) * qw * kx + q.left;
                source.sample (out[x], u, v, modeBilinear);
            }
        }
    });
}
} // namespace

void resize (SxImageAlphaByte& image, int newWidth, int newHeight, int mode) noexcept
{
    SxImageAlphaByte resized (newWidth, newHeight);
    // Modes outside 0 to 4, including modeBilinearAlso and modeZeroed, skip the drawing, but the
    // image still takes the new size.
    if (mode >= modeNearest && mode <= modeAutomatic && image.pixels != nullptr && resized.pixels != nullptr)
    {
        if (mode == modeAutomatic && newWidth != image.width)
            mode = newWidth > image.width ? modeBox : modeBilinear;

        // Here right and bottom are the sizes themselves, not the last column and row.
        SxRectF from (0.0f, 0.0f, (float) image.width, (float) image.height);
        SxRectF to (0.0f, 0.0f, (float) newWidth, (float) newHeight);
        if (mode == modeBilinear && (newWidth != image.width || newHeight != image.height))
            scaleBilinearInBands (image, resized, from, to);
        else
            resized.copyScaled (image, from, to, mode);
    }
    std::swap (image.pixels, resized.pixels);
    std::swap (image.width, resized.width);
    std::swap (image.height, resized.height);
}

// Finds the smallest rectangle with the proportions of bounds that covers target, centred on it.
// For bounds of 200 x 100 and a target of 0 to 99 both ways, the width alone would need a height
// of only 50, so the height 100 decides and the width becomes 200. The result runs from -50 to 149
// across and 0 to 99 down.
SxRectF coverWithAspect (const SxRectF& bounds, const SxRectF& target) noexcept
{
    const double bw = sxTruncate (bounds.right - bounds.left + 1.0f), bh = sxTruncate (bounds.bottom - bounds.top + 1.0f);
    const double tw = sxTruncate (target.right - target.left + 1.0f), th = sxTruncate (target.bottom - target.top + 1.0f);
    // Empty bounds have no aspect ratio to divide by, so the target comes back as it is.
    if (bw <= 0.0 || bh <= 0.0)
        return target;

    const double aspect = bw / bh;
    const double neededHeight = tw / aspect;
    double w = tw, h = neededHeight;
    if (th > neededHeight)
    {
        h = th;
        w = aspect * th;
    }

    const double left = target.left - (w - tw) / 2.0, top = target.top - (h - th) / 2.0;
    return { (float) left, (float) top, (float) (left + w - 1.0), (float) (top + h - 1.0) };
}

void resizeToFill (SxImageRgbaBytes& image, const SxRectF& targetRegion, int mode) noexcept
{
    const auto bounds = SxRectF::wholeImage (image.width, image.height);
    const auto cover = coverWithAspect (bounds, targetRegion);
    // The new image starts at 0, 0 while cover keeps the coordinates of targetRegion, so the
    // picture is centred when the region's left and top are 0. drawScaled clips what hangs over.
    SxImageRgbaBytes filled (sxTruncate (targetRegion.right - targetRegion.left + 1.0f),
                             sxTruncate (targetRegion.bottom - targetRegion.top + 1.0f));
    if (image.pixels != nullptr && filled.pixels != nullptr)
        drawScaled (filled, image, bounds, cover, mode);
    takeOverPixels (image, filled);
}

void resizeToAspectOf (SxImageRgbaBytes& image, const SxRectF& region) noexcept
{
    auto fitted = region;
    fitted.fitCentred (image.getBounds());
    int w = sxTruncate (fitted.right - fitted.left), h = sxTruncate (fitted.bottom - fitted.top);
    // An empty fit, or one larger than the image in either direction, falls back to the image's
    // own size, so this function does not enlarge.
    if (w <= 0 || h <= 0 || w > image.width || h > image.height)
    {
        w = image.width;
        h = image.height;
    }
    resize (image, w, h, modeAutomatic);
}

// Changes rect in place and also returns it. It only shrinks, and left and top stay where they
// are.
SxRectF fitRectToBox (SxRectF& rect, const SxRectF& box) noexcept
{
    // 64-bit values keep the products below from overflowing int.
    const juce::int64 sw = sxTruncate (rect.right - rect.left + 1.0f), sh = sxTruncate (rect.bottom - rect.top + 1.0f);
    const juce::int64 bw = std::max (1, sxTruncate (box.right - box.left + 1.0f));
    const juce::int64 bh = std::max (1, sxTruncate (box.bottom - box.top + 1.0f));
    if (sw <= 0 || sh <= 0 || (sw <= bw && sh <= bh))
        return rect;

    // Scale by the smaller ratio, in whole numbers so the limiting side is exactly the box's.
    juce::int64 w = bw, h = sh * bw / sw;
    // Compares bw / sw with bh / sh by cross-multiplying. For 400 x 300 into 100 x 50, 100 * 300
    // is more than 50 * 400, so the height limits: h = 50 and w = 400 * 50 / 300 = 66.
    if (bw * sh > bh * sw)
    {
        h = bh;
        w = sw * bh / sh;
    }
    // A very thin shape can round down to nothing: 1000 x 2 into 100 x 100 gives a height of 0,
    // which is raised to 1.
    rect.right = rect.left + (float) std::max<juce::int64> (w, 1) - 1.0f;
    rect.bottom = rect.top + (float) std::max<juce::int64> (h, 1) - 1.0f;
    return rect;
}

void resizeToFitBox (SxImageRgbaBytes& image, const SxRectF& box) noexcept
{
    auto fitted = SxRectF::wholeImage (image.width, image.height);
    fitRectToBox (fitted, box);
    int w = sxTruncate (fitted.right - fitted.left + 1.0f), h = sxTruncate (fitted.bottom - fitted.top + 1.0f);
    if (w > image.width || h > image.height)
    {
        w = image.width;
        h = image.height;
    }
    // For an image that already fits, the size is unchanged, and drawScaled then copies instead of
    // resampling.
    resize (image, w, h, modeAutomatic);
}

void fillWithPattern (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, float scale) noexcept
{
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (target.pixels == nullptr || source.pixels == nullptr || ! (scale > 0.0f) || &target == &source)
        return;

    const float sw = (float) source.width, sh = (float) source.height;
    for (int y = 0; y < target.height; ++y)
    {
        // Wraps the position into one tile: with 10 source rows and scale 2, y = 25 gives 12.5 and
        // then 2.5. The sampler clamps at the last row, so it does not blend across the seam with
        // the next tile.
        const float v = std::fmod ((float) y / scale, sh);
        auto* out = target.getLineWords (y);
        for (int x = 0; x < target.width; ++x)
            out[x] = samplePixel (source, std::fmod ((float) x / scale, sw), v, modeBilinear);
    }
}

void drawNineSlice (SxImageRgbaBytes& target, const std::array<const SxImageRgbaBytes*, 9>& parts, float scale, const SxRectF& q) noexcept
{
    // This is the order in which callers must fill parts.
    enum { topLeft, top, topRight, left, centre, right, bottomLeft, bottom, bottomRight };
    const auto scaled = [&] (int part, bool horizontal)
    {
        // A missing part takes no space. Sizes are cut to whole pixels so that neighbouring parts
        // share the same boundary.
        const auto* image = parts[(size_t) part];
        return image == nullptr ? 0.0f : (float) sxTruncate ((float) (horizontal ? image->width : image->height) * scale);
    };
    const auto draw = [&] (int part, float l, float t, float r, float b)
    {
        if (const auto* image = parts[(size_t) part])
            drawScaled (target, *image, SxRectF::wholeImage (image->width, image->height),
                        { (float) sxTruncate (l), (float) sxTruncate (t), (float) sxTruncate (r), (float) sxTruncate (b) }, modeBilinear);
    };

    const float l = q.left, t = q.top, r = q.right, b = q.bottom;
    // innerLeft is the first column after the left corner and innerRight the first column of the
    // right one. With q from 0 to 99 and scaled corners 10 and 15 wide, they are 10 and 85, so the
    // top edge fills columns 10 to 84.
    const float innerLeft = l + scaled (topLeft, true), innerRight = r - scaled (topRight, true) + 1.0f;
    const float innerTop = t + scaled (topLeft, false), innerBottom = b - scaled (bottomLeft, false) + 1.0f;
    // The right side uses the heights of its own corners, which may differ from those on the left.
    const float topRightBottom = t + scaled (topRight, false), bottomRightTop = b - scaled (bottomRight, false) + 1.0f;
    const float leftEdge = l + scaled (left, true), rightEdge = r - scaled (right, true) + 1.0f;

    draw (topLeft, l, t, innerLeft - 1.0f, innerTop - 1.0f);
    draw (topRight, innerRight, t, r, topRightBottom - 1.0f);
    draw (bottomLeft, l, innerBottom, l + scaled (bottomLeft, true) - 1.0f, b);
    draw (bottomRight, r - scaled (bottomRight, true) + 1.0f, bottomRightTop, r, b);
    draw (top, innerLeft, t, innerRight - 1.0f, innerTop - 1.0f);
    draw (bottom, l + scaled (bottomLeft, true), innerBottom, r - scaled (bottomRight, true), b);
    draw (left, l, innerTop, leftEdge - 1.0f, innerBottom - 1.0f);
    draw (right, rightEdge, topRightBottom, r, bottomRightTop - 1.0f);
    // Drawn last, so it covers any overlap. Its sides come from the left and right edges, but its
    // top and bottom from the two left corners.
    draw (centre, leftEdge, innerTop, rightEdge - 1.0f, innerBottom - 1.0f);
}

//==============================================================================
float cubicBlendWeight (float t, float p0, float p1, float p2, float p3) noexcept
{
    // s eases from 0 to 1 and fades between two curves that both pass through p1 at t = 0 and p2
    // at t = 1. Despite the name, the result is the blended value, not a weight.
    const float s = t * t * (3.0f - 2.0f * t);
    const float u = 1.0f - t;
    // The straight line from p0 to p2, plus a bump that lifts it to p1 at t = 0 and vanishes at t
    // = 1. rightPart mirrors this with the line from p1 to p3 and a bump reaching p2. For 0, 10,
    // 20, 30 at t = 0.5 the bumps are zero and both give 15.
    const float leftPart = (p1 - (p0 + p2) / 2.0f) * (1.0f - t * t * t) + (p2 - p0) * (t + 1.0f) / 2.0f + p0;
    const float rightPart = (1.0f - u * u * u) * (p2 - (p1 + p3) / 2.0f) + (p3 - p1) * t / 2.0f + p1;
    return leftPart * (1.0f - s) + rightPart * s;
}

juce::uint32 samplePixel (const SxImageRgbaBytes& image, float x, float y, int mode) noexcept
{
    if (image.pixels == nullptr)
        return 0;

    x = sanitised (x, (float) (image.width - 1));
    y = sanitised (y, (float) (image.height - 1));
    const int x0 = (int) x, y0 = (int) y;

    if (mode <= modeNearest)
        return pixelAt (image, x0, y0);

    const float fx = x - (float) x0, fy = y - (float) y0;
    if (mode == modeBilinear)
    {
        // On the last column or row there is no further neighbour. The clamped position has a zero
        // fraction there, so the repeated pixel adds nothing.
        const int x1 = x0 < image.width - 1 ? x0 + 1 : x0;
        const int y1 = y0 < image.height - 1 ? y0 + 1 : y0;
        // Local copies, because lerpPixel changes its first argument: both rows are blended
        // across, then the lower into the upper.
        auto upper = pixelAt (image, x0, y0), lower = pixelAt (image, x0, y1);
        lerpPixel (reinterpret_cast<juce::uint8*> (&upper), pixelAt (image, x1, y0), fx);
        lerpPixel (reinterpret_cast<juce::uint8*> (&lower), pixelAt (image, x1, y1), fx);
        lerpPixel (reinterpret_cast<juce::uint8*> (&upper), lower, fy);
        return upper;
    }

    int columns[4], rows[4];
    for (int i = 0; i < 4; ++i)
    {
        // Takes one neighbour before and two after, repeating the edge: x0 = 0 gives columns 0, 0,
        // 1, 2.
        columns[i] = std::clamp (x0 - 1 + i, 0, image.width - 1);
        rows[i] = std::clamp (y0 - 1 + i, 0, image.height - 1);
    }

    juce::uint8 result[4];
    if (mode == modeBilinearToo)
    {
        // The arguments are the distances from the sample to its four columns: fx = 0.25 gives
        // 1.25, 0.25, 0.75 and 1.75.
        const float cw[4] = { cubicKernel (fx + 1.0f), cubicKernel (fx), cubicKernel (1.0f - fx), cubicKernel (2.0f - fx) };
        const float rw[4] = { cubicKernel (fy + 1.0f), cubicKernel (fy), cubicKernel (1.0f - fy), cubicKernel (2.0f - fy) };
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int j = 0; j < 4; ++j)
            {
                const auto* line = image.getLine (rows[j]) + c;
                float rowSum = 0.0f;
                for (int i = 0; i < 4; ++i)
                    rowSum += (float) line[4 * columns[i]] * cw[i];
                sum += rowSum * rw[j];
            }
            result[c] = sxTruncateToByte (sum + 0.5f);
        }
    }
    else
    {
        for (int c = 0; c < 4; ++c)
        {
            float rowValues[4];
            for (int j = 0; j < 4; ++j)
            {
                const auto* line = image.getLine (rows[j]) + c;
                // The row results stay unclamped floats for the pass down the column. They can
                // overshoot: 0, 255, 255, 0 at t = 0.5 gives about 302.8.
                rowValues[j] = cubicBlendWeight (fx, line[4 * columns[0]], line[4 * columns[1]], line[4 * columns[2]], line[4 * columns[3]]);
            }
            result[c] = sxTruncateToByte (cubicBlendWeight (fy, rowValues[0], rowValues[1], rowValues[2], rowValues[3]) + 0.5f);
        }
    }
    // Channel 0 goes into the lowest byte, matching the words pixelAt reads on a little-endian
    // machine.
    return (juce::uint32) result[0] | ((juce::uint32) result[1] << 8) | ((juce::uint32) result[2] << 16) | ((juce::uint32) result[3] << 24);
}

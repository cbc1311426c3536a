// Sub-pixel sampling and scaled copies of alpha images. The fixed-point weights
// and the order of the float operations are part of what masks, dabs and
// textures look like, so they follow one exact recipe; positions outside the
// image are clamped so that no read leaves the buffer.

#include "core/SxImageAlphaByte.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"

#include <algorithm>
#include <vector>

namespace
{
// Two weights for one pixel pair add up to 256, so a blend of bytes stays within 0 to 255 after
// the shift by 8.
constexpr int weightOne = 256; // 8-bit fixed point: a weight of 256 is 1.0
// Just under half of 256, so an exact half rounds down: (128 + 127) >> 8 is 0, while (129 + 127)
// >> 8 is 1.
constexpr int roundingHalf = 127;

void truncateInPlace (SxRectF& r) noexcept
{
    r.left = (float) sxTruncate (r.left);
    r.top = (float) sxTruncate (r.top);
    r.right = (float) sxTruncate (r.right);
    r.bottom = (float) sxTruncate (r.bottom);
}

struct Span
{
    int start = 0, end = 0; // source indices start .. end - 1
};

// Mode 3's source span of destination index i: [trunc(top), min(limit, end)).
Span boxSpan (int i, float destinationStart, float sourceStart, float sourceExtent, float reciprocal, int limit) noexcept
{
    // Scaling 10 source pixels to 4, index 1 gets first = 2.5 and end = 5, so indices 2 to 4.
    // Index 0 covers 0 to 2.5 and takes indices 0 to 2: a pixel on a boundary counts fully in both
    // boxes.
    const float first = ((float) i - destinationStart) * sourceExtent * reciprocal + sourceStart;
    float end = ((float) i + 1.0f - destinationStart) * sourceExtent * reciprocal + sourceStart;
    // A source extent of zero makes both ends equal; the box is then widened to one pixel.
    if (first >= end)
        end = first + 1.0f;

    Span span;
    // The start is held at 0 but not at the limit. With limit 10 and a box from 12 to 14, the end
    // becomes 10 and is then raised to the start, which gives an empty span instead of a negative
    // one.
    span.start = std::max (0, sxTruncate (first));
    // j runs while j < min(limit, end): the last index is the ceiling of end - 1.
    const float stop = std::min ((float) limit, end);
    span.end = std::clamp (sxTruncate (std::ceil (stop)), 0, limit);
    if (span.end < span.start)
        span.end = span.start;
    return span;
}
} // namespace

// The result goes to out and is also returned. Modes other than 0, 1 and 3 are sampled
// bicubically, and an image without pixels reads as 0.
juce::uint8 SxImageAlphaByte::sample (juce::uint8& out, float x, float y, int mode) const noexcept
{
    if (pixels == nullptr)
        return out = 0;

    switch (mode)
    {
        case 0:
        {
            // The position becomes one linear index and is clamped as a whole, not per axis: with
            // width 100, x = 10 and y = 2 give 210. A clamp per axis would change which pixel an x
            // past the right edge reads.
            const auto index = sxTruncate ((float) width * y + x);
            const auto last = (juce::int64) width * height - 1;
            return out = pixels[std::clamp<juce::int64> (index, 0, last)];
        }
        case 1:
            return out = sampleBilinear (x, y);
        case 3:
            return out = at (std::clamp (sxTruncate (x), 0, width - 1), std::clamp (sxTruncate (y), 0, height - 1));
        default:
            return out = sampleBicubic (x, y);
    }
}

// Needs a non-null pixel buffer, which both sample and copyScaled check first. At x = 3.25 the
// weights are 192 for column 3 and 64 for column 4, so values 100 and 200 give (19200 + 12800 +
// 127) >> 8 = 125.
juce::uint8 SxImageAlphaByte::sampleBilinear (float x, float y) const noexcept
{
    const int y0 = std::clamp (sxTruncate (y), 0, height - 1);
    // On the last row or column the second neighbour is the pixel itself, so no read passes the
    // edge.
    const int y1 = y0 < height - 1 ? y0 + 1 : y0;
    const int x0 = std::clamp (sxTruncate (x), 0, width - 1);
    const int x1 = x0 < width - 1 ? x0 + 1 : x0;

    // Inside the image the fractions are 0..255; clamping only matters for
    // positions a caller let stray outside.
    const int fx = std::clamp (sxTruncate ((x - (float) x0) * (float) weightOne), 0, weightOne);
    const int fy = std::clamp (sxTruncate ((y - (float) y0) * (float) weightOne), 0, weightOne);

    // Rounding happens once per row here and again between the rows; merging the steps into one
    // would change some results by one level.
    const int top = ((at (x0, y0) * (weightOne - fx) + at (x1, y0) * fx + roundingHalf) >> 8) & 0xff;
    const int bottom = ((at (x0, y1) * (weightOne - fx) + at (x1, y1) * fx + roundingHalf) >> 8) & 0xff;
    return (juce::uint8) ((bottom * fy + top * (weightOne - fy) + roundingHalf) >> 8);
}

juce::uint8 SxImageAlphaByte::sampleBicubic (float x, float y) const noexcept
{
    // Keep the 4 x 4 neighbourhood's indices within int range; they are clamped below.
    x = std::clamp (x == x ? x : 0.0f, -2.0f, (float) width + 2.0f);
    // NaN fails the test against itself and becomes 0. std::clamp would let it through, and
    // converting it to int is undefined.
    y = std::clamp (y == y ? y : 0.0f, -2.0f, (float) height + 2.0f);

    const int x0 = (int) x, y0 = (int) y;
    const float fx = x - (float) x0, fy = y - (float) y0;
    // The kernel is taken at the distances to columns x0 - 1 to x0 + 2: for x = 5.25 these are
    // 1.25, 0.25, 0.75 and 1.75.
    const float columnWeights[4] = { cubicKernel (fx + 1.0f), cubicKernel (fx), cubicKernel (1.0f - fx), cubicKernel (2.0f - fx) };
    const float rowWeights[4] = { cubicKernel (fy + 1.0f), cubicKernel (fy), cubicKernel (1.0f - fy), cubicKernel (2.0f - fy) };

    float result = 0.0f;
    for (int j = 0; j < 4; ++j)
    {
        // Neighbours past an edge repeat the edge pixel: y0 = 0 reads rows 0, 0, 1 and 2 when the
        // image has three or more.
        const int row = std::clamp (y0 - 1 + j, 0, height - 1);
        float rowSum = 0.0f;
        for (int i = 0; i < 4; ++i)
            rowSum += (float) at (std::clamp (x0 - 1 + i, 0, width - 1), row) * columnWeights[i];
        result += rowSum * rowWeights[j];
    }
    return sxTruncateToByte (result + 0.5f);
}

// Both rectangles are truncated in the caller's own objects, even when nothing is copied. Equal
// sizes are handed to copyRegion whatever the mode.
void SxImageAlphaByte::copyScaled (const SxImageAlphaByte& source, SxRectF& q, SxRectF& r, int mode) noexcept
{
    truncateInPlace (q);
    truncateInPlace (r);

    if (sxTruncate (r.right - r.left) == sxTruncate (q.right - q.left)
        && sxTruncate (r.bottom - r.top) == sxTruncate (q.bottom - q.top))
    {
        copyRegion (source, q, { r.left, r.top });
        return;
    }

    // A destination of zero width or height would divide by zero in the box
    // average; it names no area to scale into.
    if (pixels == nullptr || source.pixels == nullptr || r.right == r.left || r.bottom == r.top)
        return;

    // The right and bottom edges are included: r from 0 to 4 writes columns 0 to 4 while rw stays
    // 4, so the last column samples at q.right.
    const int x0 = std::max (sxTruncate (r.left), 0), x1 = std::min (sxTruncate (r.right), width - 1);
    const int y0 = std::max (sxTruncate (r.top), 0), y1 = std::min (sxTruncate (r.bottom), height - 1);
    if (x1 < x0 || y1 < y0)
        return;

    const float rw = (float) std::max (sxTruncate (r.right - r.left), 1);
    const float rh = (float) std::max (sxTruncate (r.bottom - r.top), 1);
    const float qw = q.right - q.left, qh = q.bottom - q.top;

    // Only the widths decide: wider than the source gives bilinear, otherwise the box average,
    // even if the height changes the other way.
    if (mode == 4)
        mode = (r.right - r.left > qw) ? 1 : 3;

    switch (mode)
    {
        case 0:
            for (int y = y0; y <= y1; ++y)
            {
                const int sy = std::clamp (sxTruncate (((float) y - r.top) * qh / rh + q.top), 0, source.height - 1);
                auto* out = getLine (y);
                for (int x = x0; x <= x1; ++x)
                {
                    const int sx = std::clamp (sxTruncate (((float) x - r.left) * qw / rw + q.left), 0, source.width - 1);
                    out[x] = source.at (sx, sy);
                }
            }
            break;

        case 1:
        case 2:
        {
            const float kx = 1.0f / rw, ky = 1.0f / rh;
            for (int y = y0; y <= y1; ++y)
            {
                // The reciprocal can differ from the division of mode 0 in the last bit, so the
                // two forms are not interchangeable.
                const float v = ((float) y - r.top) * qh * ky + q.top;
                auto* out = getLine (y);
                for (int x = x0; x <= x1; ++x)
                {
                    const float u = ((float) x - r.left) * qw * kx + q.left;
                    out[x] = mode == 1 ? source.sampleBilinear (u, v) : source.sampleBicubic (u, v);
                }
            }
            break;
        }

        case 3:
            copyBoxAverage (source, q, r, x0, x1, y0, y1);
            break;

        // Other modes leave the destination untouched, whereas sample falls back to bicubic.
        default:
            break;
    }
}

void SxImageAlphaByte::copyBoxAverage (const SxImageAlphaByte& source, const SxRectF& q, const SxRectF& r,
                                       int x0, int x1, int y0, int y1) noexcept
{
    // copyScaled has already returned for zero or reversed extents, so neither division is by
    // zero.
    const float kx = 1.0f / (r.right - r.left), ky = 1.0f / (r.bottom - r.top);
    const float qw = q.right - q.left, qh = q.bottom - q.top;

    // Column spans do not depend on y, so they are worked out once and reused for every row.
    std::vector<Span> columns ((size_t) (x1 - x0 + 1));
    for (int x = x0; x <= x1; ++x)
        columns[(size_t) (x - x0)] = boxSpan (x, r.left, q.left, qw, kx, source.width);

    for (int y = y0; y <= y1; ++y)
    {
        const auto rows = boxSpan (y, r.top, q.top, qh, ky, source.height);
        auto* out = getLine (y);
        for (int x = x0; x <= x1; ++x)
        {
            const auto& cols = columns[(size_t) (x - x0)];
            const int count = (rows.end - rows.start) * (cols.end - cols.start);
            if (count <= 0)
            {
                // The box lies wholly outside the source; writing 0 also avoids dividing by a zero
                // count.
                out[x] = 0;
                continue;
            }

            float sum = 0.0f;
            for (int j = rows.start; j < rows.end; ++j)
            {
                const auto* in = source.getLine (j);
                for (int i = cols.start; i < cols.end; ++i)
                    sum += (float) in[i];
            }
            // No half is added, so averages round down: a sum of 15 over 4 pixels is 3.75 and
            // gives 3.
            out[x] = sxTruncateToByte (sum * (1.0f / (float) count));
        }
    }
}

/*
 * Averages image colours along short walks through a direction field, one row and one direction at
 * a time. walkStrokeRow gives the row's leading pixels to walkRowAvx2 in groups of eight when the
 * processor and the index range allow it, and walkPixel does the rest. Both take the same float
 * steps in the same order, so a change to one has to be mirrored in the other or their bytes
 * differ. Each call adds to the output bytes, so the caller clears them once and then runs the
 * directions in turn. The colours must be a separate copy, since walks read other rows while
 * output is written.
 */
#include "filters/diffusion/SxStrokeWalk.h"

#include "core/SxNumeric.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__x86_64__)
 #include <immintrin.h>
 #define SX_STROKE_WALK_AVX2 1
#endif

namespace
{
// Finds the field entry for an image pixel. An image 1400 wide with a field 700 wide has scale
// 0.5, so pixel 1399 gives 699.5 and truncates to column 699, the last one. The min catches a
// product that float rounding lifts to fieldWidth, which would otherwise land in the next row.
size_t fieldIndexOf (const SxStrokeWalk& s, int px, int py) noexcept
{
    if (s.fieldWidth == s.width && s.fieldHeight == s.height)
        return (size_t) px + (size_t) py * (size_t) s.fieldWidth;
    const int gx = std::min ((int) ((float) px * s.fieldScaleX), s.fieldWidth - 1);
    const int gy = std::min ((int) ((float) py * s.fieldScaleY), s.fieldHeight - 1);
    return (size_t) gx + (size_t) gy * (size_t) s.fieldWidth;
}

void walkPixel (const SxStrokeWalk& s, int x, int y) noexcept
{
    const int w = s.width, h = s.height;
    size_t f = fieldIndexOf (s, x, y);
    // Undoes the packing: byte 128 gives 0, byte 192 gives +1 pixel and byte 64 gives -1 pixel.
    const float du = (float) ((s.directions[f] & 255) - 128) * 0.015625f;
    const float dv = (float) ((s.directions[f] >> 8) - 128) * 0.015625f;
    // The small constant keeps m near 0.003 for a still entry instead of 0, so with positive
    // factors such a pixel still counts its own colour once. The order of the additions and the
    // root in double match the vector code.
    const float m = (float) std::sqrt ((double) (du * du + 0.00001f + dv * dv));
    float length = m * s.strokeScale * s.lengthFactor;
    if (s.mask != nullptr)
        length *= (float) s.mask->getLine (y)[x] / 255.0f;

    int sums[3] {};
    int count = 0;
    if (length > 0.0f)
    {
        // Positions are inside the image here, so plain truncation is safe.
        float px = (float) x, py = (float) y, walked = 0.0f;
        // The bounds are tested before each read, so a step out of the image ends the walk without
        // touching memory there. Adding 0.5 then truncating picks the nearest pixel, and the next
        // move comes from that pixel's field entry, which lets the walk bend.
        while (px >= 0.0f && px <= (float) (w - 1) && py >= 0.0f && py <= (float) (h - 1))
        {
            const int ix = (int) (px + 0.5f), iy = (int) (py + 0.5f);
            const juce::uint32 colour = s.colours[(size_t) ix + (size_t) iy * (size_t) w];
            sums[0] += (int) (colour & 255);
            sums[1] += (int) ((colour >> 8) & 255);
            sums[2] += (int) (colour >> 16);
            ++count;
            f = fieldIndexOf (s, ix, iy);
            px += (float) ((s.directions[f] & 255) - 128) * 0.015625f;
            py += (float) ((s.directions[f] >> 8) - 128) * 0.015625f;
            // Progress is counted in walkStep, not in distance moved, so a still entry also comes
            // to an end; walkStep must be above 0. With length 4.4 and walkStep 1 the walk takes 5
            // colours, the fifth because 4.4 > 4.
            walked += s.walkStep;
            if (! (length > walked))
                break;
        }
    }
    const size_t at = (size_t) x + (size_t) y * (size_t) w;
    for (int ch = 0; ch < 3; ++ch)
    {
        // Truncation happens once per direction. A mean of 200 with directionCount 6 adds 33.33
        // each time and gives 33, 66, 99 and so on, ending at 198. A length of 0 or NaN leaves
        // count at 0, and the byte is then set to 0 whatever earlier directions had added.
        auto& out = s.out[at + (size_t) ch * s.plane];
        out = count == 0 ? (unsigned char) 0
                         : (unsigned char) std::clamp (sxTruncate ((float) sums[ch] / (float) count / s.directionCount + (float) out), 0, 255);
    }
}

#if SX_STROKE_WALK_AVX2
/** walkPixel on eight neighbours: the same float steps lane by lane (no fused
    multiply-adds), the colours and directions gathered while a lane still walks.
    Gives how many pixels of the row it did (a multiple of 8). */
__attribute__ ((target ("avx2"))) int walkRowAvx2 (const SxStrokeWalk& s, int y) noexcept
{
    const int w = s.width, h = s.height;
    const bool sameSize = s.fieldWidth == w && s.fieldHeight == h;
    const auto* colours = reinterpret_cast<const int*> (s.colours);
    // Two-byte entries read as four bytes: the spare entry after the field keeps the last in bounds.
    const auto* directions = reinterpret_cast<const int*> (s.directions);
    const auto zeroI = _mm256_setzero_si256();
    const auto zero = _mm256_setzero_ps();
    const auto byteMask = _mm256_set1_epi32 (255), c128 = _mm256_set1_epi32 (128);
    const auto sixtyFourth = _mm256_set1_ps (0.015625f), half = _mm256_set1_ps (0.5f);
    const auto lastX = _mm256_set1_ps ((float) (w - 1)), lastY = _mm256_set1_ps ((float) (h - 1));
    const auto widthI = _mm256_set1_epi32 (w), fieldWidthI = _mm256_set1_epi32 (s.fieldWidth);
    const auto lastFieldX = _mm256_set1_epi32 (s.fieldWidth - 1), lastFieldY = _mm256_set1_epi32 (s.fieldHeight - 1);
    const auto scaleX = _mm256_set1_ps (s.fieldScaleX), scaleY = _mm256_set1_ps (s.fieldScaleY);
    const auto step = _mm256_set1_ps (s.walkStep);
    // With equal sizes the pixel index already is the field index, so the caller's value is
    // returned as it is.
    const auto fieldIndex = [&] (__m256i ix, __m256i iy, __m256i at) __attribute__ ((target ("avx2")))
    {
        if (sameSize)
            return at;
        const auto gx = _mm256_min_epi32 (_mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (ix), scaleX)), lastFieldX);
        const auto gy = _mm256_min_epi32 (_mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (iy), scaleY)), lastFieldY);
        return _mm256_add_epi32 (gx, _mm256_mullo_epi32 (gy, fieldWidthI));
    };
    const auto moveOf = [&] (__m256i d, int shift) __attribute__ ((target ("avx2")))
    {
        // A gathered lane holds its own entry in the low 16 bits and the following entry above it;
        // shifting by 0 or 8 and masking keeps one byte of its own entry.
        const auto v = _mm256_sub_epi32 (_mm256_and_si256 (_mm256_srli_epi32 (d, shift), byteMask), c128);
        return _mm256_mul_ps (_mm256_cvtepi32_ps (v), sixtyFourth);
    };

    const auto rowI = _mm256_set1_epi32 (y);
    const auto rowF = _mm256_set1_ps ((float) y);
    const size_t rowStart = (size_t) y * (size_t) w;
    int x = 0;
    for (; x + 8 <= w; x += 8)
    {
        const auto xI = _mm256_add_epi32 (_mm256_set1_epi32 (x), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        const auto start = fieldIndex (xI, rowI, _mm256_add_epi32 (xI, _mm256_mullo_epi32 (rowI, widthI)));
        const auto d0 = _mm256_i32gather_epi32 (directions, start, 2);
        const auto du = moveOf (d0, 0), dv = moveOf (d0, 8);
        const auto squares = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (du, du), _mm256_set1_ps (0.00001f)), _mm256_mul_ps (dv, dv));
        // The roots are taken in double, four lanes at a time, then narrowed to float, because
        // walkPixel does the same and a float root could round differently.
        const auto rootLow = _mm256_cvtpd_ps (_mm256_sqrt_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (squares))));
        const auto rootHigh = _mm256_cvtpd_ps (_mm256_sqrt_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (squares, 1))));
        const auto m = _mm256_insertf128_ps (_mm256_castps128_ps256 (rootLow), rootHigh, 1);
        auto length = _mm256_mul_ps (_mm256_mul_ps (m, _mm256_set1_ps (s.strokeScale)), _mm256_set1_ps (s.lengthFactor));
        if (s.mask != nullptr)
        {
            const auto maskBytes = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (s.mask->getLine (y) + x)));
            length = _mm256_mul_ps (length, _mm256_div_ps (_mm256_cvtepi32_ps (maskBytes), _mm256_set1_ps (255.0f)));
        }

        auto px = _mm256_cvtepi32_ps (xI), py = rowF, walked = zero;
        auto active = _mm256_castps_si256 (_mm256_cmp_ps (length, zero, _CMP_GT_OQ));
        auto red = zeroI, green = zeroI, blue = zeroI, count = zeroI;
        for (;;)
        {
            // Lanes are only ever removed from active, so one that has left the image cannot come
            // back. The loop runs until the longest of the eight walks is over.
            const auto inside = _mm256_and_ps (_mm256_and_ps (_mm256_cmp_ps (px, zero, _CMP_GE_OQ), _mm256_cmp_ps (px, lastX, _CMP_LE_OQ)),
                                               _mm256_and_ps (_mm256_cmp_ps (py, zero, _CMP_GE_OQ), _mm256_cmp_ps (py, lastY, _CMP_LE_OQ)));
            active = _mm256_and_si256 (active, _mm256_castps_si256 (inside));
            if (_mm256_testz_si256 (active, active))
                break;
            const auto ix = _mm256_cvttps_epi32 (_mm256_add_ps (px, half));
            const auto iy = _mm256_cvttps_epi32 (_mm256_add_ps (py, half));
            const auto at = _mm256_add_epi32 (ix, _mm256_mullo_epi32 (iy, widthI));
            // A finished lane may hold a position outside the image. The masked gather does not
            // read for it and returns 0, so its sums stay as they are.
            const auto colour = _mm256_mask_i32gather_epi32 (zeroI, colours, at, active, 4);
            red = _mm256_add_epi32 (red, _mm256_and_si256 (colour, byteMask));
            green = _mm256_add_epi32 (green, _mm256_and_si256 (_mm256_srli_epi32 (colour, 8), byteMask));
            blue = _mm256_add_epi32 (blue, _mm256_srli_epi32 (colour, 16));
            // An active lane is all ones, which is -1 as an integer, so subtracting it adds 1 to
            // the count.
            count = _mm256_sub_epi32 (count, active);
            // Finished lanes get 0 here, which decodes to a move of -2 pixels; that drift has no
            // effect because they are no longer active.
            const auto d = _mm256_mask_i32gather_epi32 (zeroI, directions, fieldIndex (ix, iy, at), active, 2);
            px = _mm256_add_ps (px, moveOf (d, 0));
            py = _mm256_add_ps (py, moveOf (d, 8));
            walked = _mm256_add_ps (walked, step);
            active = _mm256_and_si256 (active, _mm256_castps_si256 (_mm256_cmp_ps (length, walked, _CMP_GT_OQ)));
        }

        // Lanes without a colour divide 0 by 0 below; this mask forces their result to 0, as
        // walkPixel does.
        const auto empty = _mm256_cmpeq_epi32 (count, zeroI);
        const auto counted = _mm256_cvtepi32_ps (count);
        const auto directionCount = _mm256_set1_ps (s.directionCount);
        int i = 0;
        // The order red, green, blue matches the order of the output planes, since i selects the
        // plane.
        for (const auto sum : { red, green, blue })
        {
            auto* out = s.out + rowStart + (size_t) x + (size_t) i++ * s.plane;
            const auto before = _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (out))));
            const auto mean = _mm256_div_ps (_mm256_div_ps (_mm256_cvtepi32_ps (sum), counted), directionCount);
            auto v = _mm256_cvttps_epi32 (_mm256_add_ps (mean, before));
            v = _mm256_andnot_si256 (empty, _mm256_min_epi32 (_mm256_max_epi32 (v, zeroI), byteMask));
            const auto words = _mm_packus_epi32 (_mm256_castsi256_si128 (v), _mm256_extracti128_si256 (v, 1));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (out), _mm_packus_epi16 (words, words));
        }
    }
    // A row of 21 pixels returns 16 and leaves 5 for walkPixel; a row shorter than 8 returns 0.
    return x;
}
#endif
} // namespace

// Rows may run at the same time for one walk, as each writes only its own part of the three
// planes. The directions must not change while a row is being walked.
void walkStrokeRow (const SxStrokeWalk& walk, int y) noexcept
{
    int done = 0;
#if SX_STROKE_WALK_AVX2
    // The gathers take 32-bit indices.
    const bool indexable = (juce::int64) walk.width * walk.height < INT_MAX && (juce::int64) walk.fieldWidth * walk.fieldHeight < INT_MAX;
    if (indexable && sxAvx2LoopsRun())
        done = walkRowAvx2 (walk, y);
#endif
    for (int x = done; x < walk.width; ++x)
        walkPixel (walk, x, y);
}

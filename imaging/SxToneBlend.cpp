// Tone curves and blends over whole images.
#include "imaging/SxToneBlend.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxBrightnessContrast.h"
#include "imaging/SxEightPixels.h"
#include "imaging/SxParallel.h"
#include "imaging/SxPixelArea.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
// Rows per band for the four operations that go through sxParallelRows: tint, screen, desaturate
// and brightness-contrast. multiplyBlend and screenUnion walk their rows on the calling thread.
constexpr int toneRowsPerBand = 32; // below this a thread costs more than it saves

// False also when either image has no pixels, so callers use this one test as both the null check
// and the size check, and return with the image untouched.
bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

// Byte 0, the alpha, lands in the lowest eight bits: bytes 255, 16, 32, 48 give 0x302010ff. The
// masks and constants here count on that layout.
juce::uint32 wordOf (const juce::uint8* p) noexcept
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
}

/** The tint target of a pixel with lightness e: black toward the colour when dark, white when light. */
juce::uint32 duotoneBase (float e, juce::uint32 colour) noexcept
{
    // Alpha is the low byte of a pixel word, so opaque black is 0x000000ff rather than 0xff000000.
    constexpr juce::uint32 opaqueBlack = 0x000000ffu, opaqueWhite = 0xffffffffu;
    auto base = e <= 0.5f ? opaqueBlack : opaqueWhite;
    // f is how far the base moves toward the colour. It peaks at 1 for e = 0.5, where both halves
    // give the colour itself and so meet without a step. For e = 0.25 it is 0.5, halfway from
    // black; for e = 0.75 it is also 0.5, halfway from white; at e = 0 and e = 1 it is 0, leaving
    // pure black or white.
    const float f = e <= 0.5f ? 2.0f * e : 1.0f - (e - 0.5f) * 2.0f;
    lerpPixel (reinterpret_cast<juce::uint8*> (&base), colour, f);
    return base;
}

#if defined(__x86_64__)
/** lerpPixel's channel: sxTruncateToByte (target * f + value * keep), single precision,
    nothing fused. */
__attribute__ ((target ("avx2"))) inline __m256i lerpChannel (__m256i value, __m256i target, __m256 f, __m256 keep) noexcept
{
    return sxTruncateToBytes8 (_mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (target), f), _mm256_mul_ps (_mm256_cvtepi32_ps (value), keep)));
}

/** tintDuotone's pixels x0 .. x0 + n - 1 of a row, eight at a time; gives where it stopped. */
__attribute__ ((target ("avx2"))) int tintRowAvx2 (juce::uint8* row, int x0, int x1, const juce::uint32* bases, float amount) noexcept
{
    const auto f = _mm256_set1_ps (amount), keep = _mm256_set1_ps (1.0f - amount);
    int x = x0;
    // x1 is the last pixel, inclusive, so a group runs only if all eight fit. For x0 = 0 and x1 =
    // 18 the groups start at 0 and 8, and 16 is returned for the caller's scalar loop to finish 16
    // to 18.
    for (; x + 7 <= x1; x += 8)
    {
        auto* at = reinterpret_cast<__m256i*> (row + 4 * x);
        SxEightPixels p (_mm256_loadu_si256 (at));
        // The sum lies in 0..765, so every gathered index falls inside the caller's 766-entry
        // table. The gather's scale of 4 is the size of one entry in bytes.
        const auto sum = _mm256_add_epi32 (_mm256_add_epi32 (p.channel[1], p.channel[2]), p.channel[3]);
        const SxEightPixels base (_mm256_i32gather_epi32 (reinterpret_cast<const int*> (bases), sum, 4));
        for (int c = 1; c < 4; ++c)
            p.channel[c] = lerpChannel (p.channel[c], base.channel[c], f, keep);
        _mm256_storeu_si256 (at, p.words()); // the alpha is kept
    }
    return x;
}

/** desaturate's pixels x0 .. x1 of a row, eight at a time; gives where it stopped. */
__attribute__ ((target ("avx2"))) int desaturateRowAvx2 (juce::uint8* out, const juce::uint8* in, int x0, int x1, float wr, float wg,
                                                         float wb, float strength) noexcept
{
    const auto red = _mm256_set1_ps (wr), green = _mm256_set1_ps (wg), blue = _mm256_set1_ps (wb);
    const auto share = _mm256_set1_ps (strength), keep = _mm256_set1_ps (1.0f - strength);
    int x = x0;
    for (; x + 7 <= x1; x += 8)
    {
        // All eight source pixels are loaded before the store below, so in and out may be the same
        // row.
        SxEightPixels p (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in + 4 * x)));
        // This array starts at red, while p.channel has alpha at 0 and red at 1; hence the c - 1
        // in the mixing loop.
        const __m256 channel[3] = { _mm256_cvtepi32_ps (p.channel[1]), _mm256_cvtepi32_ps (p.channel[2]), _mm256_cvtepi32_ps (p.channel[3]) };
        // Green and red are added first, then blue, as in the scalar loop. Float addition depends
        // on order, so another order could change the truncated grey and make pixels differ
        // between the two loops.
        const auto sum = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (channel[1], green), _mm256_mul_ps (channel[0], red)),
                                        _mm256_mul_ps (channel[2], blue));
        // The grey is cut to a whole byte before it is scaled by strength, which matches the
        // scalar path's two separate truncations.
        const auto grey = _mm256_mul_ps (_mm256_cvtepi32_ps (sxTruncateToBytes8 (sum)), share);
        for (int c = 1; c < 4; ++c)
            p.channel[c] = sxTruncateToBytes8 (_mm256_add_ps (_mm256_mul_ps (channel[c - 1], keep), grey));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + 4 * x), p.words());
    }
    return x;
}

/** screenBlend's pixels 0 .. count - 1 of a row, eight at a time; gives where it stopped. */
__attribute__ ((target ("avx2"))) int screenRowAvx2 (juce::uint8* out, const juce::uint8* base, const juce::uint32* overlay, int count) noexcept
{
    const auto top = _mm256_set1_ps (255.0f), one = _mm256_set1_ps (1.0f);
    const auto all255 = _mm256_set1_epi32 (255);
    int x = 0;
    // Here count is exclusive, unlike the inclusive right edge taken by the tint and desaturate
    // rows.
    for (; x + 8 <= count; x += 8)
    {
        const SxEightPixels o (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (overlay + x)));
        const SxEightPixels b (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (base + 4 * x)));
        auto* at = reinterpret_cast<__m256i*> (out + 4 * x);
        SxEightPixels p (_mm256_loadu_si256 (at));
        // The blend share differs from pixel to pixel, since it comes from each overlay pixel's
        // own alpha.
        const auto f = _mm256_div_ps (_mm256_cvtepi32_ps (o.channel[0]), top);
        const auto keep = _mm256_sub_ps (one, f);
        for (int c = 1; c < 4; ++c)
        {
            // The product is formed in integers, at most 255 * 255 = 65025, which a float also
            // holds exactly, so only the division rounds.
            const auto product = _mm256_mullo_epi32 (_mm256_sub_epi32 (all255, o.channel[c]), _mm256_sub_epi32 (all255, b.channel[c]));
            const auto screen = _mm256_cvttps_epi32 (_mm256_sub_ps (top, _mm256_div_ps (_mm256_cvtepi32_ps (product), top)));
            p.channel[c] = lerpChannel (p.channel[c], screen, f, keep);
        }
        // Alpha is not screened: it moves toward the overlay's alpha by the same share, just as
        // the scalar path does by putting oa in screen[0].
        p.channel[0] = lerpChannel (p.channel[0], o.channel[0], f, keep);
        _mm256_storeu_si256 (at, p.words());
    }
    return x;
}
#endif
} // namespace

void tintDuotone (SxImageRgbaBytes& image, juce::uint32 colour, float amount, const SxRectF* region) noexcept
{
    // The area's right and bottom edges are inclusive, which is why the pixel loops test with <=.
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    if (area.isEmpty())
        return;

    // The target depends on the sum of the three channels alone: one per sum,
    // from the same lightness expression as a pixel's.
    std::array<juce::uint32, 3 * 255 + 1> bases;
    for (int sum = 0; sum < (int) bases.size(); ++sum)
    {
        // 765 is 3 * 255, so sum 0 gives black and sum 765 gives white. The table is complete
        // before the threads start and is only read by them.
        bases[(size_t) sum] = duotoneBase ((float) sum / 765.0f, colour);
    }

    // Each pixel depends on itself alone: bands of rows give the same bytes on any number of threads.
    sxParallelRows (area.getHeight(), toneRowsPerBand, [&] (int first, int end)
    {
        // first and end count from the top of the area, not of the image, and end is exclusive.
        for (int y = area.top + first; y < area.top + end; ++y)
        {
            auto* row = image.getLine (y);
            int x = area.left;
#if defined(__x86_64__)
            // The vector loop returns the first pixel it did not do, and the scalar loop carries
            // on from there; without AVX2 the scalar loop does the whole row.
            if (sxAvx2LoopsRun())
                x = tintRowAvx2 (row, x, area.right, bases.data(), amount);
#endif
            for (; x <= area.right; ++x)
            {
                auto* p = row + 4 * x;
                const auto alpha = p[0];
                // The table entry's own alpha is replaced by the pixel's, and the saved value is
                // written back after the lerp, so rounding there cannot shift it.
                const auto base = (bases[(size_t) (p[1] + p[2] + p[3])] & 0xffffff00u) | alpha;
                lerpPixel (p, base, amount);
                p[0] = alpha;
            }
        }
    });
}

void screenBlend (SxImageRgbaBytes& image, const SxImageRgbaBytes& base, const SxImageRgbaBytes& overlay) noexcept
{
    // Only image and base must match in size. The overlay may be larger or smaller, but needs
    // pixels.
    if (! sameSize (image, base) || overlay.pixels == nullptr)
        return;
    // The overlay is read through getPixel (which answers outside its size) only
    // where it is smaller than the base; each pixel depends on its own pixels alone.
    const bool overlayCovers = overlay.width >= base.width && overlay.height >= base.height;
    sxParallelRows (base.height, toneRowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* out = image.getLine (y);
            const auto* b = base.getLine (y);
            // A null row marks an overlay that does not cover the base, which sends the whole row
            // through getPixel and past the vector loop.
            const auto* overlayRow = overlayCovers ? overlay.getLineWords (y) : nullptr;
            int x = 0;
#if defined(__x86_64__)
            if (overlayRow != nullptr && sxAvx2LoopsRun())
                x = screenRowAvx2 (out, b, overlayRow, base.width);
#endif
            for (; x < base.width; ++x)
            {
                const auto o = overlayRow != nullptr ? overlayRow[x] : overlay.getPixel (x, y);
                const int oa = sxAlpha (o);
                const int oc[4] = { oa, sxRed (o), sxGreen (o), sxBlue (o) };
                juce::uint8 screen[4] = { (juce::uint8) oa };
                // With overlay 100 and base 200, 155 * 55 = 8525, divided by 255 is 33.43, and 255
                // - 33.43 truncates to 221. The result stays within 0..255, so the cast needs no
                // clamp.
                for (int c = 1; c < 4; ++c)
                    screen[c] = (juce::uint8) (int) (255.0f - (float) ((255 - oc[c]) * (255 - b[4 * x + c])) / 255.0f);
                // The whole screen pixel is worked out before the output is written, so image may
                // be the same as base. An overlay alpha of 0 leaves the colours as they were.
                lerpPixel (out + 4 * x, wordOf (screen), (float) oa / 255.0f);
            }
        }
    });
}

void multiplyBlend (SxImageRgbaBytes& image, const SxImageRgbaBytes& base, const SxImageRgbaBytes& overlay, const SxRectF* region) noexcept
{
    if (! sameSize (image, base) || overlay.pixels == nullptr)
        return;
    const auto area = SxPixelArea::ofRegion (region, base.width, base.height);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        auto* out = image.getLine (y);
        const auto* b = base.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
        {
            const auto o = overlay.getPixel (x, y);
            const float f = (float) sxAlpha (o) / 255.0f, keep = 1.0f - f;
            // Slot 0 is the base's alpha, unmultiplied. For the colours, 128 * 200 = 25600 shifted
            // right by 8 gives 100.
            const int m[4] = { b[4 * x], (sxRed (o) * b[4 * x + 1]) >> 8, (sxGreen (o) * b[4 * x + 2]) >> 8, (sxBlue (o) * b[4 * x + 3]) >> 8 };
            auto* p = out + 4 * x;
            // A value of 200 moving toward 100 under overlay alpha 128 has f = 0.502, giving
            // 149.8, stored as 149.
            for (int c = 1; c < 4; ++c)
                p[c] = sxTruncateToByte ((float) p[c] * keep + (float) m[c] * f);
            p[0] = sxLerpAlpha ((juce::uint8) m[0], p[0], f, keep);
        }
    }
}

void desaturate (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float wr, float wg, float wb, float strength,
                 const SxRectF* region) noexcept
{
    if (! sameSize (image, source))
        return;
    const float keep = 1.0f - strength;
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    if (area.isEmpty())
        return;

    // Each pixel depends on its own source pixel alone (image may be source).
    sxParallelRows (area.getHeight(), toneRowsPerBand, [&] (int first, int end)
    {
        for (int y = area.top + first; y < area.top + end; ++y)
        {
            auto* out = image.getLine (y);
            const auto* in = source.getLine (y);
            int x = area.left;
#if defined(__x86_64__)
            if (sxAvx2LoopsRun())
                x = desaturateRowAvx2 (out, in, x, area.right, wr, wg, wb, strength);
#endif
            for (; x <= area.right; ++x)
            {
                const auto* s = in + 4 * x;
                // With weights 0.3, 0.59 and 0.11, the colour (200, 100, 50) gives 60 + 59 + 5.5 =
                // 124.5, cut to 124. All three channels are read here before any is overwritten,
                // which lets image be source.
                const float grey = (float) sxTruncateToByte ((float) s[2] * wg + (float) s[1] * wr + (float) s[3] * wb);
                auto* p = out + 4 * x;
                p[0] = s[0];
                for (int c = 1; c < 4; ++c)
                    p[c] = sxTruncateToByte ((float) s[c] * keep + grey * strength);
            }
        }
    });
}

void brightnessContrast (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float brightness, float contrast,
                         const SxRectF* region) noexcept
{
    if (! sameSize (image, source))
        return;
    juce::uint8 curve[256];
    // One table serves red, green and blue alike, so the cost per pixel is three lookups whatever
    // the settings. It is filled before the threads start.
    buildBrightnessContrastTable (curve, brightness, contrast);

    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    if (area.isEmpty())
        return;
    // Each pixel depends on its own source pixel alone (image may be source).
    sxParallelRows (area.getHeight(), toneRowsPerBand, [&] (int first, int end)
    {
        for (int y = area.top + first; y < area.top + end; ++y)
        {
            auto* out = image.getLine (y);
            const auto* in = source.getLine (y);
            for (int x = area.left; x <= area.right; ++x)
            {
                // Alpha is copied past the curve. Pixels outside the area are not copied from
                // source and keep what image already held.
                out[4 * x] = in[4 * x];
                for (int c = 1; c < 4; ++c)
                    out[4 * x + c] = curve[in[4 * x + c]];
            }
        }
    });
}

void screenUnion (SxImageAlphaByte& mask, const SxImageAlphaByte& other, const SxRectF* region) noexcept
{
    if (mask.pixels == nullptr || other.pixels == nullptr || mask.width != other.width || mask.height != other.height)
        return;
    const auto area = SxPixelArea::ofRegion (region, mask.width, mask.height);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        auto* a = mask.getLine (y);
        const auto* b = other.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
            a[x] = (juce::uint8) (a[x] + (255 - a[x]) * b[x] / 255);
    }
}

//==============================================================================
void drawColourSwatches (SxImageRgbaBytes& image, const std::vector<juce::uint32>& colours) noexcept
{
    if (image.pixels == nullptr)
        return;
    std::fill (image.pixels, image.pixels + (size_t) image.width * (size_t) image.height, 0xffffffffu);

    const int n = (int) colours.size();
    // Must come before the grid is worked out, since no colours would give zero rows and a
    // division by zero. The image is then left all white.
    if (n == 0)
        return;
    // Five colours give 2 rows and 2 columns, which hold four, so a third row is added. One extra
    // row is enough: the colours left over are fewer than rows, and columns is at least rows.
    int rows = (int) std::sqrt ((double) n);
    const int columns = n / rows;
    if (rows * columns < n)
        ++rows;
    // Whole division: 100 pixels over 3 columns gives cells of 33, and the last pixel column stays
    // white. With more columns than pixels the cell width is 0 and nothing is drawn over the
    // white.
    const int cellWidth = image.width / columns, cellHeight = image.height / rows;

    // Cells are filled directly: a first cell of (0, 0, 0, 0) given as a region would mean the whole image.
    for (int k = 0; k < n; ++k)
    {
        const int r = k / columns, c = k % columns;
        for (int y = r * cellHeight; y < (r + 1) * cellHeight && y < image.height; ++y)
            std::fill (image.getLineWords (y) + c * cellWidth, image.getLineWords (y) + std::min ((c + 1) * cellWidth, image.width),
                       colours[(size_t) k]);
    }
}

//==============================================================================
double spotRound (double x, double y) noexcept { return 1.0 - (x * x + y * y); }
// x is ignored, so the value is 0 along the middle line and rises to 1 at the top and bottom
// edges.
double spotLine (double, double y) noexcept { return std::abs (y); }

double spotDiamond (double x, double y) noexcept
{
    const double s = std::abs (x) + std::abs (y);
    // Two parabolas joined at s = 1, where both give 0.5. The value climbs from 0 at the centre to
    // 1 at the corners, where s = 2; s = 0.5 gives 0.125 and s = 1.5 gives 0.875.
    return (s <= 1.0 ? 2.0 * s * s : 2.0 * s * s - 4.0 * (s - 1.0) * (s - 1.0)) * 0.25;
}

double spotEuclideanSquare (double x, double y) noexcept
{
    const double a = std::abs (x), b = std::abs (y);
    // Inside the diamond a + b <= 1 the value falls with distance from the centre, where it is 1;
    // outside, it depends on distance from the nearest corner, where it is -1. So (0.5, 0.5) gives
    // 0.5 and (0.6, 0.6) gives -0.68.
    return a + b > 1.0 ? (a - 1.0) * (a - 1.0) + (b - 1.0) * (b - 1.0) - 1.0 : 1.0 - (a * a + b * b);
}

double spotEuclideanDiamond (double x, double y) noexcept
{
    const double a = std::abs (x), b = std::abs (y);
    // Three zones by a + b: round about the centre, straight-edged between, round about the
    // corners. For example (0.25, 0.25) gives 0.875, (0.5, 0.5) gives 0.12 and (0.75, 0.75) gives
    // -0.875.
    if (a + b <= 0.75)
        return 1.0 - (a * a + b * b);
    if (a + b <= 1.23)
        return 1.0 - (0.76 * b + a);
    return (a - 1.0) * (a - 1.0) + (b - 1.0) * (b - 1.0) - 1.0;
}

const std::array<SxSpotFunction, 5>& getSpotFunctions() noexcept
{
    // Built once, on the first call, even if several threads make it together; the reference
    // returned stays valid until the program ends.
    static const std::array<SxSpotFunction, 5> table { {
        { "Round", spotRound, { 0.22, 0.5, 0.9 }, 0 },
        { "Line", spotLine, { 0.15, 0.5, 0.8 }, 0 },
        { "Diamond", spotDiamond, { 0.15, 0.5, 0.8 }, 1 },
        { "PS Square (Euclidean Dot)", spotEuclideanSquare, { 0.15, 0.5, 0.9 }, 0 },
        { "PS Diamond", spotEuclideanDiamond, { 0.15, 0.5, 0.9 }, 0 },
    } };
    return table;
}

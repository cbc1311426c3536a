// Lab, HSL and the hue-sector adjustment.
#include "imaging/SxColourSpaces.h"
#include "imaging/SxHueRangeLanes.h"

#include "core/SxNumeric.h"
#include "imaging/SxLabCurve.h"
#include "imaging/SxParallel.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr double linearLimit = 0.0404482362771076;
constexpr int rowsPerBand = 16;
constexpr juce::int64 streamedLabBytes = 16ll << 20; // more than a core's share of the caches
constexpr int memoRetryRows = 64;
/** A memo row costs a vector row and a little more when it knows no colour: it goes on
    while it knows at least a quarter (a photograph's row after a cold start), and rows of
    random colours, where it knows hardly any, go eight at a time. */
constexpr bool memoPaysFor (int misses, int width) noexcept { return 4 * misses < 3 * width; }
constexpr int sectorCount = 6;
constexpr int sectorBounds[sectorCount + 1] = { 21, 64, 106, 149, 192, 234, 255 };
constexpr double sectorUnits = 21.0; // hue units a blend width of 100 percent spans

double linearise (double c) noexcept { return c <= linearLimit ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4); }

/** The linear value of each byte as rgbToXyz computes it from byte / 255.0f. */
const std::array<double, 256>& linearTable()
{
    static const auto table = []
    {
        std::array<double, 256> t {};
        for (int i = 0; i < 256; ++i)
            t[(size_t) i] = linearise ((double) ((float) i / 255.0f));
        return t;
    }();
    return table;
}

void linearToXyz (double r, double g, double b, float& x, float& y, float& z) noexcept
{
    x = (float) (0.41239558896741424 * r + 0.3575834307637148 * g + 0.18049264738170157 * b);
    y = (float) (0.21258623078559555 * r + 0.7151703037034108 * g + 0.07220049864333623 * b);
    z = (float) (0.019297215491746945 * r + 0.11918386458084854 * g + 0.9504971251315798 * b);
}

struct Lab
{
    float l, a, b;
};

/** L, a, b from the curve's values of x / white X, y and z / white Z. */
void labOfCurveValues (float fx, float fy, float fz, float& l, float& a, float& b) noexcept
{
    l = 116.0f * fy - 16.0f;
    a = 500.0f * (fx - fy);
    b = 200.0f * (fy - fz);
}

Lab labOfBytes (int r, int g, int b) noexcept
{
    const auto& lin = linearTable();
    float x, y, z;
    linearToXyz (lin[(size_t) r], lin[(size_t) g], lin[(size_t) b], x, y, z);
    Lab lab;
    xyzToLab (x, y, z, lab.l, lab.a, lab.b);
    return lab;
}

/** Not inlined: inside the vector rows' functions the compiler would fuse its multiplies
    and adds, which the plain formula rounds one by one. */
[[gnu::noinline]] void labOfPixel (const juce::uint8* in, float* out) noexcept
{
    const auto value = labOfBytes (in[1], in[2], in[3]);
    out[0] = (float) in[0];
    out[1] = value.l;
    out[2] = value.a;
    out[3] = value.b;
}

/** Photographs repeat colours (greys above all): a small direct-mapped memo of
    colour -> Lab gives the same floats faster. */
struct ColourMemo
{
    static constexpr int bits = 16;
    std::vector<juce::uint32> keys = std::vector<juce::uint32> ((size_t) 1 << bits, 0xffffffffu);
    std::vector<Lab> values = std::vector<Lab> ((size_t) 1 << bits);

    /** The thread's memo, emptied: kept between conversions, as fresh pages cost more than emptying. */
    static ColourMemo& emptiedForThisThread()
    {
        thread_local ColourMemo memo;
        std::fill (memo.keys.begin(), memo.keys.end(), 0xffffffffu); // no colour key has its top byte set
        return memo;
    }
};

juce::uint32 memoKey (const juce::uint8* pixel) noexcept
{
    return (juce::uint32) pixel[1] | ((juce::uint32) pixel[2] << 8) | ((juce::uint32) pixel[3] << 16);
}

/** A memo's slot for a colour key: the top bits of the key times 2^32 over the golden ratio. */
template <int bits>
size_t slotOf (juce::uint32 key) noexcept
{
    return (size_t) ((key * 2654435761u) >> (32 - bits));
}

#if SX_LAB_CURVE_AVX2
/** One channel's share of a pixel's (X, Y, Z) in double, for each channel and byte: the
    three shares of a pixel added red, green, blue are linearToXyz's sums bit for bit (the
    same products, added in the same order), from three loads instead of nine products. */
struct alignas (32) XyzShare
{
    double xyz[4];
};

const XyzShare* xyzShares()
{
    static const auto shares = []
    {
        const double rows[3][3] = { { 0.41239558896741424, 0.3575834307637148, 0.18049264738170157 },
                                    { 0.21258623078559555, 0.7151703037034108, 0.07220049864333623 },
                                    { 0.019297215491746945, 0.11918386458084854, 0.9504971251315798 } };
        const auto& lin = linearTable();
        std::vector<XyzShare> table (3 * 256);
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                table[(size_t) (256 * c + v)] = { { rows[0][c] * lin[(size_t) v], rows[1][c] * lin[(size_t) v], rows[2][c] * lin[(size_t) v], 0.0 } };
        return table;
    }();
    return shares.data();
}

/** Eight pixels of which the AVX2 curve was unsure of some values: the curve's inputs
    and values of every lane, and per channel the lanes (bit k for lane k) to redo. */
struct UnsureEight
{
    alignas (32) float t[3][8];
    alignas (32) float f[3][8];
    int lanes[3];
    int x;
};

/** Redoes the unsure values of a group with the power call and writes the pixels' L, a,
    b again. Not inlined, as labOfPixel. */
[[gnu::noinline]] void redoUnsureEight (const UnsureEight& group, float* out) noexcept
{
    for (int lanes = group.lanes[0] | group.lanes[1] | group.lanes[2]; lanes != 0; lanes &= lanes - 1)
    {
        const int k = std::countr_zero ((unsigned) lanes);
        float f[3];
        for (int c = 0; c < 3; ++c)
            f[c] = (group.lanes[c] >> k & 1) != 0 ? SxLabCurve::formula (group.t[c][k]) : group.f[c][k];
        float* pixel = out + 4 * (group.x + k);
        labOfCurveValues (f[0], f[1], f[2], pixel[1], pixel[2], pixel[3]);
    }
}

/** labOfBytes for eight pixels on the AVX2 tier: X, Y, Z of each pixel from its shares,
    turned into eight-lane rows for SxLabCurve::exact8, and (alpha, L, a, b) turned back
    into pixels. Where the curve is unsure of a value, notes the group in unsure and
    returns true. */
template <bool stream>
__attribute__ ((target ("avx2,fma"), always_inline)) inline bool labOfEightPixelsAvx2 (const juce::uint8* in, float* out, const XyzShare* shares,
                                                                                      UnsureEight& unsure) noexcept
{
    __m256 pairs[4]; // pixels k and k + 4, (X, Y, Z, 0) each
    for (int k = 0; k < 4; ++k)
    {
        const auto xyzOf = [&] (const juce::uint8* p) __attribute__ ((target ("avx2,fma")))
        {
            return _mm256_cvtpd_ps (_mm256_add_pd (_mm256_add_pd (_mm256_load_pd (shares[p[1]].xyz), _mm256_load_pd (shares[256 + p[2]].xyz)),
                                                   _mm256_load_pd (shares[512 + p[3]].xyz)));
        };
        pairs[k] = _mm256_insertf128_ps (_mm256_castps128_ps256 (xyzOf (in + 4 * k)), xyzOf (in + 4 * k + 16), 1);
    }
    const __m256 xy01 = _mm256_unpacklo_ps (pairs[0], pairs[1]), xy23 = _mm256_unpacklo_ps (pairs[2], pairs[3]);
    const __m256 z01 = _mm256_unpackhi_ps (pairs[0], pairs[1]), z23 = _mm256_unpackhi_ps (pairs[2], pairs[3]);
    const __m256 t[3] = { _mm256_div_ps (_mm256_shuffle_ps (xy01, xy23, 0x44), _mm256_set1_ps (0.950456f)), _mm256_shuffle_ps (xy01, xy23, 0xee),
                          _mm256_div_ps (_mm256_shuffle_ps (z01, z23, 0x44), _mm256_set1_ps (1.088754f)) };
    __m256 f[3];
    SxLabCurve::exactOfRows<3, false> (t, f, unsure.lanes); // t lies in 0 .. 1.0003
    const __m256 fx = f[0], fy = f[1], fz = f[2];
    const __m256i pixels = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in));
    const __m256 alpha = _mm256_cvtepi32_ps (_mm256_and_si256 (pixels, _mm256_set1_epi32 (0xff)));
    const __m256 l = _mm256_sub_ps (SxLabCurve::apart (_mm256_mul_ps (_mm256_set1_ps (116.0f), fy)), _mm256_set1_ps (16.0f));
    const __m256 a = _mm256_mul_ps (_mm256_set1_ps (500.0f), _mm256_sub_ps (fx, fy));
    const __m256 b = _mm256_mul_ps (_mm256_set1_ps (200.0f), _mm256_sub_ps (fy, fz));
    // Lanes k and k + 4 of each row hold pixel k and k + 4: back to (alpha, L, a, b) per pixel.
    const __m256 alphaL01 = _mm256_unpacklo_ps (alpha, l), ab01 = _mm256_unpacklo_ps (a, b);
    const __m256 alphaL23 = _mm256_unpackhi_ps (alpha, l), ab23 = _mm256_unpackhi_ps (a, b);
    const __m256 p0 = _mm256_shuffle_ps (alphaL01, ab01, 0x44), p1 = _mm256_shuffle_ps (alphaL01, ab01, 0xee);
    const __m256 p2 = _mm256_shuffle_ps (alphaL23, ab23, 0x44), p3 = _mm256_shuffle_ps (alphaL23, ab23, 0xee);
    const __m256 rows[4] = { _mm256_permute2f128_ps (p0, p1, 0x20), _mm256_permute2f128_ps (p2, p3, 0x20),
                             _mm256_permute2f128_ps (p0, p1, 0x31), _mm256_permute2f128_ps (p2, p3, 0x31) };
    for (int k = 0; k < 4; ++k)
    {
        if constexpr (stream)
            _mm256_stream_ps (out + 8 * k, rows[k]);
        else
            _mm256_storeu_ps (out + 8 * k, rows[k]);
    }
    if ((unsure.lanes[0] | unsure.lanes[1] | unsure.lanes[2]) == 0)
        return false;
    for (int c = 0; c < 3; ++c)
    {
        _mm256_store_ps (unsure.t[c], t[c]);
        _mm256_store_ps (unsure.f[c], f[c]);
    }
    return true;
}
#endif

#if SX_LAB_CURVE_AVX2
/** labOfPixel with the curve from its table form (the same floats, the power call only
    where that is unsure); not inlined, as labOfPixel. */
[[gnu::noinline]] void labOfPixelByTable (const juce::uint8* in, float* out, const SxLabCurve& curve) noexcept
{
    const auto& lin = linearTable();
    float x, y, z;
    linearToXyz (lin[in[1]], lin[in[2]], lin[in[3]], x, y, z);
    out[0] = (float) in[0];
    labOfCurveValues (curve.exact (x / 0.950456f), curve.exact (y), curve.exact (z / 1.088754f), out[1], out[2], out[3]);
}

/** labOfBytes for eight pixels with AVX-512: the linear values and XYZ in double lanes,
    the quotients by the white in float as the formula has them, the curve from
    SxLabCurve::exactOfEight. Returns the pixels (bit k for pixel k) with a curve value it
    is unsure of, for labOfPixelByTable. */
template <bool stream>
__attribute__ ((target ("avx512f"), always_inline)) inline __mmask8 labOfEightPixelsWide (const juce::uint8* in, float* out, const SxLabCurve& curve) noexcept
{
    const auto& lin = linearTable();
    const __m256i pixels = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in));
    const __m256i low = _mm256_set1_epi32 (0xff);
    const auto channel = [&] (int shift) __attribute__ ((target ("avx512f")))
    {
        return _mm512_i32gather_pd (_mm256_and_si256 (_mm256_srli_epi32 (pixels, shift), low), lin.data(), 8);
    };
    const __m512d r = channel (8), g = channel (16), b = channel (24);
    const auto row = [&] (double cr, double cg, double cb) __attribute__ ((target ("avx512f")))
    {
        return _mm512_cvtpd_ps (_mm512_add_pd (_mm512_add_pd (_mm512_mul_pd (_mm512_set1_pd (cr), r), _mm512_mul_pd (_mm512_set1_pd (cg), g)),
                                               _mm512_mul_pd (_mm512_set1_pd (cb), b)));
    };
    const __m256 t[3] = { _mm256_div_ps (row (0.41239558896741424, 0.3575834307637148, 0.18049264738170157), _mm256_set1_ps (0.950456f)),
                          row (0.21258623078559555, 0.7151703037034108, 0.07220049864333623),
                          _mm256_div_ps (row (0.019297215491746945, 0.11918386458084854, 0.9504971251315798), _mm256_set1_ps (1.088754f)) };
    __m256 f[3];
    __mmask8 unsure[3];
    for (int c = 0; c < 3; ++c)
        f[c] = curve.exactOfEight (t[c], unsure[c]);
    const __m256 alpha = _mm256_cvtepi32_ps (_mm256_and_si256 (pixels, low));
    const __m256 l = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (116.0f), f[1]), _mm256_set1_ps (16.0f));
    const __m256 a = _mm256_mul_ps (_mm256_set1_ps (500.0f), _mm256_sub_ps (f[0], f[1]));
    const __m256 bb = _mm256_mul_ps (_mm256_set1_ps (200.0f), _mm256_sub_ps (f[1], f[2]));
    const __m512 alphaL = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (alpha)), _mm256_castps_pd (l), 1));
    const __m512 ab = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (a)), _mm256_castps_pd (bb), 1));
    const __m512i firstFour = _mm512_setr_epi32 (0, 8, 16, 24, 1, 9, 17, 25, 2, 10, 18, 26, 3, 11, 19, 27);
    const __m512 firstHalf = _mm512_permutex2var_ps (alphaL, firstFour, ab);
    const __m512 secondHalf = _mm512_permutex2var_ps (alphaL, _mm512_add_epi32 (firstFour, _mm512_set1_epi32 (4)), ab);
    if constexpr (stream)
    {
        _mm512_stream_ps (out, firstHalf);
        _mm512_stream_ps (out + 16, secondHalf);
    }
    else
    {
        _mm512_storeu_ps (out, firstHalf);
        _mm512_storeu_ps (out + 16, secondHalf);
    }
    return (__mmask8) (unsure[0] | unsure[1] | unsure[2]);
}

/** Pixels per stretch of a wide row: its doubtful pixels are noted and redone after it, out
    of the loop whose registers a call would clobber. */
constexpr int labRowStretch = 1024;

/** The walk the wide rows share: pixels one by one until a streamed row's stores are
    aligned to alignment bytes, then stretches of eights, each converted and its doubtful
    pixels redone by stretchOf (x, end), the fence that ends the streaming stores, and the
    tail one by one. A Lab image far larger than the caches goes to memory past them
    (streaming stores): its lines would be read in only to be overwritten, which costs
    more than the conversion itself. */
template <std::uintptr_t alignment, typename Stretch>
[[gnu::always_inline]] inline void walkLabRow (const juce::uint8* in, float* out, int width, bool stream, Stretch&& stretchOf) noexcept
{
    int x = 0;
    if (stream)
        for (; x < width && (reinterpret_cast<std::uintptr_t> (out + 4 * x) & (alignment - 1)) != 0; ++x)
            labOfPixel (in + 4 * x, out + 4 * x);
    while (x + 8 <= width)
    {
        const int end = x + std::min (labRowStretch, (width - x) / 8 * 8);
        stretchOf (x, end);
        x = end;
    }
    if (stream)
        _mm_sfence();
    for (; x < width; ++x)
        labOfPixel (in + 4 * x, out + 4 * x);
}

/** A row through labOfEightPixelsWide, whole lines of the cache streamed. */
__attribute__ ((target ("avx512f"))) void labOfRowWide (const juce::uint8* in, float* out, int width, bool stream, const SxLabCurve& curve) noexcept
{
    std::array<int, labRowStretch + 16> unsure;
    walkLabRow<64> (in, out, width, stream, [&] (int x, int end) __attribute__ ((target ("avx512f")))
    {
        const __m512i lanes = _mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        int count = 0;
        const auto note = [&] (__mmask8 pixels) __attribute__ ((target ("avx512f")))
        {
            _mm512_storeu_si512 (unsure.data() + count, _mm512_maskz_compress_epi32 ((__mmask16) pixels, _mm512_add_epi32 (_mm512_set1_epi32 (x), lanes)));
            count += std::popcount ((unsigned) pixels);
        };
        if (stream)
            for (; x < end; x += 8)
                note (labOfEightPixelsWide<true> (in + 4 * x, out + 4 * x, curve));
        else
            for (; x < end; x += 8)
                note (labOfEightPixelsWide<false> (in + 4 * x, out + 4 * x, curve));
        for (int k = 0; k < count; ++k)
            labOfPixelByTable (in + 4 * unsure[(size_t) k], out + 4 * unsure[(size_t) k], curve);
    });
}
#endif

#if SX_LAB_CURVE_AVX2
/** A row through labOfEightPixelsAvx2, streamed past the caches as labOfRowWide is. */
__attribute__ ((target ("avx2,fma"))) void labOfRowAvx2 (const juce::uint8* in, float* out, int width, bool stream) noexcept
{
    std::array<UnsureEight, labRowStretch / 8 + 1> unsure;
    const auto* shares = xyzShares();
    walkLabRow<32> (in, out, width, stream, [&] (int x, int end) __attribute__ ((target ("avx2,fma")))
    {
        size_t count = 0;
        if (stream)
            for (; x < end; x += 8)
            {
                unsure[count].x = x;
                count += labOfEightPixelsAvx2<true> (in + 4 * x, out + 4 * x, shares, unsure[count]) ? 1 : 0;
            }
        else
            for (; x < end; x += 8)
            {
                unsure[count].x = x;
                count += labOfEightPixelsAvx2<false> (in + 4 * x, out + 4 * x, shares, unsure[count]) ? 1 : 0;
            }
        for (size_t k = 0; k < count; ++k)
            redoUnsureEight (unsure[k], out);
    });
}

/** The AVX2 tier's memo of colour -> Lab for photographs, whose neighbouring pixels
    repeat a few colours: one entry (colour, L, a, b) per slot. Each entry is right
    whenever it is found, so the thread keeps it from one conversion to the next. */
struct alignas (16) LabMemoEntry
{
    juce::uint32 key;
    float l, a, b;
};

struct LabMemo
{
    static constexpr int bits = 14; // 256 KB: within a core's second-level cache
    std::vector<LabMemoEntry> entries = std::vector<LabMemoEntry> ((size_t) 1 << bits, LabMemoEntry { 0xffffffffu, 0.0f, 0.0f, 0.0f });

    static LabMemo& forThisThread()
    {
        thread_local LabMemo memo;
        return memo;
    }
};

/** A row through the memo: colours it knows are copied, the others go eight at a time
    through labOfEightPixelsAvx2 and into the memo. Returns how many it did not know. */
template <bool stream>
__attribute__ ((target ("avx2,fma"))) int labOfRowByMemoAvx2 (const juce::uint8* in, float* out, int width, LabMemo& memo) noexcept
{
    constexpr int stretch = 1024;
    std::array<int, stretch> missed;
    auto* entries = memo.entries.data();
    const auto* shares = xyzShares();
    int misses = 0;
    for (int first = 0; first < width; first += stretch)
    {
        const int end = std::min (width, first + stretch);
        int count = 0;
        for (int x = first; x < end; ++x)
        {
            juce::uint32 word;
            std::memcpy (&word, in + 4 * x, 4);
            const auto key = word >> 8;
            const auto& entry = entries[slotOf<LabMemo::bits> (key)];
            if (entry.key == key)
            {
                const __m128 known = _mm_load_ps (reinterpret_cast<const float*> (&entry));
                const __m128 pixel = _mm_move_ss (known, _mm_cvtsi32_ss (known, (int) (word & 0xff)));
                if constexpr (stream)
                    _mm_stream_ps (out + 4 * x, pixel);
                else
                    _mm_storeu_ps (out + 4 * x, pixel);
            }
            else
                missed[(size_t) count++] = x;
        }
        misses += count;
        if (stream)
            _mm_sfence();
        for (int k = 0; k < count; k += 8)
        {
            const int n = std::min (8, count - k);
            alignas (32) juce::uint32 words[8];
            alignas (32) float lab[32];
            for (int j = 0; j < 8; ++j)
                std::memcpy (words + j, in + 4 * missed[(size_t) (k + std::min (j, n - 1))], 4);
            UnsureEight unsure;
            unsure.x = 0;
            if (labOfEightPixelsAvx2<false> (reinterpret_cast<const juce::uint8*> (words), lab, shares, unsure))
                redoUnsureEight (unsure, lab);
            for (int j = 0; j < n; ++j)
            {
                std::memcpy (out + 4 * missed[(size_t) (k + j)], lab + 4 * j, 16);
                const auto key = words[j] >> 8;
                entries[slotOf<LabMemo::bits> (key)] = { key, lab[4 * j + 1], lab[4 * j + 2], lab[4 * j + 3] };
            }
        }
    }
    return misses;
}
#endif

/** HSL to RGB with channels v * 255 either truncated or rounded (the sector adjustment rounds). */
float hueToChannel (float m1, float m2, float h) noexcept
{
    if (h > 255.0f)
        h -= 255.0f;
    if (h < 0.0f)
        h += 255.0f;
    if (h < 42.5f)
        return m1 + (m2 - m1) * h / 42.5f;
    if (h < 127.5f)
        return m2;
    if (h < 170.0f)
        return m1 + (m2 - m1) * (170.0f - h) / 42.5f;
    return m1;
}

void hslToRgb (float h, float l, float s, float rounding, juce::uint8* rgb) noexcept
{
    if (s == 0.0f)
    {
        rgb[0] = rgb[1] = rgb[2] = sxTruncateToByte (l);
        return;
    }
    const float m2 = l < 128.0f ? (s + 255.0f) * l / 65025.0f : (s + l - s * l / 255.0f) / 255.0f;
    const float m1 = l / 127.5f - m2;
    rgb[0] = sxTruncateToByte (hueToChannel (m1, m2, h + 85.0f) * 255.0f + rounding);
    rgb[1] = sxTruncateToByte (hueToChannel (m1, m2, h) * 255.0f + rounding);
    rgb[2] = sxTruncateToByte (hueToChannel (m1, m2, h - 85.0f) * 255.0f + rounding);
}

struct Hsl
{
    float h, l, s;
};

Hsl hslOf (int r, int g, int b) noexcept
{
    const int mx = std::max ({ r, g, b }), mn = std::min ({ r, g, b });
    const float l = (float) (mx + mn) * 0.5f;
    if (mx == mn)
        return { 0.0f, l, 0.0f };
    const float d = (float) (mx - mn);
    const float g2 = l < 128.0f ? (float) (mx + mn) : (float) (511 - mx - mn);
    float h = r == mx ? (float) (g - b) / d : (g == mx ? (float) (b - r) / d + 2.0f : (float) (r - g) / d + 4.0f);
    h *= 42.5f;
    if (h < 0.0f)
        h += 255.0f;
    if (h > 255.0f)
        h -= 255.0f;
    return { h, l, d * 255.0f / g2 };
}

int wrapHue (juce::int64 v) noexcept { return (int) (((v % 255) + 255) % 255); }
} // namespace

//==============================================================================
void rgbToXyz (float r, float g, float b, float& x, float& y, float& z) noexcept
{
    linearToXyz (linearise (r), linearise (g), linearise (b), x, y, z);
}

void bytesToXyz (const juce::uint8* rgb, float& x, float& y, float& z) noexcept
{
    const auto& lin = linearTable();
    linearToXyz (lin[rgb[0]], lin[rgb[1]], lin[rgb[2]], x, y, z);
}

double linearOfByte (juce::uint8 channel) noexcept { return linearTable()[channel]; }

void xyzToLab (float x, float y, float z, float& l, float& a, float& b) noexcept
{
    labOfCurveValues (SxLabCurve::formula (x / 0.950456f), SxLabCurve::formula (y), SxLabCurve::formula (z / 1.088754f), l, a, b);
}

void toLab (const SxImageRgbaBytes& image, SxImageRgbaFloat& lab) noexcept
{
    if (image.pixels == nullptr || lab.pixels == nullptr || image.width != lab.width || image.height != lab.height)
        return;

#if SX_LAB_CURVE_AVX2
    // With AVX-512 eight pixels cost less than a memo look-up of one: every row goes that way.
    // On the AVX2 tier a photograph's rows go through the memo, which misses one colour in
    // fifty there; rows of random colours, where it hardly ever knows one, go eight at a
    // time, and the memo is tried again now and then.
    if (sxAvx2LoopsRun())
    {
        const auto& curve = SxLabCurve::instance();
        const bool stream = (juce::int64) lab.width * lab.height * 4 * (juce::int64) sizeof (float) > streamedLabBytes;
        const bool wide = sxAvx512LoopsRun();
        const bool streamRows = stream && (reinterpret_cast<std::uintptr_t> (lab.pixels) & 15) == 0; // every pixel then starts a 16-byte block
        sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
        {
            auto& memo = LabMemo::forThisThread();
            bool memoPays = true;
            for (int y = first; y < end; ++y)
                if (wide)
                    labOfRowWide (image.getLine (y), lab.getLine (y), image.width, stream, curve);
                else if (memoPays || y % memoRetryRows == 0)
                    memoPays = memoPaysFor ((streamRows ? labOfRowByMemoAvx2<true> : labOfRowByMemoAvx2<false>) (image.getLine (y), lab.getLine (y),
                                                                                                                   image.width, memo),
                                            image.width);
                else
                    labOfRowAvx2 (image.getLine (y), lab.getLine (y), image.width, stream);
        });
        return;
    }
#endif
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        auto& memo = ColourMemo::emptiedForThisThread();
        for (int y = first; y < end; ++y)
        {
            const auto* in = image.getLine (y);
            auto* out = lab.getLine (y);
            for (int x = 0; x < image.width; ++x, in += 4, out += 4)
            {
                const auto key = memoKey (in);
                const auto slot = slotOf<ColourMemo::bits> (key);
                if (memo.keys[slot] != key)
                {
                    memo.keys[slot] = key;
                    memo.values[slot] = labOfBytes (in[1], in[2], in[3]);
                }
                out[0] = (float) in[0];
                out[1] = memo.values[slot].l;
                out[2] = memo.values[slot].a;
                out[3] = memo.values[slot].b;
            }
        }
    });
}

void selectColourRangeLab (const SxImageRgbaFloat& lab, SxImageAlphaByte& mask, const std::vector<juce::uint32>& colours, float distance) noexcept
{
    if (lab.pixels == nullptr || mask.pixels == nullptr || lab.width != mask.width || lab.height != mask.height)
        return;
    for (auto colour : colours)
    {
        const auto sample = labOfBytes ((int) (juce::uint8) (colour >> 8), (int) (juce::uint8) (colour >> 16), (int) (juce::uint8) (colour >> 24));
        for (int y = 0; y < lab.height; ++y)
        {
            const auto* in = lab.getLine (y);
            auto* out = mask.getLine (y);
            for (int x = 0; x < lab.width; ++x)
            {
                const float dl = in[4 * x + 1] - sample.l, da = in[4 * x + 2] - sample.a, db = in[4 * x + 3] - sample.b;
                if (std::sqrt (dl * dl + da * da + db * db) < distance)
                    out[x] = 255;
            }
        }
    }
}

//==============================================================================
void Pixel::toHsl (juce::uint8* p) noexcept
{
    const auto hsl = hslOf (p[1], p[2], p[3]);
    p[1] = (juce::uint8) (int) hsl.h;
    p[2] = (juce::uint8) (int) hsl.l;
    p[3] = (juce::uint8) (int) hsl.s;
}

void Pixel::fromHsl (juce::uint8* p) noexcept
{
    hslToRgb ((float) p[1], (float) p[2], (float) p[3], 0.0f, p + 1);
}

namespace
{
/** The piecewise channel of the HSL step in double; sixth is 60 on degrees, 42.5 on bytes. */
int hueChannel (double m1, double m2, double hue, double sixth) noexcept
{
    const double circle = 6.0 * sixth;
    if (hue > circle)
        hue -= circle;
    else if (hue < 0.0)
        hue += circle;
    double v;
    if (hue < sixth)
        v = m1 + (m2 - m1) * hue / sixth;
    else if (hue < 3.0 * sixth)
        v = m2;
    else if (hue < 4.0 * sixth)
        v = m1 + (m2 - m1) * (4.0 * sixth - hue) / sixth;
    else
        v = m1;
    const double out = (double) (float) v * 255.0 + 0.5;
    return out > -2147483648.0 && out < 2147483647.0 ? (int) out : 0; // far outside only for hues two circles out
}
} // namespace

int hslHueToByte (double m1, double m2, double hue) noexcept { return hueChannel (m1, m2, hue, 60.0); }
int hslHueToByte255 (double m1, double m2, double hue) noexcept { return hueChannel (m1, m2, hue, 42.5); }

void hslToRgbBytes255 (int hue, int lightness, int saturation, juce::uint8* rgb) noexcept
{
    const double L = lightness, S = saturation;
    const double m2 = lightness < 128 ? (S + 255.0) * L / 65025.0 : (L + S - L * S / 255.0) / 255.0;
    const double m1 = L / 127.5 - m2;
    rgb[0] = (juce::uint8) hslHueToByte255 (m1, m2, hue + 85.0);
    rgb[1] = (juce::uint8) hslHueToByte255 (m1, m2, hue);
    rgb[2] = (juce::uint8) hslHueToByte255 (m1, m2, hue - 85.0);
}

juce::uint8 hueToChannel255 (float m1, float m2, float hue) noexcept
{
    return sxTruncateToByte (hueToChannel (m1, m2, hue) * 255.0f);
}

void rgbToHsl255 (int& r, int& g, int& b) noexcept
{
    const auto hsl = hslOf (std::clamp (r, 0, 255), std::clamp (g, 0, 255), std::clamp (b, 0, 255));
    r = (int) (hsl.h + 0.5f);
    g = (int) (hsl.s + 0.5f);
    b = (int) (hsl.l + 0.5f);
}

void shiftHueInto (SxImageRgbaBytes& image, SxImageRgbaBytes& target, float amount) noexcept
{
    if (image.pixels == nullptr || target.pixels == nullptr || image.width != target.width || image.height != target.height)
        return;
    const float shift = amount * 100.0f;
    // Each pixel depends on itself alone, so bands of rows give the same bytes on any number of threads.
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* p = image.getLine (y);
            auto* out = target.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4, out += 4)
            {
                Pixel::toHsl (p);
                p[1] = (juce::uint8) (sxTruncate ((float) p[1] + shift) & 0xff);
                Pixel::fromHsl (p);
                std::copy (p, p + 4, out);
            }
        }
    });
}

//==============================================================================
namespace
{
/** The sector a hue byte falls in and, inside a blend zone, the neighbour it mixes with. */
struct HueSector
{
    int first = 0, second = 0;
    float weight = 0.0f; // of the second sector
    bool blend = false;
};

/** The blend half-width in hue units, a float. */
float blendHalfWidth (double blendWidth) noexcept { return (float) (blendWidth / 100.0 * sectorUnits); }

HueSector sectorOfHue (int h, float d) noexcept
{
    // The half-width is a float and the blend weight mixes float and double on purpose:
    // stored adjustments were tuned with exactly these steps.
    int first = -1, second = -1;
    float f = 0.0f;
    for (int i = 0; i <= sectorCount; ++i)
        if ((float) h < (float) sectorBounds[i] + d)
        {
            first = i;
            if (d > 1.0f && (float) h > (float) sectorBounds[i] - d)
            {
                f = (float) ((double) ((float) (h - sectorBounds[i]) + d) / (2.0 * (double) d));
                second = i + 1;
            }
            break;
        }
    if (first < 0)
        first = (h + 21) / sectorCount;
    HueSector place;
    place.blend = second >= 0 && first < sectorCount;
    place.first = first >= sectorCount ? 0 : first;
    place.second = second >= sectorCount || second < 0 ? 0 : second;
    place.weight = f;
    return place;
}

struct AdjustedHsl
{
    int hue, lightness, saturation;
};

/** The tables' hue, lightness and saturation for (h, s, l), mixed in a blend zone. */
AdjustedHsl adjustedHsl (const HueRangeAdjust& a, const HueSector& place, int h, int s, int l) noexcept
{
    const int first = place.first, second = place.second;
    if (! place.blend)
        return { a.hue[first][h], a.lightness[first][l], a.saturation[first][s] };
    const float f = place.weight, g = 1.0f - f;
    const int t = a.hue[first][h], u = a.hue[second][h];
    AdjustedHsl out;
    out.hue = std::abs (t - u) > 127 ? (int) ((float) t * g + (float) (u + 255) * f) % 255 : (int) ((float) u * f + (float) t * g);
    out.saturation = (int) ((float) a.saturation[second][s] * f + (float) a.saturation[first][s] * g);
    out.lightness = (int) ((float) a.lightness[second][l] * f + (float) a.lightness[first][l] * g);
    return out;
}

#if defined(__SSE2__)
/** rgbToHsl255 of four pixels (alpha in the low byte) with the same single-precision
    steps lane by lane: h / d + 0 equals h / d, and grey lanes are set apart. */
void hslOfFourPixels (__m128i pixels, int* h, int* s, int* l) noexcept
{
    const auto low = _mm_set1_epi32 (0xff);
    const auto r = _mm_cvtepi32_ps (_mm_and_si128 (_mm_srli_epi32 (pixels, 8), low));
    const auto g = _mm_cvtepi32_ps (_mm_and_si128 (_mm_srli_epi32 (pixels, 16), low));
    const auto b = _mm_cvtepi32_ps (_mm_srli_epi32 (pixels, 24));
    const auto mx = _mm_max_ps (_mm_max_ps (r, g), b), mn = _mm_min_ps (_mm_min_ps (r, g), b);
    const auto sum = _mm_add_ps (mx, mn);
    const auto lf = _mm_mul_ps (sum, _mm_set1_ps (0.5f));
    const auto d = _mm_sub_ps (mx, mn);
    const auto select = [] (__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps (_mm_and_ps (mask, yes), _mm_andnot_ps (mask, no)); };
    const auto g2 = select (_mm_cmplt_ps (lf, _mm_set1_ps (128.0f)), sum, _mm_sub_ps (_mm_set1_ps (511.0f), sum));
    const auto isRed = _mm_cmpeq_ps (r, mx), isGreen = _mm_andnot_ps (isRed, _mm_cmpeq_ps (g, mx));
    const auto numerator = select (isRed, _mm_sub_ps (g, b), select (isGreen, _mm_sub_ps (b, r), _mm_sub_ps (r, g)));
    const auto offset = select (isRed, _mm_setzero_ps(), select (isGreen, _mm_set1_ps (2.0f), _mm_set1_ps (4.0f)));
    const auto grey = _mm_cmpeq_ps (d, _mm_setzero_ps());
    const auto safeD = select (grey, _mm_set1_ps (1.0f), d);
    auto hf = _mm_mul_ps (_mm_add_ps (_mm_div_ps (numerator, safeD), offset), _mm_set1_ps (42.5f));
    hf = _mm_add_ps (hf, _mm_and_ps (_mm_cmplt_ps (hf, _mm_setzero_ps()), _mm_set1_ps (255.0f)));
    hf = _mm_sub_ps (hf, _mm_and_ps (_mm_cmpgt_ps (hf, _mm_set1_ps (255.0f)), _mm_set1_ps (255.0f)));
    const auto sf = _mm_div_ps (_mm_mul_ps (d, _mm_set1_ps (255.0f)), select (grey, _mm_set1_ps (1.0f), g2));
    const auto half = _mm_set1_ps (0.5f);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (h), _mm_andnot_si128 (_mm_castps_si128 (grey), _mm_cvttps_epi32 (_mm_add_ps (hf, half))));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (s), _mm_andnot_si128 (_mm_castps_si128 (grey), _mm_cvttps_epi32 (_mm_add_ps (sf, half))));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (l), _mm_cvttps_epi32 (_mm_add_ps (lf, half)));
}

/** The HSL-to-RGB step of adjustPixel for two coloured pixels (saturation above 0), in
    the same double steps as hslHueToByte255; writes red, green, blue of each. */
void rgbOfTwoHsl (const AdjustedHsl* hsl, juce::uint8* rgb0, juce::uint8* rgb1) noexcept
{
    const auto H = _mm_set_pd ((double) hsl[1].hue, (double) hsl[0].hue);
    const auto L = _mm_set_pd ((double) hsl[1].lightness, (double) hsl[0].lightness);
    const auto S = _mm_set_pd ((double) hsl[1].saturation, (double) hsl[0].saturation);
    const auto select = [] (__m128d mask, __m128d yes, __m128d no) { return _mm_or_pd (_mm_and_pd (mask, yes), _mm_andnot_pd (mask, no)); };
    const auto dark = _mm_cmplt_pd (L, _mm_set1_pd (128.0));
    const auto m2Dark = _mm_div_pd (_mm_mul_pd (_mm_add_pd (S, _mm_set1_pd (255.0)), L), _mm_set1_pd (65025.0));
    const auto m2Light = _mm_div_pd (_mm_sub_pd (_mm_add_pd (L, S), _mm_div_pd (_mm_mul_pd (L, S), _mm_set1_pd (255.0))), _mm_set1_pd (255.0));
    const auto m2 = select (dark, m2Dark, m2Light);
    const auto m1 = _mm_sub_pd (_mm_div_pd (L, _mm_set1_pd (127.5)), m2);
    const auto circle = _mm_set1_pd (255.0), sixth = _mm_set1_pd (42.5);
    int out[3][4];
    const double shifts[3] = { 85.0, 0.0, -85.0 };
    for (int c = 0; c < 3; ++c)
    {
        auto x = _mm_add_pd (H, _mm_set1_pd (shifts[c]));
        const auto over = _mm_cmpgt_pd (x, circle);
        x = select (over, _mm_sub_pd (x, circle), select (_mm_cmplt_pd (x, _mm_setzero_pd()), _mm_add_pd (x, circle), x));
        const auto rising = _mm_cmplt_pd (x, sixth);
        const auto t = select (rising, x, _mm_sub_pd (_mm_set1_pd (170.0), x));
        const auto ramp = _mm_add_pd (m1, _mm_div_pd (_mm_mul_pd (_mm_sub_pd (m2, m1), t), sixth));
        const auto v = select (rising, ramp,
                               select (_mm_cmplt_pd (x, _mm_set1_pd (127.5)), m2,
                                       select (_mm_cmplt_pd (x, _mm_set1_pd (170.0)), ramp, m1)));
        const auto rounded = _mm_cvtps_pd (_mm_cvtpd_ps (v));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out[c]),
                          _mm_cvttpd_epi32 (_mm_add_pd (_mm_mul_pd (rounded, circle), _mm_set1_pd (0.5))));
    }
    for (int c = 0; c < 3; ++c)
    {
        rgb0[c] = (juce::uint8) out[c][0];
        rgb1[c] = (juce::uint8) out[c][1];
    }
}
#endif
} // namespace

//==============================================================================
void HueRangeAdjust::buildTables() noexcept
{
    for (int n = 0; n < sectorCount; ++n)
    {
        const auto hueOffset = (juce::int64) sxTruncate ((hueShift + sectorHueShift[n]) * 255.0 / 360.0);
        const int a = sxTruncate ((lightnessAmount + sectorLightnessAmount[n]) * 127.0 / 100.0);
        const int c = sxTruncate ((sectorSaturationAmount[n] + saturationAmount) * 255.0 / 100.0);
        const int k = c < -255 ? 0 : (c < 256 ? c + 255 : 510);
        for (int i = 0; i < 256; ++i)
        {
            // A shift of several turns (settings come from files) wraps fully; 255 itself stays 255.
            const auto h = (juce::int64) i + hueOffset;
            hue[n][i] = (h >= 0 && h <= 255) ? (int) h : wrapHue (h);
            lightness[n][i] = a < -255 ? 0 : (a < 0 ? i * (a + 255) / 255 : (255 - i) * std::min (a, 255) / 255 + i);
            saturation[n][i] = std::min (i * k / 255, 255);
        }
    }
}

void HueRangeAdjust::adjustPixel (juce::uint8* pixel) const noexcept
{
    int h = pixel[1], s = pixel[2], l = pixel[3];
    rgbToHsl255 (h, s, l);
    h = std::clamp (h, 0, 255);
    s = std::clamp (s, 0, 255);
    l = std::clamp (l, 0, 255);

    const auto place = sectorOfHue (h, blendHalfWidth (blendWidth));
    const auto adjusted = adjustedHsl (*this, place, h, s, l);
    if (adjusted.saturation == 0)
    {
        pixel[1] = pixel[2] = pixel[3] = (juce::uint8) adjusted.lightness;
        return;
    }
    hslToRgbBytes255 (adjusted.hue, adjusted.lightness, adjusted.saturation, pixel + 1);
}

int HueRangeAdjust::clearSettings() noexcept
{
    hueShift = lightnessAmount = saturationAmount = blendWidth = 0.0;
    std::fill (std::begin (sectorHueShift), std::end (sectorHueShift), 0.0);
    std::fill (std::begin (sectorLightnessAmount), std::end (sectorLightnessAmount), 0.0);
    std::fill (std::begin (sectorSaturationAmount), std::end (sectorSaturationAmount), 0.0);
    return 0;
}

void HueRangeAdjust::apply (const SxImageRgbaBytes& source, SxImageRgbaBytes& target) noexcept
{
    if (source.pixels == nullptr || target.pixels == nullptr || source.width != target.width || source.height != target.height)
        return;
    buildTables();
    // Where each hue byte falls depends on the hue alone: found once, not per pixel.
    const float d = blendHalfWidth (blendWidth);
    HueSector places[256];
    int firstSector[256];
    bool blends = false;
    for (int h = 0; h < 256; ++h)
    {
        places[h] = sectorOfHue (h, d);
        firstSector[h] = places[h].first;
        blends = blends || places[h].blend;
    }

    // Each pixel depends on itself alone, so bands of rows give the same bytes on any number of threads.
    sxParallelRows (source.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* in = source.getLine (y);
            auto* out = target.getLine (y);
            int x = blends ? 0 : hueRangePixelsLanes (in, out, source.width, *this, firstSector);
            in += 4 * x;
            out += 4 * x;
#if defined(__SSE2__)
            for (; x + 4 <= source.width; x += 4, in += 16, out += 16)
            {
                alignas (16) int h[4], s[4], l[4];
                hslOfFourPixels (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (in)), h, s, l);
                AdjustedHsl adjusted[4];
                for (int k = 0; k < 4; ++k)
                    adjusted[k] = adjustedHsl (*this, places[h[k]], h[k], s[k], l[k]);
                const juce::uint8 alpha[4] = { in[0], in[4], in[8], in[12] };
                rgbOfTwoHsl (adjusted, out + 1, out + 5);
                rgbOfTwoHsl (adjusted + 2, out + 9, out + 13);
                for (int k = 0; k < 4; ++k)
                {
                    out[4 * k] = alpha[k];
                    if (adjusted[k].saturation == 0)
                        out[4 * k + 1] = out[4 * k + 2] = out[4 * k + 3] = (juce::uint8) adjusted[k].lightness;
                }
            }
#endif
            for (; x < source.width; ++x, in += 4, out += 4)
            {
                juce::uint8 pixel[4] = { in[0], in[1], in[2], in[3] };
                adjustPixel (pixel);
                std::copy (pixel, pixel + 4, out);
            }
        }
    });
}

void adjustHueRanges (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float amount) noexcept
{
    HueRangeAdjust adjust;
    adjust.saturationAmount = (double) amount * 100.0;
    adjust.apply (source, target);
}

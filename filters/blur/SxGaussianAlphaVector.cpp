// The mask Gaussian in 16-bit lanes, chosen at run time where AVX2 is there.
#include "filters/blur/SxGaussianAlphaVector.h"

#include "filters/blur/SxBlurVariants.h"
#include "imaging/SxVectorPaths.h"
#include "imaging/SxWindowSums.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
/** The samples one output reads, as lines that advance with the output: the centre,
    the lone tap at -f, and for each distance i = 1 .. f - 1 the lines at -i and +i. */
struct GaussianTerms
{
    const juce::uint16* centre = nullptr;
    const juce::uint16* edge = nullptr;
    std::vector<const juce::uint16*> before, after;
};

/** The weights as the vector loop reads them: two 16-bit weights a 32-bit word, the
    low one for the first of the two terms it multiplies. Word 0 pairs the centre with
    the edge; word g > 0 the distances 2g - 1 and 2g (the second weight 0 past the end). */
struct GaussianWeights
{
    GaussianWeights (const std::vector<int>& weights, int f, long long total)
        : centre (weights[(size_t) f]), edge (weights[0]), divisor ((int) total)
    {
        for (int i = 1; i < f; ++i)
            pair.push_back (weights[(size_t) (f - i)]);
        packed.push_back (pack (centre, edge));
        for (size_t i = 0; i < pair.size(); i += 2)
            packed.push_back (pack (pair[i], i + 1 < pair.size() ? pair[i + 1] : 0));
    }

    static juce::int32 pack (int low, int high) noexcept { return (juce::int32) (((juce::uint32) high << 16) | (juce::uint32) low); }

    int centre, edge, divisor;
    std::vector<int> pair;
    std::vector<juce::int32> packed;
};

/** One output the plain way: the integer sum and its quotient. */
juce::uint8 gaussianOne (const GaussianTerms& t, const GaussianWeights& w, int x) noexcept
{
    int sum = w.centre * t.centre[x] + w.edge * t.edge[x];
    for (size_t i = 0; i < w.pair.size(); ++i)
        sum += w.pair[i] * (t.before[i][x] + t.after[i][x]);
    return (juce::uint8) (sum / w.divisor);
}

#if defined(__x86_64__)
__attribute__ ((target ("avx2"))) inline __m256i loadWords (const juce::uint16* p) noexcept
{
    return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p));
}

/** floor (sum / divisor) of eight sums below 2^23, which float holds exactly. Below
    floatExactDivisorLimit as (sum + 0.5) times the reciprocal (see SxWindowSums.h);
    otherwise by a rounded division, whose quotient truncates to the integer one too
    (it lies at least 1 / divisor below the next whole number, more than half a float
    step at 256). */
struct EightQuotients
{
    explicit EightQuotients (int d) noexcept : divisor ((float) d), reciprocal (1.0f / (float) d), byReciprocal (d < (int) floatExactDivisorLimit) {}

    __attribute__ ((target ("avx2"))) __m256i operator() (__m256i sums) const noexcept
    {
        const auto s = _mm256_cvtepi32_ps (sums);
        if (byReciprocal)
            return _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_add_ps (s, _mm256_set1_ps (0.5f)), _mm256_set1_ps (reciprocal)));
        return _mm256_cvttps_epi32 (_mm256_div_ps (s, _mm256_set1_ps (divisor)));
    }

    float divisor, reciprocal;
    bool byReciprocal;
};

/** Outputs x .. end - 1, sixteen at a time; returns where the vector loop stopped. */
__attribute__ ((target ("avx2"))) int gaussianSixteens (const GaussianTerms& t, const GaussianWeights& w, int x, int end,
                                                        juce::uint8* out) noexcept
{
    const EightQuotients divide (w.divisor);
    const size_t pairs = w.pair.size();
    for (; x + 16 <= end; x += 16)
    {
        const auto c = loadWords (t.centre + x), e = loadWords (t.edge + x);
        const auto w0 = _mm256_set1_epi32 (w.packed[0]);
        auto lo = _mm256_madd_epi16 (_mm256_unpacklo_epi16 (c, e), w0);
        auto hi = _mm256_madd_epi16 (_mm256_unpackhi_epi16 (c, e), w0);
        size_t i = 0;
        for (int g = 1; i < pairs; i += 2, ++g)
        {
            const auto p = _mm256_add_epi16 (loadWords (t.before[i] + x), loadWords (t.after[i] + x));
            const auto q = i + 1 < pairs ? _mm256_add_epi16 (loadWords (t.before[i + 1] + x), loadWords (t.after[i + 1] + x)) : p;
            const auto wg = _mm256_set1_epi32 (w.packed[(size_t) g]);
            lo = _mm256_add_epi32 (lo, _mm256_madd_epi16 (_mm256_unpacklo_epi16 (p, q), wg));
            hi = _mm256_add_epi32 (hi, _mm256_madd_epi16 (_mm256_unpackhi_epi16 (p, q), wg));
        }
        const auto words = _mm256_packus_epi32 (divide (lo), divide (hi)); // the unpacks' order undone
        const auto bytes = _mm256_packus_epi16 (words, words);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), _mm256_castsi256_si128 (_mm256_permute4x64_epi64 (bytes, 0x08)));
    }
    return x;
}

__attribute__ ((target ("avx2"))) void widenBytesAvx2 (juce::uint16* to, const juce::uint8* from, int n) noexcept
{
    int x = 0;
    for (; x + 16 <= n; x += 16)
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (to + x),
                             _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + x))));
    for (; x < n; ++x)
        to[x] = from[x];
}

__attribute__ ((target ("avx512f,avx512bw"))) inline __m512i load (const juce::uint16* p) noexcept { return _mm512_loadu_si512 (p); }

/** EightQuotients' steps on sixteen sums. */
__attribute__ ((target ("avx512f,avx512bw"))) inline __m512i divideSixteen (__m512i sums, const EightQuotients& q) noexcept
{
    const auto v = _mm512_cvtepi32_ps (sums);
    return _mm512_cvttps_epi32 (q.byReciprocal ? _mm512_mul_ps (_mm512_add_ps (v, _mm512_set1_ps (0.5f)), _mm512_set1_ps (q.reciprocal))
                                               : _mm512_div_ps (v, _mm512_set1_ps (q.divisor)));
}

/** The same steps as gaussianSixteens, 32 outputs at a time (AVX-512 with its byte and word instructions). */
__attribute__ ((target ("avx512f,avx512bw"))) int gaussianThirtyTwos (const GaussianTerms& t, const GaussianWeights& w, int x,
                                                                      int end, juce::uint8* out) noexcept
{
    const EightQuotients quotients (w.divisor);
    const size_t pairs = w.pair.size();
    for (; x + 32 <= end; x += 32)
    {
        const auto c = load (t.centre + x), e = load (t.edge + x);
        const auto w0 = _mm512_set1_epi32 (w.packed[0]);
        auto lo = _mm512_madd_epi16 (_mm512_unpacklo_epi16 (c, e), w0);
        auto hi = _mm512_madd_epi16 (_mm512_unpackhi_epi16 (c, e), w0);
        size_t i = 0;
        for (int g = 1; i < pairs; i += 2, ++g)
        {
            const auto p = _mm512_add_epi16 (load (t.before[i] + x), load (t.after[i] + x));
            const auto q = i + 1 < pairs ? _mm512_add_epi16 (load (t.before[i + 1] + x), load (t.after[i + 1] + x)) : p;
            const auto wg = _mm512_set1_epi32 (w.packed[(size_t) g]);
            lo = _mm512_add_epi32 (lo, _mm512_madd_epi16 (_mm512_unpacklo_epi16 (p, q), wg));
            hi = _mm512_add_epi32 (hi, _mm512_madd_epi16 (_mm512_unpackhi_epi16 (p, q), wg));
        }
        const auto words = _mm512_packus_epi32 (divideSixteen (lo, quotients), divideSixteen (hi, quotients)); // the unpacks' order undone
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + x), _mm512_cvtepi16_epi8 (words));
    }
    return x;
}

void gaussianLine (const GaussianTerms& t, const GaussianWeights& w, int n, juce::uint8* out, bool avx512) noexcept
{
    int x = avx512 ? gaussianThirtyTwos (t, w, 0, n, out) : 0;
    for (x = gaussianSixteens (t, w, x, n, out); x < n; ++x)
        out[x] = gaussianOne (t, w, x);
}

/** Columns in strips whose rows the taps read stay in the first-level cache; source
    rows go into a ring as they are read, so the results can go straight into the image. */
void gaussianColumns (const SxImageAlphaByte& source, SxImageAlphaByte& image, const GaussianWeights& weights, int f)
{
    constexpr int stripWidth = 512;
    const int w = image.width, h = image.height;
    const bool avx512 = sxAvx512LoopsRun();
    const int ringRows = std::min (2 * f, h);
    std::vector<juce::uint16> ring ((size_t) ringRows * stripWidth);
    const auto ringRow = [&] (int y) { return ring.data() + (size_t) (y % ringRows) * stripWidth; };
    const auto clampRow = [h] (int y) { return std::clamp (y, 0, h - 1); };
    GaussianTerms t;
    t.before.resize ((size_t) f - 1);
    t.after.resize ((size_t) f - 1);
    for (int left = 0; left < w; left += stripWidth)
    {
        const int n = std::min (stripWidth, w - left);
        int loaded = 0;
        for (int y = 0; y < h; ++y)
        {
            for (; loaded <= std::min (h - 1, y + f - 1); ++loaded)
                widenBytesAvx2 (ringRow (loaded), source.getLine (loaded) + left, n);
            t.centre = ringRow (y);
            t.edge = ringRow (clampRow (y - f));
            for (int i = 1; i < f; ++i)
            {
                t.before[(size_t) i - 1] = ringRow (clampRow (y - i));
                t.after[(size_t) i - 1] = ringRow (clampRow (y + i));
            }
            gaussianLine (t, weights, n, image.getLine (y) + left, avx512);
        }
    }
}

/** Each row from a widened copy with f replicated samples either side. */
void gaussianRows (SxImageAlphaByte& image, const GaussianWeights& weights, int f, const std::function<void (int)>& rowDone)
{
    const int w = image.width;
    const bool avx512 = sxAvx512LoopsRun();
    std::vector<juce::uint16> line ((size_t) w + 2 * (size_t) f);
    juce::uint16* e = line.data() + f;
    GaussianTerms t;
    t.centre = e;
    t.edge = e - f;
    for (int i = 1; i < f; ++i)
    {
        t.before.push_back (e - i);
        t.after.push_back (e + i);
    }
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        std::fill (line.begin(), line.begin() + f, (juce::uint16) row[0]);
        widenBytesAvx2 (e, row, w);
        std::fill (line.end() - f, line.end(), (juce::uint16) row[w - 1]);
        gaussianLine (t, weights, w, row, avx512);
        if (rowDone)
            rowDone (y);
    }
}
#endif
} // namespace

SxGaussianTaps gaussianAlphaTaps (double radius, int w, int h)
{
    // The weights fall to 1/255 at |1.35 radius| + 1, kept to what the mask can use.
    const double spread = std::min (std::abs ((double) 1.35f * radius) + 1.0, (double) std::max (w, h) + 1.0);
    const double sigma = std::sqrt (spread * spread / (2.0 * std::log (255.0)));
    SxGaussianTaps taps;
    taps.weights = gaussianKernel (sigma, taps.f);
    for (int k = 0; k < 2 * taps.f; ++k)
        taps.total += taps.weights[(size_t) k];
    return taps;
}

bool gaussianBlurAlphaVector (const SxImageAlphaByte& source, SxImageAlphaByte& destination, const SxGaussianTaps& taps,
                              const std::function<void (int)>& rowDone)
{
#if defined(__x86_64__)
    if (! sxAvx2LoopsRun())
        return false;
    const int f = taps.f;
    const long long total = taps.total;
    if (f < 1 || total <= 0 || 255 * total >= (1LL << 23) || ! destination.hasPixels() || ! source.hasPixels()
        || source.width != destination.width || source.height != destination.height || taps.weights.size() < (size_t) (2 * f + 1))
        return false;
    const GaussianWeights w (taps.weights, f, total);
    gaussianColumns (source, destination, w, f);
    gaussianRows (destination, w, f, rowDone);
    return true;
#else
    (void) source;
    (void) destination;
    (void) taps;
    (void) rowDone;
    return false;
#endif
}

/*
 * Equalises the histogram of an RGBA image locally, by expanding the cumulation function into a
 * sine series whose terms need box averages of the luminance. The options become series
 * coefficients, each term becomes two fixed-point phases, and the phases are summed into one
 * 32-bit accumulator that yields a level per pixel. A last step recolours each pixel to its level.
 * The order is fixed: the series takes its window and exponent from the options, and the phases
 * take their shifts from the series and the limited box size.
 */
#include "filters/equalise/SxFourierEqualisation.h"

#include "core/SxNumeric.h"
#include "imaging/SxParallel.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__)
 #include <immintrin.h>
 #define SX_EQ_AVX2 1
#endif

namespace
{
constexpr double piSingle = 3.1415927410125732; // pi as the single-precision value
// Ten times the machine epsilon of double, the relative accuracy at which the expansions stop.
constexpr double epsilon = 2.220446049250313e-15;
constexpr int maxTerms = 200;

int clampByte (int v) noexcept { return std::clamp (v, 0, 255); }

template <class T>
std::unique_ptr<T[]> allocate (size_t count) noexcept
{
    return std::unique_ptr<T[]> (new (std::nothrow) T[count]);
}

struct PowerLawSeries
{
    double a, gamma, power, f, s;
};

PowerLawSeries preparePowerLaw (double p) noexcept
{
    PowerLawSeries ps;
    const float af = (float) p + 1.0f;
    ps.a = af;
    const double t = ps.a - 1.0;
    // Polynomial for the gamma function at 1 + t, meant for t from 0 to 1, that is for exponents p
    // from 0 to 1.
    ps.gamma = 1.0 + t * (-0.577191652 + t * (0.988205891 + t * (-0.897056937 + t * (0.918206857 + t * (-0.756704078 + t * (0.482199394 + t * (-0.193527818 + t * 0.035868343)))))));
    ps.power = std::pow (2.0, ps.a);
    // Alternating power series at pi / 2, whose square is the constant 2.4674. For p = 0 it sums
    // to 2 / pi, which times power = 2 gives 4 / pi, the first sine coefficient of a square wave.
    double d = 1.0 / ps.a, f = d;
    for (int n = 1; n < 10000; ++n)
    {
        d = d * (-2.4674012660980225) / (ps.a + 2 * n - 1) / (ps.a + 2 * n);
        f += d;
        if (std::abs (d) <= std::abs (f) * epsilon)
            break;
    }
    ps.f = std::abs (f);
    ps.s = std::sin ((double) af * 1.5707963705062866);
    return ps;
}

double powerLawCoefficient (const PowerLawSeries& ps, int k) noexcept
{
    if (k < 0)
        return -1000000.0;
    if (k <= 1)
        return ps.f * ps.power;

    // Terms from the second on use a continued fraction at x = (k - 0.5) pi. For p = 0 and k = 2,
    // d comes out as 0 and 2 / (1.5 pi) = 0.424 remains, the 4 / (3 pi) of a square wave.
    const double x = (k - 0.5) * piSingle;
    const double tol = ps.f * epsilon;
    double d = 1.0;
    if (tol < 1.0)
    {
        double s = 1.0, u1 = 0, u2 = 0, u3 = 0, u4 = 1, cr = x, ci = 0, ni = 1, nr = 0;
        for (int n = 1; n < 300; ++n)
        {
            const double q = n - ps.a;
            u1 = q * u1 * s + ni;
            u2 = q * u2 * s + nr;
            u3 = q * u3 * s + cr;
            u4 = q * u4 * s + ci;
            const double crNew = n * cr + u4 * x;
            const double ciNew = n * ci - u3 * x;
            s = 1.0 / std::sqrt (crNew * crNew + ciNew * ciNew);
            cr = crNew * s;
            ci = ciNew * s;
            ni = (n * ni - u2 * x) * s;
            nr = (n * nr + u1 * x) * s;
            const double dNew = (cr * nr + ci * ni) / (cr * cr + ci * ci);
            const double change = std::abs (d - dNew);
            d = dNew;
            if (change <= tol)
                break;
        }
    }
    return ((1.0 - 2.0 * std::fmod ((double) k, 2.0)) * d + std::pow (x, -ps.a) * ps.s * ps.gamma) * ps.power;
}

/** The per-term scales: box-input table, modulation table, shifts. */
struct PhaseScaling
{
    int rowShift = 0, shift = 0;
    bool skipped = true;
    int boxTable[256] {};
    int modulationTable[256] {};
};

// Turns one half of term k into integer tables. The cosine phase gives sin (A) x mean cos (B) and
// the other -cos (A) x mean sin (B), both scaled by c, where A is the pixel's angle and B its
// neighbours'; together they make mean sin (A - B), which depends on brightness differences alone.
// A non-zero a adds a multiple of mean sin (B).
void scalePhase (PhaseScaling& ph, const FourierEqSeries& series, const FourierEqOptions& options, int k, bool cosinePhase,
                 int halfWidth, int halfHeight) noexcept
{
    const float area = (float) ((2 * halfWidth + 1) * (2 * halfHeight + 1));
    int e0 = 0;
    // The reciprocal of the area is split into mantissa and exponent so that the sums use nearly
    // all of 32 bits. A 21 x 21 box has 1 / 441 = 0.5805 x 2^-8; 21 x 0.5805 = 12.19 gives g = 4,
    // so table entries are scaled by 2^-4 and row sums shifted by 8 - 4 = 4. A full column sum is
    // then about 255 x 2^23, just under 2^31.
    const double m0 = std::frexp ((double) (1.0f / area), &e0);
    const float boxScale = (float) (m0 * 255.0 * 8388608.0);
    const int areaExponent = -e0;

    const double unit = 255.0 / (255.0 * 8388608.0) / 16320.0;
    int e1 = 0, e2 = 0;
    // The tiny addend gives a zero coefficient a very low exponent, so its phase is skipped; frexp
    // of a plain 0 would return exponent 0 and pass for a huge one.
    const double m1 = std::frexp (series.c[(size_t) k] * unit + 1.1754943508222875e-38, &e1);
    const double m2 = std::frexp (series.a[(size_t) k] * unit + 1.1754943508222875e-38, &e2);
    float cScale = (float) (m1 * 16320.0);
    float aScale = (float) (m2 * 16320.0);
    const double omega = (double) ((float) (2 * k - 1) * 3.1415927f / 255.0f * options.prescale * 0.5f);

    int e = e1;
    if (! cosinePhase)
    {
        if (e2 >= e1)
        {
            cScale = (float) (cScale * std::ldexp (1.0, e1 - e2));
            e = e2;
        }
        else
            aScale = (float) (aScale * std::ldexp (1.0, e2 - e1));
    }
    // The shift makes a coefficient of 1 move the accumulator by up to 16320, which is 127.5
    // levels of 128 units. For c = 4 / pi, e is -36, the shift 14 and cScale about 10430: 32640 x
    // 10430 / 2^14 is about 20779, or 1.273 x 16320.
    ph.shift = -22 - e;
    // A shift outside 1..31 comes only from absurd coefficients; such a phase adds nothing usable.
    ph.skipped = ph.shift >= 32 || ph.shift < 1 || k > series.activeTerms;
    if (ph.skipped)
        return;

    int g = 0;
    std::frexp ((double) (2 * halfWidth + 1) * boxScale / (255.0 * 8388608.0), &g);
    ph.rowShift = (((areaExponent - g) % 32) + 32) % 32;
    const float amp = (float) std::ldexp (1.0, -g) * boxScale;

    for (int i = 0; i < 256; ++i)
    {
        const double theta = (double) ((float) i - options.inputOffset) * omega;
        if (cosinePhase)
        {
            ph.boxTable[i] = sxTruncate (std::cos (theta) * amp + 0.5);
            ph.modulationTable[i] = sxTruncate (std::sin (theta) * cScale + 0.5);
        }
        else
        {
            ph.boxTable[i] = sxTruncate (std::sin (theta) * amp + 0.5);
            ph.modulationTable[i] = sxTruncate (0.5 - (std::cos (theta) * cScale - aScale));
        }
    }
}

/** One row of the row pass: sums of the box input over the row's windows (centre
    clamped so the box stays inside), shifted. The running sum uses unsigned 32-bit
    arithmetic: it may wrap on the way, but every window's true sum fits a signed
    32-bit value, so the wrapped result is exact. */
void rowSums (const PhaseScaling& ph, const juce::uint8* l, int width, int hw, juce::int32* out, juce::uint32* v) noexcept
{
    for (int x = 0; x < width; ++x)
        v[x] = (juce::uint32) ph.boxTable[l[x]];
    juce::uint32 sum = 0;
    for (int x = 0; x <= 2 * hw; ++x)
        sum += v[x];
    const int rowShift = ph.rowShift;
    const juce::int32 firstValue = (juce::int32) sum >> rowShift;
    for (int x = 0; x <= hw; ++x)
        out[x] = firstValue;
    // With width 10 and hw 2, columns 0 to 2 share window 0..4, column 3 takes in 5 and drops 0,
    // and columns 7 to 9 share window 5..9.
    for (int x = hw + 1; x < width - hw; ++x)
    {
        sum += v[x + hw] - v[x - hw - 1];
        out[x] = (juce::int32) sum >> rowShift;
    }
    const juce::int32 lastValue = (juce::int32) sum >> rowShift;
    for (int x = std::max (width - hw, hw + 1); x < width; ++x)
        out[x] = lastValue;
}

#if SX_EQ_AVX2
/** rowSums with the table look-ups gathered eight at a time and the windows taken as
    differences of a running prefix sum (the same wrapped 32-bit sums). */
__attribute__ ((target ("avx2"))) void rowSumsAvx2 (const PhaseScaling& ph, const juce::uint8* l, int width, int hw, juce::int32* out,
                                                   juce::uint32* prefix) noexcept
{
    const auto shift = _mm_cvtsi32_si128 (ph.rowShift);
    const auto lastOfLane = _mm256_set1_epi32 (3), last = _mm256_set1_epi32 (7);
    auto carry = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8)
    {
        auto v = _mm256_i32gather_epi32 (ph.boxTable, _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (l + x))), 4);
        // Byte shifts stay within each 128-bit half: eight ones become 1 2 2 2 twice, then 1 2 3 4
        // twice. Adding the lower half's last sum to the upper half gives 1 to 8, and carry
        // continues from the block before.
        v = _mm256_add_epi32 (v, _mm256_slli_si256 (v, 4));
        v = _mm256_add_epi32 (v, _mm256_slli_si256 (v, 8));
        v = _mm256_add_epi32 (v, _mm256_blend_epi32 (_mm256_setzero_si256(), _mm256_permutevar8x32_epi32 (v, lastOfLane), 0xf0));
        v = _mm256_add_epi32 (v, carry);
        carry = _mm256_permutevar8x32_epi32 (v, last);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (prefix + x), v);
    }
    juce::uint32 running = x > 0 ? prefix[x - 1] : 0u;
    for (; x < width; ++x)
        prefix[x] = running += (juce::uint32) ph.boxTable[l[x]];

    const int rowShift = ph.rowShift;
    const juce::int32 firstValue = (juce::int32) prefix[2 * hw] >> rowShift;
    for (x = 0; x <= hw; ++x)
        out[x] = firstValue;
    // Windows from x = hw + 1 on: prefix[x + hw] - prefix[x - hw - 1].
    x = hw + 1;
    for (; x + 8 <= width - hw; x += 8)
    {
        const auto entering = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (prefix + x + hw));
        const auto leaving = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (prefix + x - hw - 1));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + x), _mm256_sra_epi32 (_mm256_sub_epi32 (entering, leaving), shift));
    }
    for (; x < width - hw; ++x)
        out[x] = (juce::int32) (prefix[x + hw] - prefix[x - hw - 1]) >> rowShift;
    // The last window starts after column width - 2 hw - 2; when the whole row is one window that
    // index would be negative, and the first value serves.
    const juce::int32 lastValue = width - hw - 1 >= hw + 1 ? (juce::int32) (prefix[width - 1] - prefix[width - 2 * hw - 2]) >> rowShift
                                                           : firstValue;
    for (x = std::max (width - hw, hw + 1); x < width; ++x)
        out[x] = lastValue;
}

/** One phase's column sums on their way down the image: the ring of row sums and
    the rows entering and leaving the window at the current row. */
struct PhaseColumns
{
    const PhaseScaling* ph = nullptr;
    juce::int32* ring = nullptr;
    juce::uint32* sums = nullptr;
    // This and leaving are null while the window stands still, which tells the accumulation to use
    // the sums as they are.
    const juce::int32* entering = nullptr;
    const juce::int32* leaving = nullptr;
};

/** The column sums of each phase moved one row on (where a row enters) and their
    modulated products added to the accumulator, eight at a time, the accumulator
    read and written once for all the phases. Gives how many it did. */
__attribute__ ((target ("avx2"))) int accumulateAvx2 (const PhaseColumns* columns, int phaseCount, const juce::uint8* l,
                                                     juce::int32* acc, int width) noexcept
{
    int x = 0;
    for (; x + 8 <= width; x += 8)
    {
        const auto index = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (l + x)));
        auto* ax = reinterpret_cast<__m256i*> (acc + x);
        auto a = _mm256_loadu_si256 (ax);
        for (int p = 0; p < phaseCount; ++p)
        {
            const auto& c = columns[p];
            auto* sx = reinterpret_cast<__m256i*> (c.sums + x);
            auto s = _mm256_loadu_si256 (sx);
            if (c.entering != nullptr)
            {
                s = _mm256_add_epi32 (_mm256_sub_epi32 (s, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (c.leaving + x))),
                                      _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (c.entering + x)));
                _mm256_storeu_si256 (sx, s);
            }
            const auto m = _mm256_i32gather_epi32 (c.ph->modulationTable, index, 4);
            const auto round = _mm256_set1_epi32 (juce::int32 (1) << (c.ph->shift - 1));
            // Half of the divisor is added before the shift, so the product rounds to nearest
            // instead of down.
            const auto delta = _mm256_sra_epi32 (_mm256_add_epi32 (_mm256_mullo_epi32 (_mm256_srai_epi32 (s, 16), m), round),
                                                 _mm_cvtsi32_si128 (c.ph->shift));
            a = _mm256_add_epi32 (a, delta);
        }
        _mm256_storeu_si256 (ax, a);
    }
    return x;
}
#endif

bool useAvx2() noexcept
{
#if SX_EQ_AVX2
    return sxAvx2LoopsRun();
#else
    return false;
#endif
}

/** Column sums of the row sums, each multiplied into the accumulator as its row
    completes, for the phases two at a time (one pass over the accumulator for both).
    Row sums are made when the column window reaches them and kept in a ring of
    2 hh + 2 rows (the leaving row and the entering one apart), so the working set
    stays in cache; the scratch is made once a band. */
void filterAndAccumulate (const std::vector<PhaseScaling>& phases, const juce::uint8* lum, int width, int height, int hw, int hh,
                          juce::int32* acc)
{
    constexpr int phasesAtOnce = 2;
    // Bands of at least about 256 K pixels: smaller ones cost more to start than they save.
    const int minRows = std::max (16, (1 << 18) / width);
    // The entering row must not overwrite the leaving one: with hh = 2 and six slots, moving to
    // centre 3 puts row 5 in slot 5 while row 0 is still read from slot 0.
    const int slots = 2 * hh + 2;
    const bool avx2 = useAvx2();
    sxParallelRows (height, minRows, [&] (int first, int end)
    {
        const size_t w = (size_t) width;
        std::unique_ptr<juce::int32[]> rings (new (std::nothrow) juce::int32[(size_t) phasesAtOnce * (size_t) slots * w]);
        std::unique_ptr<juce::uint32[]> values (new (std::nothrow) juce::uint32[w]);
        std::unique_ptr<juce::uint32[]> sums (new (std::nothrow) juce::uint32[(size_t) phasesAtOnce * w]);
        if (rings == nullptr || values == nullptr || sums == nullptr)
            return;
        PhaseColumns columns[phasesAtOnce];
        for (int p = 0; p < phasesAtOnce; ++p)
        {
            columns[p].ring = rings.get() + (size_t) p * (size_t) slots * w;
            columns[p].sums = sums.get() + (size_t) p * w;
        }
        const auto slot = [&] (const PhaseColumns& c, int row) { return c.ring + (size_t) (row % slots) * w; };
        const auto makeRow = [&] (const PhaseColumns& c, int r)
        {
#if SX_EQ_AVX2
            if (avx2)
            {
                rowSumsAvx2 (*c.ph, lum + (size_t) r * w, width, hw, slot (c, r), values.get());
                return;
            }
#endif
            rowSums (*c.ph, lum + (size_t) r * w, width, hw, slot (c, r), values.get());
        };

        for (size_t next = 0; next < phases.size(); next += phasesAtOnce)
        {
            const int count = (int) std::min (phases.size() - next, (size_t) phasesAtOnce);
            const int firstCentre = std::clamp (first, hh, height - 1 - hh);
            for (int p = 0; p < count; ++p)
            {
                auto& c = columns[p];
                c.ph = &phases[next + (size_t) p];
                // Each band builds its first window from nothing. Integer sums carry no drift, so
                // the result does not depend on where the bands start.
                std::fill (c.sums, c.sums + width, 0u);
                for (int r = firstCentre - hh; r <= firstCentre + hh; ++r)
                {
                    makeRow (c, r);
                    const auto* row = slot (c, r);
                    for (int x = 0; x < width; ++x)
                        c.sums[x] += (juce::uint32) row[x];
                }
            }
            int centre = firstCentre;
            for (int y = first; y < end; ++y)
            {
                // Near the top and bottom the centre is held so that the window stays inside;
                // there moved is false and the sums are reused. As y grows by one, the centre
                // moves by at most one row.
                const int wanted = std::clamp (y, hh, height - 1 - hh);
                const bool moved = wanted != centre;
                centre = wanted; // one row on when moved
                for (int p = 0; p < count; ++p)
                {
                    auto& c = columns[p];
                    c.entering = c.leaving = nullptr;
                    if (moved)
                    {
                        // The new row goes into the slot of row centre - hh - 2, which has left
                        // the window already; the leaving row has to stay intact until the sums
                        // are updated.
                        makeRow (c, centre + hh);
                        c.entering = slot (c, centre + hh);
                        c.leaving = slot (c, centre - hh - 1);
                    }
                }
                const auto* l = lum + (size_t) y * w;
                auto* a = acc + (size_t) y * w;
                int x = 0;
#if SX_EQ_AVX2
                if (avx2)
                    x = accumulateAvx2 (columns, count, l, a, width);
#endif
                for (; x < width; ++x)
                    for (int p = 0; p < count; ++p)
                    {
                        auto& c = columns[p];
                        if (c.entering != nullptr)
                            c.sums[x] = c.sums[x] - (juce::uint32) c.leaving[x] + (juce::uint32) c.entering[x];
                        // The upper 16 bits of a sum are the window mean scaled to 32640, small
                        // enough for the product with a modulation entry to fit 32 bits.
                        const juce::int32 b = (juce::int32) c.sums[x] >> 16;
                        const int shift = c.ph->shift;
                        a[x] += (b * c.ph->modulationTable[l[x]] + (juce::int32 (1) << (shift - 1))) >> shift;
                    }
            }
        }
    });
}
} // namespace

//==============================================================================
bool fourierEqOptionsFor (FourierEqOptions& options, int width, int height, float windowSize, float equalisation,
                          float terms, float smoothing, float strength) noexcept
{
    if (! std::isfinite (windowSize) || ! std::isfinite (equalisation) || ! std::isfinite (terms)
        || ! std::isfinite (smoothing) || ! std::isfinite (strength))
        return false;

    options = {};
    options.terms = (int) std::clamp (terms * 15.0f, 0.0f, (float) maxTerms);

    // A negative window counts as huge (the width bound then applies), like an unsigned size.
    const float r = (float) (windowSize * 100.0f + 10.0f) * (float) ((float) std::max (width, height) * 0.0009765625f);
    // The cast drops the fraction. For 1024 x 768 and a window size of 0.5, r is 60 and both sides
    // become 60, later a box of 61 x 61.
    auto bounded = [r] (int size)
    {
        const float limit = (float) std::max (size - 1, 0);
        return (r > -1.0f && r < limit) ? (int) r : (int) limit;
    };
    options.windowWidth = bounded (width);
    options.windowHeight = std::min (options.windowWidth, bounded (height));
    // An equalisation of 1 gives exponent 0, a step function; 0 gives exponent 1, a straight line.
    options.heExponent = (float) (1.0 - (double) equalisation);
    options.passThrough = (float) (1.0 - (double) strength);
    options.smootherWidth = smoothing * 100.0f;
    options.tolerance = 0.0f;
    options.colourMode = 1;
    return true;
}

double fourierEqPowerLawCoefficient (int k, double p) noexcept
{
    return powerLawCoefficient (preparePowerLaw (p), k);
}

FourierEqSeries fourierEqSetupSeries (const FourierEqOptions& options) noexcept
{
    FourierEqSeries series;
    const int n = std::clamp (options.terms, 0, maxTerms);
    series.terms = n;
    // Rounded up past n, so that index n exists, and index 1 even without terms: 15 terms get 20
    // entries.
    const size_t size = (size_t) (n / 10) * 10 + 10;
    series.c.assign (size, 0.0);
    series.a.assign (size, 0.0);
    series.halfWidth.assign (size, std::max (options.windowWidth, 0) / 2);
    series.halfHeight.assign (size, std::max (options.windowHeight, 0) / 2);
    std::vector<double> w (size, 1.0);

    const auto ps = preparePowerLaw (options.heExponent);
    const double g = (double) options.prescale * (-1.8972712322919827e-05) * options.prescale * options.smootherWidth * options.smootherWidth;
    double sign = 1.0;
    for (int k = 1; k <= n; ++k, sign = -sign)
    {
        const double odd = 2.0 * k - 1.0;
        double c = powerLawCoefficient (ps, k);
        // Subtracts the same term of a straight line, which fourierEqLuminanceLevels adds back
        // through its start table. With exponent 1 and passThrough 1 the first term is 16 / pi^2 -
        // 16 / pi^2, about 0.
        c -= options.passThrough * sign * 16.0 / piSingle / piSingle / odd / odd;
        if (options.hammingWindow)
            w[(size_t) k] *= std::cos ((float) (piSingle / (2.0 * n) * odd)) * 0.46 + 0.54;
        if (options.gaussianSmoother)
            w[(size_t) k] *= std::exp (odd * g * odd);
        c *= w[(size_t) k];
        // The trip through single precision drops parts too small to show beside 1: a coefficient
        // of 1e-9 becomes 0.
        series.c[(size_t) k] = 1.0 - (double) (float) (1.0 - c);
        series.a[(size_t) k] = 1.0 - (double) (float) (1.0 - series.a[(size_t) k] * w[(size_t) k]);
    }

    const float tolerance = options.tolerance == 0.0f ? 0.0025f : options.tolerance;
    float sum = 0.0f;
    series.activeTerms = std::min (1, n);
    // Sums from the highest term down and cuts the tail that stays under the tolerance. With 0.001
    // at term 15 and 0.002 at term 14, the sum reaches 0.003 at 14 and term 15 is left out.
    for (int k = n; k >= 1; --k)
    {
        sum += (float) std::max (std::abs (series.c[(size_t) k]), std::abs (series.a[(size_t) k]));
        if (sum >= tolerance)
        {
            series.activeTerms = k;
            break;
        }
    }
    return series;
}

// Levels may lie outside 0..255; fourierEqColourPixel limits them. An empty image succeeds and
// leaves levels as it was.
bool fourierEqLuminanceLevels (const juce::uint8* luminance, int width, int height, const FourierEqOptions& options,
                               std::vector<int>& levels) noexcept
{
    if (width <= 0 || height <= 0)
        return true;
    const size_t count = (size_t) width * (size_t) height;
    try
    {
        levels.resize (count);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The levels are accumulated in place: 32 bits, where a 16-bit accumulator would
    // wrap a strong pass-through into the wrong end of the scale.
    static_assert (sizeof (int) == sizeof (juce::int32));
    auto* acc = reinterpret_cast<juce::int32*> (levels.data());
    auto phase = std::make_unique<PhaseScaling>();

    const auto series = fourierEqSetupSeries (options);
    // The accumulator counts 1/128 levels around mid-grey. With passThrough 1, luminance 100
    // starts at 12800 - 16320 = -3520, and with no terms added the last loop returns (-3520 +
    // 16320) / 128 = 100.
    const int base = sxTruncate (64.0 * (-(double) options.passThrough * 255.0));
    const float slope = options.passThrough / 2.0f;
    juce::int32 start[256];
    for (int v = 0; v < 256; ++v)
        start[v] = sxTruncate ((double) ((float) (256 * v) * slope + (float) base));
    for (size_t i = 0; i < count; ++i)
        acc[i] = start[luminance[i]];

    // Every term shares the first term's box (the series gives all terms one size).
    const int hw = std::min (series.halfWidth[1 < series.halfWidth.size() ? 1 : 0], (width - 1) / 2);
    // Limited so that 2 hh + 1 rows fit the image, as hw is for columns: a height of 100 cuts a
    // half size of 60 to 49. The window loops depend on it.
    const int hh = std::min (series.halfHeight[1 < series.halfHeight.size() ? 1 : 0], (height - 1) / 2);
    std::vector<PhaseScaling> phases;
    for (int k = 1; k <= series.terms; ++k)
        for (bool cosinePhase : { true, false })
        {
            scalePhase (*phase, series, options, k, cosinePhase, hw, hh);
            if (! phase->skipped)
                phases.push_back (*phase);
        }
    if (! phases.empty())
        filterAndAccumulate (phases, luminance, width, height, hw, hh, acc);

    for (size_t i = 0; i < count; ++i)
        acc[i] = (juce::int32) (((juce::int64) acc[i] + 16320) / 128);
    return true;
}

//==============================================================================
int fitChromaticityToGamut (float& x, float& y, int& luminance, bool allowDesaturation) noexcept
{
    const double xd = x, yd = y;
    // The channel taken as the first to reach 255, chosen by the side of the lines through the
    // white point (0.3128, 0.329) on which the colour lies.
    enum { red, green, blue } sector;
    if (yd > 0.329)
        sector = (xd <= 0.3128 || (xd - 0.3128) * 0.176247 / 0.10651899999999997 <= yd - 0.329) ? green : red;
    else
        sector = ((yd - 0.329) * 0.008145999999999987 / (-0.17480500000000002) > xd - 0.3128) ? blue : red;

    // X / Y and Z / Y, so each limit is 255 divided by the channel's value per unit of luminance.
    const double xy = xd / yd, zy = (1.0 - xd - yd) / yd;
    int limit = 0;
    if (sector == red)
        limit = sxTruncate (255.0 / (3.240479 * xy - 1.53715 - 0.498535 * zy));
    else if (sector == green)
        limit = sxTruncate (255.0 / (1.876992 - 0.969256 * xy + 0.041556 * zy));
    else
        limit = sxTruncate (255.0 / ((0.055648 * xy - 0.204043) + 1.057311 * zy));

    if (luminance <= limit)
        return 0;
    if (! allowDesaturation)
    {
        luminance = limit;
        return 0;
    }
    const int excess = luminance - limit;
    if (luminance >= 255)
    {
        x = 0.3128f;
        y = 0.329f;
        luminance = 255;
        return excess;
    }
    // Solves for the y on the straight line from the colour to white at which the critical channel
    // is exactly 255 at the wanted luminance; m is that line's change of x per y.
    const double m = (0.3128 - xd) / (0.329 - yd);
    const double k = 255.0 / luminance;
    double ny = 0.0;
    if (sector == red)
        ny = (3.739014 * (xd - m * yd) - 0.498535) / (k - 3.739014 * m + 1.53715 - 0.498535);
    else if (sector == green)
        ny = (1.010812 * (m * yd - xd) + 0.041556) / (k + 1.010812 * m - 1.876992 + 0.041556);
    else
        ny = (1.001663 * (m * yd - xd) + 1.057311) / (k + 1.001663 * m + 0.204043 + 1.057311);
    x = (float) ((ny - yd) * m + xd);
    y = (float) ny;
    return excess;
}

void fourierEqColourPixel (int r, int g, int b, int e, int colourMode, juce::uint8* out) noexcept
{
    // Near-black counts as grey, which also protects the divisions by ys: other colours have r >=
    // 6, g >= 2 or b >= 15, and the smallest of these, b = 15, gives 0.072169 x 15 = 1.08, so ys
    // is at least 1.
    const bool grey = colourMode == 4 || (r == g && g == b)
                      || (r < 5.20209854658134 && g < 1.898288494882264 && b < 14.356364921226566);
    if (grey)
    {
        out[0] = out[1] = out[2] = (juce::uint8) clampByte (e);
        return;
    }
    if (colourMode < 0 || colourMode > 8)
    {
        out[0] = (juce::uint8) r;
        out[1] = (juce::uint8) g;
        out[2] = (juce::uint8) b;
        return;
    }

    int rgb[3] {};
    const int gv = clampByte (e);
    if (colourMode <= 3)
    {
        const int xs = (int) (0.392453 * r + 0.37758 * g + 0.180423 * b);
        const int ys = (int) (0.212671 * r + 0.71516 * g + 0.072169 * b);
        const int zs = (int) (0.009334 * r + 0.119193 * g + 0.950227 * b);
        int bigX = 0, bigZ = 0;
        // Brightening can push a channel past 255 and needs the gamut check; darkening scales X, Y
        // and Z down together.
        if (e > ys)
        {
            const float sum = (float) (xs + ys + zs);
            float x = (float) xs / sum, y = (float) ys / sum;
            if (fitChromaticityToGamut (x, y, e, colourMode != 2 && colourMode != 3) != 0)
            {
                bigX = sxTruncate ((double) ((float) e * x / y));
                bigZ = sxTruncate ((1.0 - x - y) * e / y);
            }
            else
            {
                bigX = xs * e / ys;
                bigZ = zs * e / ys;
            }
        }
        else
        {
            e = std::max (e, 0);
            bigX = xs * e / ys;
            bigZ = zs * e / ys;
        }
        rgb[0] = clampByte (sxTruncate (3.240479 * bigX - 1.53715 * e - 0.498535 * bigZ + 0.5));
        rgb[1] = clampByte (sxTruncate (1.876992 * e - 0.969256 * bigX + 0.041556 * bigZ + 0.5));
        rgb[2] = clampByte (sxTruncate (0.055648 * bigX - 0.204043 * e + 1.057311 * bigZ + 0.5));
    }
    else
    {
        const int yi = (int) (0.212671 * r + 0.71516 * g + 0.072169 * b);
        const int offsets[3] { r - yi, g - yi, b - yi };
        const int mx = std::max ({ offsets[0], offsets[1], offsets[2] });
        const int mn = std::abs (std::min ({ offsets[0], offsets[1], offsets[2] }));
        // The offsets shrink or grow with the room left around the new level. For 200, 100, 50 and
        // gv = 150, yi is 117, the offsets are 83, -17 and -67, and d = 7035 / 9247 = 0.761, which
        // gives 213, 137 and 99. The added 1 keeps the divisor from being 0.
        const double d = (double) std::min (mx * gv, (255 - gv) * mn) / (std::min (mx * yi, (255 - yi) * mn) + 1);
        for (int c = 0; c < 3; ++c)
            rgb[c] = sxTruncate (offsets[c] * d + gv);
        if (colourMode == 7 || colourMode == 8)
        {
            // Bright pixels fade to grey: a channel sum of 720 gives (720 / 765)^8 = 0.62, while
            // mid-tones hardly change.
            const float h = (float) std::pow ((r + g + b) / 765.0, 8.0);
            for (auto& c : rgb)
                c = sxTruncate (c * (1.0 - h) + (double) ((float) gv * h));
        }
    }

    if (colourMode == 1 || colourMode == 3 || colourMode == 6 || colourMode == 8)
    {
        const int mx = std::max ({ r, g, b });
        if (mx < 127)
        {
            // Dark pixels fade to grey, more the darker they are: a largest channel of 51 gives
            // 0.8^3 = 0.512.
            const float u = (float) std::pow ((255.0 - mx) / 255.0, 3.0);
            for (auto& c : rgb)
                c = sxTruncate (c * (1.0 - (double) u) + (double) ((float) gv * u));
        }
    }
    for (int c = 0; c < 3; ++c)
        out[c] = (juce::uint8) rgb[c]; // low byte: only the offset-scaling modes can leave 0..255
}

// A false result comes before the first write, so the destination is then unchanged. The luminance
// of the whole image is taken beforehand and each pixel is read before it is written, so source
// and destination may be the same image.
bool applyFourierHistogramEqualisation (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float windowSize,
                                        float equalisation, float terms, float smoothing, float strength) noexcept
{
    if (destination.width != source.width || destination.height != source.height)
        return false;
    const int width = source.width, height = source.height;
    FourierEqOptions options;
    if (! fourierEqOptionsFor (options, width, height, windowSize, equalisation, terms, smoothing, strength))
        return false;
    if (width <= 0 || height <= 0 || ! source.hasPixels())
        return true;

    auto luminance = allocate<juce::uint8> ((size_t) width * (size_t) height);
    if (luminance == nullptr)
        return false;
    for (int y = 0; y < height; ++y)
    {
        const auto* p = source.getLine (y);
        auto* l = luminance.get() + (size_t) y * (size_t) width;
        // Bytes 1 to 3 are the colour channels, and byte 0 is left alone in the destination. The
        // weights add up to 1, so the result fits a byte.
        for (int x = 0; x < width; ++x, p += 4)
            l[x] = (juce::uint8) (int) (0.212671 * p[1] + 0.71516 * p[2] + 0.072169 * p[3]);
    }

    std::vector<int> levels;
    if (! fourierEqLuminanceLevels (luminance.get(), width, height, options, levels))
        return false;

    for (int y = 0; y < height; ++y)
    {
        const auto* s = source.getLine (y);
        auto* d = destination.getLine (y);
        const int* e = levels.data() + (size_t) y * (size_t) width;
        for (int x = 0; x < width; ++x, s += 4, d += 4)
        {
            juce::uint8 rgb[3];
            fourierEqColourPixel (s[1], s[2], s[3], e[x], options.colourMode, rgb);
            d[1] = rgb[0];
            d[2] = rgb[1];
            d[3] = rgb[2];
        }
    }
    return true;
}

/*
 * Turns an image's lightness into a sketch by comparing a fine and a coarse Gaussian blur of it.
 * Each blur is a recursive filter whose cost per sample does not depend on the radius: a forward
 * and a backward pass run along a line and their sum is the result. Lines are filtered in
 * interleaved groups of eight, columns first and then rows, with bytes stored in between. The two
 * blurred bytes of a pixel are then reduced to a ratio, histograms of the ratios set a dark and a
 * light ramp, and a table over all byte pairs supplies the final value. The public entry points
 * differ in where lightness comes from and where the result goes.
 */
#include "filters/colour/SxDeriche.h"

#include "filters/colour/SxColourModels.h"
#include "filters/colour/SxDericheVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Models the Gaussian as a sum of two damped oscillations, which a fourth-order recursion can
// reproduce. n weighs samples in the forward pass, m in the backward pass, and d weighs earlier
// outputs in both.
void dericheCoefficients (double* n, double* m, double* d, double* dCopy, double* borderCausal, double* borderAnticausal,
                          double sigma) noexcept
{
    constexpr double smallestSigma = 0.1;
    // Written as a negated comparison so that NaN also falls back to the smallest sigma; every
    // later step divides by sigma.
    if (! (sigma >= smallestSigma))
        sigma = smallestSigma;

    constexpr double a0 = 1.6803, a1 = 3.735, b0 = 1.783, b1 = 1.723, c0 = -0.6803, c1 = -0.2598, w0 = 0.6318, w1 = 1.997;
    constexpr double twoPi = 6.283185307179586;
    const double S = std::sqrt (twoPi) * sigma;
    const double A0 = a0 / S, A1 = a1 / S, C0 = c0 / S, C1 = c1 / S;
    const double W0 = w0 / sigma, W1 = w1 / sigma;
    const double E0 = std::exp (-b0 / sigma), E1 = std::exp (-b1 / sigma);
    const double cosW0 = std::cos (W0), sinW0 = std::sin (W0), cosW1 = std::cos (W1), sinW1 = std::sin (W1);

    n[0] = A0 + C0;
    n[1] = E0 * (A1 * sinW0 - (2.0 * C0 + A0) * cosW0) + E1 * (C1 * sinW1 - (2.0 * A0 + C0) * cosW1);
    n[2] = 2.0 * std::exp (-(b0 + b1) / sigma) * ((A0 + C0) * cosW0 * cosW1 - A1 * sinW0 * cosW1 - C1 * sinW1 * cosW0)
           + C0 * std::exp (-2.0 * b0 / sigma) + A0 * std::exp (-2.0 * b1 / sigma);
    n[3] = std::exp (-(b0 + 2.0 * b1) / sigma) * (A1 * sinW0 - A0 * cosW0) + std::exp (-(2.0 * b0 + b1) / sigma) * (C1 * sinW1 - C0 * cosW1);
    n[4] = 0.0;

    d[0] = 0.0;
    d[1] = -2.0 * E1 * cosW1 - 2.0 * E0 * cosW0;
    d[2] = 4.0 * cosW1 * cosW0 * std::exp (-(b0 + b1) / sigma) + std::exp (-2.0 * b1 / sigma) + std::exp (-2.0 * b0 / sigma);
    d[3] = -2.0 * cosW0 * std::exp (-(b0 + 2.0 * b1) / sigma) - 2.0 * cosW1 * std::exp (-(2.0 * b0 + b1) / sigma);
    d[4] = std::exp (-2.0 * (b0 + b1) / sigma);

    m[0] = 0.0;
    // Subtracting d * n[0] takes the centre sample out of the backward response, since the forward
    // pass already counts it. The two passes together then form a symmetric kernel.
    for (int i = 1; i < 4; ++i)
        m[i] = n[i] - d[i] * n[0];
    m[4] = -d[4] * n[0];

    // sumD starts at 1 for the weight of the current output, which d[0] = 0 does not hold.
    double sumN = 0.0, sumM = 0.0, sumD = 1.0;
    for (int i = 0; i < 5; ++i)
    {
        dCopy[i] = d[i];
        sumN += n[i];
        sumM += m[i];
        sumD += d[i];
    }
    // P and Q are what each pass settles to on a constant line of ones. The border terms use them
    // to act as if the end sample went on for ever: on a constant line v the first forward output
    // is already P * v, so edges neither darken nor ring.
    const double P = sumN / sumD, Q = sumM / sumD;
    for (int i = 0; i < 5; ++i)
    {
        borderCausal[i] = d[i] * P;
        borderAnticausal[i] = d[i] * Q;
    }
}

SxDericheCoefficients dericheCoefficients (double sigma) noexcept
{
    SxDericheCoefficients c;
    dericheCoefficients (c.n, c.m, c.d, c.dCopy, c.borderCausal, c.borderAnticausal, sigma);
    return c;
}

// Clamps before converting, because a double outside the byte range has no defined conversion.
// Fractions are cut, so 12.9 stores 12; a NaN fails both tests and stores 0.
void dericheStoreSum (const double* causal, const double* anticausal, juce::uint8* destination, int stride, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const double v = causal[k] + anticausal[k];
        destination[(size_t) k * (size_t) stride] = v > 255.0 ? 255 : (v > 0.0 ? (juce::uint8) (int) v : 0);
    }
}

namespace
{
/** One causal output from the t earlier samples and outputs the line has (the rest from
    its first value), terms summed in one fixed order so every caller gets the same bits.
    Samples and outputs lie step apart. */
template <int t>
double causalStep (const SxDericheCoefficients& c, const double* x, const double* causal, ptrdiff_t step, double first) noexcept
{
    double y = 0.0;
    // At i = 0 the output slot is the one being computed and may hold nothing yet, so it is not
    // read.
    for (int i = 0; i <= t; ++i)
        y += c.n[i] * x[-i * step] - (i == 0 ? 0.0 : c.d[i] * causal[-i * step]);
    // With t = 2 this loop supplies terms 3 and 4 from the border. With t = 4 it does not run and
    // first is ignored.
    for (int j = t + 1; j < 5; ++j)
        y += (c.n[j] - c.borderCausal[j]) * first;
    return y;
}

// Mirror of causalStep, reading samples and outputs that lie ahead. It starts at i = 1 because the
// sample itself belongs to the forward pass; with t = 0 the whole value comes from last.
template <int t>
double anticausalStep (const SxDericheCoefficients& c, const double* x, const double* anticausal, ptrdiff_t step, double last) noexcept
{
    double y = 0.0;
    for (int i = 1; i <= t; ++i)
        y += c.m[i] * x[i * step] - c.dCopy[i] * anticausal[i * step];
    for (int j = t + 1; j < 5; ++j)
        y += (c.m[j] - c.borderAnticausal[j]) * last;
    return y;
}

/** Both passes over lanes interleaved lines of count samples each (sample k of lane j
    at x[k * lanes + j]): lane j gets exactly what dericheFilterLine gives it alone. */
void filterLanes (const SxDericheCoefficients& c, const double* x, double* causal, double* anticausal, int count, int lanes) noexcept
{
    const ptrdiff_t step = lanes;
    const auto causalAt = [&] (int k, int j, double first)
    {
        const size_t at = (size_t) k * (size_t) lanes + (size_t) j;
        // The number of earlier rows, capped at the filter's order of four, selects the step, so
        // nothing before the line's start is read.
        switch (std::min (k, 4))
        {
            case 0:  return causalStep<0> (c, x + at, causal + at, step, first);
            case 1:  return causalStep<1> (c, x + at, causal + at, step, first);
            case 2:  return causalStep<2> (c, x + at, causal + at, step, first);
            case 3:  return causalStep<3> (c, x + at, causal + at, step, first);
            default: return causalStep<4> (c, x + at, causal + at, step, first);
        }
    };
    const auto anticausalAt = [&] (int k, int j, double last)
    {
        const size_t at = (size_t) k * (size_t) lanes + (size_t) j;
        switch (std::min (count - 1 - k, 4))
        {
            case 0:  return anticausalStep<0> (c, x + at, anticausal + at, step, last);
            case 1:  return anticausalStep<1> (c, x + at, anticausal + at, step, last);
            case 2:  return anticausalStep<2> (c, x + at, anticausal + at, step, last);
            case 3:  return anticausalStep<3> (c, x + at, anticausal + at, step, last);
            default: return anticausalStep<4> (c, x + at, anticausal + at, step, last);
        }
    };
    // Needs count of at least 1; dericheFilterLine checks this for its callers.
    const double* lastRow = x + (size_t) (count - 1) * (size_t) lanes;

    // Only the first four rows need border terms. A line of three samples is finished here, and
    // the loop below does not run.
    const int head = std::min (count, 4);
    for (int k = 0; k < head; ++k)
        for (int j = 0; j < lanes; ++j)
            causal[(size_t) k * (size_t) lanes + (size_t) j] = causalAt (k, j, x[j]);
    // Rows must go in ascending order, as each output needs the four before it. Lanes never read
    // one another, so the inner loop has no dependency between its steps.
    for (int k = head; k < count; ++k)
    {
        const size_t row = (size_t) k * (size_t) lanes;
        for (int j = 0; j < lanes; ++j)
            causal[row + (size_t) j] = causalStep<4> (c, x + row + (size_t) j, causal + row + (size_t) j, step, 0.0);
    }

    const int tail = std::max (count - 4, 0);
    // Runs from the end towards the start, because each backward output needs the ones after it.
    for (int k = count - 1; k >= tail; --k)
        for (int j = 0; j < lanes; ++j)
            anticausal[(size_t) k * (size_t) lanes + (size_t) j] = anticausalAt (k, j, lastRow[j]);
    for (int k = tail - 1; k >= 0; --k)
    {
        const size_t row = (size_t) k * (size_t) lanes;
        for (int j = 0; j < lanes; ++j)
            anticausal[row + (size_t) j] = anticausalStep<4> (c, x + row + (size_t) j, anticausal + row + (size_t) j, step, 0.0);
    }
}
} // namespace

// Runs the lane code with a single lane, so a line filtered alone and one in a group follow the
// same arithmetic. A count of zero or less leaves both outputs untouched.
void dericheFilterLine (const SxDericheCoefficients& c, const double* x, double* causal, double* anticausal, int count) noexcept
{
    if (count > 0)
        filterLanes (c, x, causal, anticausal, count, 1);
}

namespace
{
constexpr int lanes = 8;

/** filterLanes over eight interleaved lines of byte samples: wide where the processor
    allows, else through doubles in scratch. */
void filterByteLanes (const SxDericheCoefficients& c, const juce::uint8* x, std::vector<double>& scratch, double* causal, double* anticausal,
                      int count)
{
    // A true result means both output arrays are already filled; otherwise the portable path below
    // does the work.
    if (sxDericheFilterEightLanesWide (c, x, causal, anticausal, count))
        return;
    // assign reuses the vector's capacity, so repeated groups of the same length do not allocate
    // again.
    scratch.assign (x, x + (size_t) count * lanes);
    filterLanes (c, scratch.data(), causal, anticausal, count, lanes);
}
} // namespace

namespace
{
/** Plane A gets the fine blur of the lightness (width x height, rows back to back) and
    B the coarse one, then their ratio picks the sketch's value per pixel, written through
    store (x, y, value). The lightness is read before anything is stored. */
template <typename Store>
void renderSketch (const juce::uint8* lightness, juce::uint8* fineStorage, int width, int height, float radius, float detail, float lightFraction,
                   Store&& store)
{
    // A negative radius counts as its size and a non-finite one as 0. The cap, a little over twice
    // the longer side, bounds the coarse sigma.
    radius = std::isfinite (radius) ? std::min (std::abs (radius), 2.0f * (float) std::max (width, height) + 2.0f) : 0.0f;
    detail = std::isfinite (detail) ? std::clamp (detail, 0.0f, 1.0f) : 0.0f;
    lightFraction = std::isfinite (lightFraction) ? std::clamp (lightFraction, 0.0f, 1.0f) : 0.0f;

    const double fallOff = -2.0 * std::log (0.00392156862745098); // the Gaussian reaches 1/255 at the radius
    // Detail 0 gives radius 11 and, divided by the root of fallOff (about 3.33), a sigma of 3.3.
    // Detail from 0.9 up gives radius 2 and sigma 0.6.
    const double fineRadius = std::abs (std::max (1.0, (1.0 - (double) detail) * 10.0)) + 1.0;
    const double coarseRadius = (double) radius + 1.0;
    const auto fine = dericheCoefficients (std::sqrt (fineRadius * fineRadius / fallOff));
    const auto coarse = dericheCoefficients (std::sqrt (coarseRadius * coarseRadius / fallOff));

    // Every byte of both planes is written by the column pass before it is read. Plane A
    // may be the destination's own bytes (fineStorage), even when they hold the lightness:
    // a group of columns is read whole before any of it is written, and each pixel's
    // final value is stored after its A value is read.
    const size_t count = (size_t) width * (size_t) height;
    const std::unique_ptr<juce::uint8[]> planeA (fineStorage != nullptr ? nullptr : new (std::nothrow) juce::uint8[count]);
    const std::unique_ptr<juce::uint8[]> planeB (new (std::nothrow) juce::uint8[count]);
    juce::uint8* const a = fineStorage != nullptr ? fineStorage : planeA.get();
    juce::uint8* const b = planeB.get();
    // If either plane cannot be allocated, the function ends before anything is stored, leaving
    // the destination as it was.
    if (a == nullptr || b == nullptr)
        return;

    // Columns in narrow groups read row by row: the same sums per column as one at a
    // time, without a cache miss for every sample.
    // The blocks' bytes gather in strips of whole cache lines before they go to the
    // planes, so that no line is fetched again for every group of columns.
    constexpr int stripWidth = 8 * lanes;
    std::vector<juce::uint8> block ((size_t) height * lanes), blockBytes (block.size());
    std::vector<juce::uint8> stripA ((size_t) height * stripWidth), stripB (stripA.size());
    std::vector<double> blockCausal (block.size()), blockAnticausal (block.size()), scratch;
    // Turns one group's two passes into bytes and places them at the group's offset within its
    // strip; column 72 lands at offset 8.
    const auto storeBlock = [&] (std::vector<juce::uint8>& strip, int x0)
    {
        sxDericheSumsToBytes (blockCausal.data(), blockAnticausal.data(), blockBytes.data(), blockBytes.size());
        auto* out = strip.data() + x0 % stripWidth;
        for (int y = 0; y < height; ++y)
            std::memcpy (out + (size_t) y * stripWidth, blockBytes.data() + (size_t) y * lanes, lanes);
    };
    const auto flushStrip = [&] (const std::vector<juce::uint8>& strip, juce::uint8* plane, int stripStart, int used)
    {
        for (int y = 0; y < height; ++y)
            std::memcpy (plane + (size_t) y * (size_t) width + (size_t) stripStart, strip.data() + (size_t) y * stripWidth, (size_t) used);
    };
    for (int x0 = 0; x0 < width; x0 += lanes)
    {
        const int used = std::min (lanes, width - x0);
        for (int y = 0; y < height; ++y)
        {
            const auto* in = lightness + (size_t) y * (size_t) width + (size_t) x0;
            auto* out = block.data() + (size_t) y * lanes;
            // A narrow last group repeats its last column so that all eight lanes hold valid
            // samples. At width 20 the group at 16 has four real columns, and lanes 4 to 7 copy
            // column 19; the flush leaves these out.
            if (used == lanes)
                std::memcpy (out, in, lanes);
            else
                for (int j = 0; j < lanes; ++j)
                    out[j] = in[std::min (j, used - 1)];
        }
        // Both blurs read the same block copy, and the pass buffers are shared, so each result
        // must be stored before the next filter call.
        filterByteLanes (coarse, block.data(), scratch, blockCausal.data(), blockAnticausal.data(), height);
        storeBlock (stripB, x0);
        filterByteLanes (fine, block.data(), scratch, blockCausal.data(), blockAnticausal.data(), height);
        storeBlock (stripA, x0);
        // Flushes when a strip is full or the image ends. Only columns already read are written,
        // which matters when plane A overlays the lightness. At width 100 the flushes cover 0..63
        // and then 36 columns from 64.
        if ((x0 + lanes) % stripWidth == 0 || x0 + lanes >= width)
        {
            const int stripStart = x0 - x0 % stripWidth, stripUsed = x0 + used - stripStart;
            flushStrip (stripB, b, stripStart, stripUsed);
            flushStrip (stripA, a, stripStart, stripUsed);
        }
    }
    // Rows likewise in groups, interleaved so that each step's lanes are independent.
    std::vector<juce::uint8> rows ((size_t) width * lanes), rowsBytes (rows.size());
    std::vector<double> rowsCausal (rows.size()), rowsAnticausal (rows.size());
    for (int y0 = 0; y0 < height; y0 += lanes)
    {
        const int used = std::min (lanes, height - y0);
        // Each plane is blurred along rows in place: eight rows are copied into the interleaved
        // buffer before any are written back.
        for (auto* plane : { a, b })
        {
            const juce::uint8* in[lanes];
            // A short last group points its spare lanes at the last row, so no row past the image
            // is read; only the used rows are written back below.
            for (int j = 0; j < lanes; ++j)
                in[j] = plane + (size_t) (y0 + std::min (j, used - 1)) * (size_t) width;
            for (int x = 0; x < width; ++x)
                for (int j = 0; j < lanes; ++j)
                    rows[(size_t) x * lanes + (size_t) j] = in[j][x];
            filterByteLanes (plane == a ? fine : coarse, rows.data(), scratch, rowsCausal.data(), rowsAnticausal.data(), width);
            sxDericheSumsToBytes (rowsCausal.data(), rowsAnticausal.data(), rowsBytes.data(), rowsBytes.size());
            for (int j = 0; j < used; ++j)
            {
                auto* out = plane + (size_t) (y0 + j) * (size_t) width;
                const auto* lane = rowsBytes.data() + j;
                for (int x = 0; x < width; ++x)
                    out[x] = lane[(size_t) x * lanes];
            }
        }
    }

    constexpr double knee = 0.75;       // ratios below darken, from here to 2 lighten
    constexpr int binsPerUnit = 1000, binCount = 2000;
    constexpr double darkShare = 0.25; // share of the darkening pixels below the ramp's end
    std::vector<int> bins (binCount), lightBins (binCount);

    // The ratio depends on the pair of bytes alone: count the pairs, then give each
    // pair's count to its ratio's bin.
    std::vector<long long> pairs (256 * 256);
    for (size_t i = 0; i < count; ++i)
        ++pairs[(size_t) a[i] * 256 + b[i]];
    long long darkCount = 0, lightCount = 0;
    for (int av = 0; av < 256; ++av)
        for (int bv = 1; bv < 256; ++bv)
        {
            const long long n = pairs[(size_t) av * 256 + (size_t) bv];
            if (n == 0)
                continue;
            const double q = (double) av / (double) bv;
            if (q < knee)
            {
                bins[(size_t) (int) (q * binsPerUnit)] += (int) n;
                darkCount += n;
            }
            else if (q < 2.0)
            {
                lightBins[(size_t) (int) (q * binsPerUnit)] += (int) n;
                lightCount += n;
            }
        }
    double rampDown = 1.0;
    if (darkCount > 0)
    {
        rampDown = 0.0;
        long long sum = 0;
        // Finds the first bin where the running count passes a quarter of the dark pixels. With 20
        // pixels in bin 300 and 80 in bin 600, the share is 0.2 and then 1, so k = 600 and
        // rampDown = 0.15.
        for (int k = 0; k < binCount; ++k)
        {
            sum += bins[(size_t) k];
            if ((double) sum / (double) darkCount > darkShare)
            {
                rampDown = knee - (double) k / binsPerUnit;
                break;
            }
        }
    }

    bins = lightBins;
    // lightFraction is roughly the share of light pixels to turn white. At 1 the limit is 0 and
    // rampUp stays 0, making every ratio from the knee up white.
    const double limit = 1.0 - (double) lightFraction;
    double rampUp = 0.0;
    if (limit != 0.0 && lightCount > 0)
    {
        // Stays 1 when no bin passes the limit, as with lightFraction 0, where the share would
        // have to exceed 1.
        rampUp = 1.0;
        long long sum = 0;
        for (int k = 0; k < binCount; ++k)
        {
            sum += bins[(size_t) k];
            if ((double) sum / (double) lightCount > limit)
            {
                rampUp = (double) k / binsPerUnit - knee;
                break;
            }
        }
    }

    constexpr int darkest = 2; // coarse values up to this give black
    // Works the ramps out once per byte pair instead of once per pixel; the index layout matches
    // that of pairs.
    std::vector<juce::uint8> sketch (256 * 256);
    for (int av = 0; av < 256; ++av)
        for (int bv = 0; bv < 256; ++bv)
        {
            double value = 0.0;
            if (bv > darkest)
            {
                const double q = (double) av / (double) bv;
                // Darkening grows with the distance below the knee and reaches black at rampDown.
                // With rampDown = 0.15, the pair 140 and 200 has ratio 0.7 and keeps two thirds of
                // 140, stored as 93.
                if (q < knee)
                    value = rampDown == 0.0 ? 0.0 : (double) av * (rampDown - std::min (rampDown, knee - q)) / rampDown;
                else
                {
                    // w is how far the value moves from the fine blur towards white. With rampUp =
                    // 0.5, the pair 200 and 200 has ratio 1 and w = 0.5, giving 227. A zero ramp
                    // goes straight to white and avoids dividing by zero.
                    const double w = rampUp == 0.0 ? 1.0 : std::min (rampUp, q - knee) / rampUp;
                    value = 255.0 - (255.0 - (double) av) * (1.0 - w);
                }
            }
            sketch[(size_t) av * 256 + (size_t) bv] = (juce::uint8) (int) std::clamp (value, 0.0, 255.0);
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t) y * (size_t) width + (size_t) x;
            store (x, y, sketch[(size_t) a[i] * 256 + b[i]]);
        }
}
// Packs the rows back to back, as renderSketch addresses them by width alone. Byte 0 of each pixel
// is alpha and takes no part.
std::vector<juce::uint8> lightnessPlane (const SxImageRgbaBytes& source)
{
    std::vector<juce::uint8> lightness ((size_t) source.width * (size_t) source.height);
    for (int y = 0; y < source.height; ++y)
    {
        const auto* p = source.getLine (y);
        for (int x = 0; x < source.width; ++x, p += 4)
            lightness[(size_t) y * (size_t) source.width + (size_t) x] = (juce::uint8) lightnessOfRgb (p[1], p[2], p[3]);
    }
    return lightness;
}
} // namespace

// Writes the sketch as grey into all three colour bytes and carries alpha over from the source.
// Lightness is copied out first, so source and destination may be the same image. Missing pixels
// or differing sizes leave the destination unchanged.
void dericheBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, float detail, float lightFraction) noexcept
{
    if (! source.hasPixels() || ! destination.hasPixels() || source.width != destination.width || source.height != destination.height)
        return;
    const auto lightness = lightnessPlane (source);
    renderSketch (lightness.data(), nullptr, source.width, source.height, radius, detail, lightFraction, [&] (int x, int y, juce::uint8 v)
    {
        auto* p = destination.getLine (y) + 4 * x;
        p[0] = source.getLine (y)[4 * x];
        p[1] = p[2] = p[3] = v;
    });
}

// Lends the destination's own pixels as plane A, saving one allocation. This relies on its rows
// lying exactly width bytes apart, because renderSketch addresses the plane that way while the
// final store goes through getLine.
void dericheBlurRgbaMasked (const SxImageRgbaBytes& source, SxImageAlphaByte& destination, float radius, float detail, float lightFraction) noexcept
{
    if (! source.hasPixels() || ! destination.hasPixels() || source.width != destination.width || source.height != destination.height)
        return;
    const auto lightness = lightnessPlane (source);
    renderSketch (lightness.data(), destination.pixels, source.width, source.height, radius, detail, lightFraction,
                  [&] (int x, int y, juce::uint8 v) { destination.getLine (y)[x] = v; });
}

// Reads the source's bytes directly as lightness without a copy, so its rows must also be back to
// back. Source and destination may be the same image, thanks to the read order in the column pass.
void dericheBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float detail, float lightFraction) noexcept
{
    if (! source.hasPixels() || ! destination.hasPixels() || source.width != destination.width || source.height != destination.height)
        return;
    renderSketch (source.getLine (0), destination.pixels, source.width, source.height, radius, detail, lightFraction,
                  [&] (int x, int y, juce::uint8 v) { destination.getLine (y)[x] = v; });
}

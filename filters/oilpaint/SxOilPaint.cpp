/*
 * Repaints each pixel with a weighted mean of its neighbours' colours in which the fullest
 * brightness bin dominates. The round and masked forms differ in the test that says which offsets
 * count; both hand it to one loop that reads a snapshot, gathers a histogram per pixel and writes
 * into the image in place. weightedHistogramColour does the same sum for a histogram and exponent
 * supplied by its caller. The two-thread form cuts the image into overlapping parts, runs the
 * masked form on each and joins them once the worker has finished.
 */
#include "filters/oilpaint/SxOilPaint.h"

#include "core/PlatformQueries.h"
#include "core/SxNumeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr float paintExponent = 8.0f;
constexpr float weightFloor = 0.000001f;  // keeps an empty histogram from dividing by zero
constexpr int maskThreshold = 128;
// Keys are bytes, hence 256. The bitmap needs a multiple of 64, here four words.
constexpr int bins = 256;

/** The histogram of one neighbourhood, with a bitmap of its filled bins so that
    clearing and reading cost what the neighbourhood holds, not 256 bins. */
struct Histogram
{
    std::array<int, bins> count {}, red {}, green {}, blue {};
    std::array<juce::uint64, bins / 64> filled {};

    void add (int key, juce::uint32 colour) noexcept
    {
        // Only the first colour in a bin has to set its bit: key 130 is bit 2 of word 2. The
        // colour's low byte, alpha, is not summed.
        if (count[(size_t) key]++ == 0)
            filled[(size_t) key >> 6] |= (juce::uint64) 1 << (key & 63);
        red[(size_t) key] += (int) ((colour >> 8) & 0xff);
        green[(size_t) key] += (int) ((colour >> 16) & 0xff);
        blue[(size_t) key] += (int) (colour >> 24);
    }

    /** The weighted colour into the pixel (as weightedHistogramColour with exponent 8), then empties. */
    void paintAndClear (juce::uint8* pixel) noexcept
    {
        int largest = 1;
        forEachFilled ([&] (int i) { largest = std::max (largest, count[(size_t) i]); });
        // Empty bins weigh 0 and add nothing, so visiting the filled ones in
        // ascending order gives the same float sums as visiting all 256.
        float acc[3] = { 0.0f, 0.0f, 0.0f }, div = weightFloor;
        forEachFilled ([&] (int i)
        {
            // Three squarings make the eighth power: a bin half as full as the largest weighs
            // 1/256. Only filled bins are visited, so n is at least 1.
            const float ratio = (float) count[(size_t) i] / (float) largest;
            float r2 = ratio * ratio, r4 = r2 * r2;
            const float w = r4 * r4;
            const int n = count[(size_t) i];
            acc[0] += (float) red[(size_t) i] * w / (float) n;
            acc[1] += (float) green[(size_t) i] * w / (float) n;
            acc[2] += (float) blue[(size_t) i] * w / (float) n;
            div += w;
            // Clearing during the visit works because forEachFilled walks a copy of each word, and
            // filled itself is reset after the loop. Anything left over would leak into the next
            // pixel.
            count[(size_t) i] = red[(size_t) i] = green[(size_t) i] = blue[(size_t) i] = 0;
        });
        filled.fill (0);
        for (int c = 0; c < 3; ++c)
            pixel[c + 1] = sxTruncateToByte (acc[c] / div);
    }

    template <typename Visit>
    void forEachFilled (Visit&& visit) const noexcept
    {
        // bits & (bits - 1) drops the lowest set bit, so bits 3 and 5 come out in that order. The
        // loop's test also keeps 0 away from __builtin_ctzll, whose result is undefined for it.
        for (int word = 0; word < bins / 64; ++word)
            for (auto bits = filled[(size_t) word]; bits != 0; bits &= bits - 1)
                visit (word * 64 + __builtin_ctzll (bits));
    }
};

int intensityKey (juce::uint32 colour) noexcept
{
    // Red 200, green 100 and blue 50 give 42.52 + 71.52 + 3.61 = 117.65, so key 117.
    const double v = 0.2126 * (double) ((colour >> 8) & 0xff) + 0.7152 * (double) ((colour >> 16) & 0xff)
                     + 0.0722 * (double) (colour >> 24);
    return std::clamp ((int) std::floor (v), 0, bins - 1);
}

/** The keys of a copy of the image, and the copy itself (the filter reads only these). */
struct Snapshot
{
    explicit Snapshot (const SxImageRgbaBytes& image)
        : colours (image.pixels, image.pixels + (size_t) image.width * (size_t) image.height),
          keys (colours.size())
    {
        for (size_t i = 0; i < colours.size(); ++i)
            keys[i] = (juce::uint8) intensityKey (colours[i]);
    }
    // Must stay declared before keys, which takes its size from it during construction. Pixels are
    // stored row after row without gaps, as the index ny * w + nx expects.
    std::vector<juce::uint32> colours;
    std::vector<juce::uint8> keys;
};

/** Filters every pixel; inside (dx, dy) tells whether a neighbour at that offset counts. */
template <typename Inside>
void paintNeighbourhoods (SxImageRgbaBytes& image, int r, Inside&& inside)
{
    const int w = image.width, h = image.height;
    // The image is overwritten as the loop runs; without the copy, later neighbourhoods would read
    // colours already painted. One histogram serves every pixel, since painting empties it.
    const Snapshot snap (image);
    Histogram hist;
    for (int y = 0; y < h; ++y)
    {
        auto* row = image.getLine (y);
        // The window is cut at the borders, so pixels there have fewer neighbours, not repeated
        // ones.
        const int y0 = std::max (y - r, 0), y1 = std::min (y + r, h - 1);
        for (int x = 0; x < w; ++x)
        {
            const int x0 = std::max (x - r, 0), x1 = std::min (x + r, w - 1);
            for (int ny = y0; ny <= y1; ++ny)
            {
                const size_t base = (size_t) ny * (size_t) w;
                for (int nx = x0; nx <= x1; ++nx)
                    if (inside (nx - x, ny - y))
                        hist.add (snap.keys[base + (size_t) nx], snap.colours[base + (size_t) nx]);
            }
            hist.paintAndClear (row + 4 * x);
        }
    }
}

// Zero, negative and NaN sizes give 0, which shrinks the window to a single pixel.
int truncatedSize (float maskSize) noexcept
{
    // A size past any image's side only repeats the clipped neighbourhood.
    constexpr float largest = 65536.0f;
    return maskSize > 0.0f ? sxTruncate (std::min (maskSize, largest)) : 0;
}
} // namespace

void weightedHistogramColour (const int* count, const int* const* sums, float e, juce::uint8* pixel, int channelCount) noexcept
{
    // Starting at 1 keeps an all-empty histogram from dividing 0 by 0.
    int largest = 1;
    for (int i = 0; i < bins; ++i)
        largest = std::max (largest, count[i]);

    // Exponents from 0 to 255 that are whole, or less than 0.001 above it, are raised by repeated
    // squaring; others, NaN included, go to std::pow.
    const bool wholePower = e - std::floor (e) < 0.001f && e <= 255.0f && e >= 0.0f;
    const int p = wholePower ? (int) e : 0;
    auto power = [&] (float ratio)
    {
        if (! wholePower)
            return std::pow (ratio, e);
        float result = 1.0f, base = ratio;
        // For p = 5, binary 101, the result takes in ratio and ratio^4 and skips ratio^2.
        for (int k = p; k != 0; k >>= 1)
        {
            if ((k & 1) != 0)
                result *= base;
            base *= base;
        }
        return result;
    };

    // sums needs one array of 256 for each colour channel written, so three for a count of 4; a
    // count of 1 writes nothing.
    const int channels = std::clamp (channelCount, 1, 4);
    float acc[3] = { 0.0f, 0.0f, 0.0f }, div = weightFloor;
    for (int i = 0; i < bins; ++i)
    {
        const float w = power ((float) count[i] / (float) largest);
        if (count[i] > 0)
            for (int c = 1; c < channels; ++c)
                acc[c - 1] += (float) sums[c - 1][i] * w / (float) count[i];
        // Empty bins add their weight as well: 0 for a positive exponent, but 1 for exponent 0.
        div += w;
    }
    for (int c = 1; c < channels; ++c)
        pixel[c] = sxTruncateToByte (acc[c - 1] / div);
}

void oilPaintRound (SxImageRgbaBytes& image, float maskSize)
{
    if (! image.hasPixels())
        return;
    const int r = truncatedSize (maskSize) / 2;
    std::vector<int> squares ((size_t) r + 1);
    for (int i = 0; i <= r; ++i)
        squares[(size_t) i] = i * i;
    // With radius 3 the limit is 9: offset (2, 2) gives 8 and counts, (3, 1) gives 10 and does
    // not.
    const int limit = r * r;
    paintNeighbourhoods (image, r, [&] (int dx, int dy) { return squares[(size_t) std::abs (dx)] + squares[(size_t) std::abs (dy)] <= limit; });
}

void oilPaintMasked (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float maskSize)
{
    if (! image.hasPixels())
        return;
    const int a = truncatedSize (maskSize), r = a / 2;
    // Offsets from -r to r become indices 0 to 2r, which never exceed a: size 7.9 gives a = 7 and
    // r = 3 and reads columns 0 to 6 of 8, while size 8 reads all 9.
    SxImageAlphaByte scaled (a + 1, a + 1);
    if (! scaled.hasPixels())
        return;
    if (mask.hasPixels())
    {
        SxRectF from = SxRectF::wholeImage (mask.width, mask.height), to (0.0f, 0.0f, (float) a, (float) a);
        constexpr int bilinear = 1;
        scaled.copyScaled (mask, from, to, bilinear);
    }
    paintNeighbourhoods (image, r, [&] (int dx, int dy) { return scaled.getLine (dy + r)[dx + r] >= maskThreshold; });
}

void applyWeightedMask (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float maskSize)
{
    const int h = image.height, w = image.width;
    const int t = truncatedSize (maskSize), c = h / 2;
    // With one processor, or fewer than two rows, there is nothing to share out.
    if (! image.hasPixels() || getNumCpusCached() <= 1 || c == 0)
    {
        oilPaintMasked (image, mask, maskSize);
        return;
    }

    // Each part carries t rows beyond the middle, cut to the image when the
    // mask is taller than half of it.
    const int upperRows = std::min (c + t, h), lowerStart = std::max (c - t, 0);
    // With 100 rows and t = 11, c is 50, upper holds rows 0 to 60 and lower rows 39 to 99. The
    // filter looks only t / 2 rows across the cut, so the overlap is enough.
    SxImageRgbaBytes upper (w, upperRows), lower (w, h - lowerStart);
    SxImageAlphaByte maskCopy (mask);
    // If a part or the mask copy came out without pixels, the one-thread filter takes over; the
    // image has not been changed yet.
    if (! upper.hasPixels() || ! lower.hasPixels() || maskCopy.hasPixels() != mask.hasPixels())
    {
        oilPaintMasked (image, mask, maskSize);
        return;
    }
    const size_t rowBytes = (size_t) w * 4;
    std::memcpy (upper.getLine (0), image.getLine (0), rowBytes * (size_t) upperRows);
    std::memcpy (lower.getLine (0), image.getLine (lowerStart), rowBytes * (size_t) (h - lowerStart));

    {
        WeightedMaskThread worker (upper, maskCopy, maskSize);
        // If the thread does not start, the upper part is filtered here instead. The wait below
        // has to end before upper is read, and upper and maskCopy are declared outside this block
        // so that they outlive the worker using them.
        if (! worker.startThread())
            worker.run();
        oilPaintMasked (lower, mask, maskSize);
        worker.waitUntilFinished();
    }

    // Only each part's own rows go back, because overlap rows near a cut saw too few neighbours.
    // In the example above, lower is read from its row 11 on.
    std::memcpy (image.getLine (0), upper.getLine (0), rowBytes * (size_t) c);
    std::memcpy (image.getLine (c), lower.getLine (c - lowerStart), rowBytes * (size_t) (h - c));
}

// Keeps references, so the image part and the mask must stay alive until the thread has ended.
WeightedMaskThread::WeightedMaskThread (SxImageRgbaBytes& p, const SxImageAlphaByte& m, float s)
    : SxWorkerThread ("WeightedMaskThread"), part (p), mask (m), maskSize (s)
{
}

// Stopped here and not left to the base class, because work() uses members that are gone once this
// destructor is done.
WeightedMaskThread::~WeightedMaskThread() { stopThread (-1); }

void WeightedMaskThread::work()
{
    oilPaintMasked (part, mask, maskSize);
}


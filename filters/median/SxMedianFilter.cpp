/*
 * Finds medians by counting instead of sorting: a coarse histogram locates the 16-value bin
 * holding the median, a fine one the value inside it. The image entry points check sizes, settle
 * radius 0 and aliasing, and hand plain bytes to medianFilterBytes. That passes small radii to
 * smallMedianBytes and cuts other work into overlapping stripes, each offered to the vector loop
 * first and run by Stripe::run when refused. The threaded forms give two overlapping pieces of the
 * image to the same entry points and join the rows that had full context.
 */
#include "filters/median/SxMedianFilter.h"
#include "filters/median/SxHistogramMedianStripe.h"
#include "filters/median/SxSmallMedian.h"

#include "imaging/SxAliasedSource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{
constexpr int binCount = 16;
constexpr int fineCount = binCount * binCount;
constexpr size_t bytesPerKernelHistogram = 1088; // 272 32-bit counters: the stripe arithmetic's unit
// At 23000 the window is 46001 x 46001 = 2116092001 values, just under the signed limit of
// 2147483647.
constexpr int largestRadius = 23000;              // (2r + 1)^2 stays inside a 32-bit count

using ColumnCount = juce::uint16; // a column holds 2r + 1 rows, below 65536 for every radius allowed

int boundRadius (int radius, int width, int height) noexcept
{
    // A 30 x 20 image asked for radius 500 is filtered with 30; negative radii become 0.
    return std::clamp (radius, 0, std::min (largestRadius, std::max (width, height)));
}

inline int clampIndex (int i, int last) noexcept { return i < 0 ? 0 : (i > last ? last : i); }

template <typename A, typename B>
inline void addCounts (A* to, const B* from) noexcept
{
    for (int i = 0; i < binCount; ++i)
        to[i] += (A) from[i];
}

template <typename A, typename B>
inline void subtractCounts (A* to, const B* from) noexcept
{
    for (int i = 0; i < binCount; ++i)
        to[i] -= (A) from[i];
}

/** The plain walk over one stripe of n columns and m rows: coarse is
    [channel][column][16], fine [channel][coarse bin][column][16]. Column indices
    are clamped to the stripe, which is the image's own border in the first and
    last stripe; the other stripes only write columns whose window lies inside them. */
struct Stripe : HistogramMedianStripe
{
    const ColumnCount* coarseOf (int c, int column) const noexcept { return coarse + ((size_t) c * (size_t) n + (size_t) column) * binCount; }
    const ColumnCount* fineOf (int c, int bin, int column) const noexcept
    {
        // Columns of one coarse bin lie next to each other, so sliding a bin's fine histogram
        // along a row reads consecutive memory.
        return fine + (((size_t) c * binCount + (size_t) bin) * (size_t) n + (size_t) column) * binCount;
    }

    // Adds (step 1) or removes (step -1) one row in every column's histograms. The cast turns -1
    // into 65535, and adding that wraps the 16-bit count down by one.
    void countRow (int row, int step) noexcept
    {
        const auto* p = source + (size_t) row * (size_t) sourceStride;
        for (int j = 0; j < n; ++j)
            for (int c = 0; c < channels; ++c)
            {
                // The high four bits choose the coarse bin, the low four the fine one: 183 goes to
                // coarse bin 11, fine bin 7.
                const int v = p[j * channels + c];
                coarse[((size_t) c * (size_t) n + (size_t) j) * binCount + (size_t) (v >> 4)] += (ColumnCount) step;
                fine[(((size_t) c * binCount + (size_t) (v >> 4)) * (size_t) n + (size_t) j) * binCount + (size_t) (v & 15)] += (ColumnCount) step;
            }
    }

    void run() noexcept
    {
        const int lastRow = m - 1, lastColumn = n - 1;
        // For r = 1 this is 4, the fifth of nine sorted values. The window holds 2t + 1 values, so
        // the median is the first value whose running count exceeds t.
        const int t = 2 * r * r + 2 * r; // index of the median in the (2r + 1)^2 window

        // Rows -r-1 .. r-1 (replicated); the first row step drops row -r-1 and adds row r.
        for (int k = -r - 1; k < r; ++k)
            countRow (clampIndex (k, lastRow), 1);

        struct Kernel
        {
            int coarse[binCount];
            int fine[binCount][binCount];
            int updatedTo[binCount]; // the fine histogram of a bin covers columns updatedTo - 2r - 1 .. updatedTo - 1
        };
        // Left uninitialised: each row resets coarse and updatedTo, and a fine histogram is
        // cleared when its bin is first used in that row.
        Kernel kernels[4];

        for (int i = 0; i < m; ++i)
        {
            // Clamping lets an edge row count several times: with r = 2, row 0 is in the window of
            // i = 0 three times. It leaves as often as it entered, so no count drops below zero.
            countRow (clampIndex (i - r - 1, lastRow), -1);
            countRow (clampIndex (i + r, lastRow), 1);

            for (int c = 0; c < channels; ++c)
            {
                auto& k = kernels[c];
                std::memset (k.coarse, 0, sizeof (k.coarse));
                // Moving down a row makes all fine histograms stale. This value lies left of any
                // window, which forces a rebuild on a bin's first use.
                for (int b = 0; b < binCount; ++b)
                    k.updatedTo[b] = INT_MIN / 2;
                // Loads only 2r columns; the pixel loop adds the last one, j + r, before it looks
                // for the median.
                for (int column = outBegin - r; column < outBegin + r; ++column)
                    addCounts (k.coarse, coarseOf (c, clampIndex (column, lastColumn)));
            }

            auto* out = destination + (size_t) i * (size_t) destinationStride;
            for (int j = outBegin; j < outEnd; ++j)
            {
                for (int c = 0; c < channels; ++c)
                {
                    auto& k = kernels[c];
                    addCounts (k.coarse, coarseOf (c, clampIndex (j + r, lastColumn)));

                    int sum = 0, bin = 0;
                    // Stops at the bin that takes the count past t, with sum holding the values
                    // below it. With t = 4, three values in bin 2 and four in bin 5, it stops at
                    // bin 5 with sum 3. Bin 15 needs no test, as the median must then be there.
                    for (; bin < binCount - 1; ++bin)
                    {
                        if (sum + k.coarse[bin] > t)
                            break;
                        sum += k.coarse[bin];
                    }

                    auto* fineBins = k.fine[bin];
                    // Only the bin holding the median is brought up to date; the others lag behind
                    // until a later pixel needs them.
                    int& u = k.updatedTo[bin];
                    const int target = j + r + 1;
                    // No column is shared with the window, so starting over is the shorter way.
                    // With r = 2 and j = 10 the window is columns 8..12: u = 8 covers 3..7 and is
                    // rebuilt, while u = 9 covers 4..8 and slides four steps.
                    if (u <= j - r)
                    {
                        std::memset (fineBins, 0, sizeof (k.fine[0]));
                        for (int column = j - r; column < target; ++column)
                            addCounts (fineBins, fineOf (c, bin, clampIndex (column, lastColumn)));
                    }
                    else
                    {
                        for (; u < target; ++u)
                        {
                            // Both indices are clamped alike, so a replicated edge column is taken
                            // out as many times as it was put in.
                            subtractCounts (fineBins, fineOf (c, bin, clampIndex (u - 2 * r - 1, lastColumn)));
                            addCounts (fineBins, fineOf (c, bin, clampIndex (u, lastColumn)));
                        }
                    }
                    u = target;

                    // Leaves 2r columns for the next pixel to complete. It has to follow the
                    // coarse search, which needs the full window.
                    subtractCounts (k.coarse, coarseOf (c, clampIndex (j - r, lastColumn)));

                    int value = 0;
                    // Continues from the values below the bin. With sum 3 and t = 4, one value in
                    // fine bin 2 gives 4, three more in bin 9 give 7, so value is 9 and the output
                    // for coarse bin 5 is 5 x 16 + 9 = 89.
                    for (; value < binCount - 1; ++value)
                    {
                        sum += fineBins[value];
                        if (sum > t)
                            break;
                    }
                    out[j * channels + c] = (juce::uint8) (bin * binCount + value);
                }
            }
        }
    }
};

/** Counts whose first one sits on a 64-byte boundary, so no 32-byte histogram straddles a cache line. */
struct AlignedCounts
{
    // The 32 extra counts are 64 bytes, room for the shift to the boundary. A failed allocation
    // leaves counts null instead of throwing.
    explicit AlignedCounts (size_t count) noexcept
        : storage (new (std::nothrow) ColumnCount[count + 32]())
    {
        if (storage != nullptr)
        {
            const auto address = reinterpret_cast<std::uintptr_t> (storage.get());
            // An address 16 bytes past a boundary moves on by 48 bytes, or 24 counts.
            counts = storage.get() + ((64 - address % 64) % 64) / sizeof (ColumnCount);
        }
    }

    std::unique_ptr<ColumnCount[]> storage;
    ColumnCount* counts = nullptr;
};
} // namespace

void medianFilterBytes (const juce::uint8* source, juce::uint8* destination, int width, int height, int sourceStride,
                        int destinationStride, int radius, int channels, size_t memoryBudget) noexcept
{
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 || source == nullptr || destination == nullptr)
        return;
    const int r = boundRadius (radius, width, height);
    // Tested with the bounded radius, so a 1 x 1 image asked for radius 5 takes the small path as
    // radius 1.
    if (smallMedianBytes (source, destination, width, height, sourceStride, destinationStride, r, channels))
        return;

    // Kernel histograms that fit in the budget, less the overlap of neighbouring stripes.
    const long long h = (long long) (memoryBudget / bytesPerKernelHistogram) - 2LL * r;
    // One stripe of full width remains the choice when the budget cannot cover even the overlap,
    // or the image is no wider than the window.
    int stripeSize = width;
    if (h > 0 && width > 2 * r + 1)
    {
        // With the budget of 524288 bytes and r = 10, h is 481 - 20 = 461. A width of 2000 needs
        // ceil (1980 / 461) = 5 stripes of ceil (2080 / 5) = 416 columns. The result always
        // exceeds 2r, so the loop below advances.
        const double stripes = std::ceil ((double) (width - 2 * r) / (double) h);
        stripeSize = (int) std::ceil (((double) width + (2.0 * stripes - 2.0) * r) / stripes);
    }

    const size_t coarseCount = (size_t) channels * (size_t) stripeSize * binCount;
    AlignedCounts coarseCounts (coarseCount), fineCounts (coarseCount * binCount);
    auto* coarse = coarseCounts.counts;
    auto* fine = fineCounts.counts;
    if (coarse == nullptr || fine == nullptr)
        return;

    for (int x = 0;; x += stripeSize - 2 * r)
    {
        int n = stripeSize;
        const int next = x + stripeSize - 2 * r;
        // A remainder of at most 2r columns joins this stripe. n still stays within stripeSize,
        // which the histograms were allocated for, because next lies 2r columns before this
        // stripe's nominal end.
        const bool last = stripeSize == width || next >= width || width - next < 2 * r + 1;
        if (last)
            n = width - x;

        // The buffers serve all stripes in turn, and counting must start from zero.
        std::fill (coarse, coarse + coarseCount, (ColumnCount) 0);
        std::fill (fine, fine + coarseCount * binCount, (ColumnCount) 0);
        // Inner borders give up r columns on each side. With 416 columns and r = 10, the first
        // stripe writes up to image column 405 and the second, starting at 396, goes on at 406.
        Stripe stripe { { source + (size_t) x * (size_t) channels, destination + (size_t) x * (size_t) channels,
                          n, height, sourceStride, destinationStride, r, channels,
                          x == 0 ? 0 : r, last ? n : n - r, coarse, fine } };
        if (! vectorHistogramMedianStripe (stripe))
            stripe.run();
        if (last)
            break;
    }
}

//==============================================================================
void medianFilterRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int radius) noexcept
{
    if (source.width != destination.width || source.height != destination.height || ! destination.hasPixels() || ! source.hasPixels())
        return;
    if (radius <= 0)
    {
        if (&source != &destination)
            std::memcpy (destination.getLine (0), source.getLine (0), (size_t) source.width * (size_t) source.height * 4);
        return;
    }
    SxRef<SxImageRgbaBytes> copy;
    // The core must not read pixels it has already overwritten, so filtering an image onto itself
    // goes through the copy.
    const auto* original = readableSource (source, destination, copy);
    if (original == nullptr)
        return;
    medianFilterBytes (original->getLine (0), destination.getLine (0), source.width, source.height, source.width * 4,
                       destination.width * 4, radius, 4, medianStripeBudget);
}

void medianFilterRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept
{
    // NaN fails the comparison and gives 0. The limit is applied before the cast because
    // converting a float too large for int is undefined.
    medianFilterRgba (source, destination, radius >= 1.0f ? (int) std::min (radius, (float) largestRadius) : 0);
}

void medianFilterAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius) noexcept
{
    if (source.width != destination.width || source.height != destination.height || ! destination.hasPixels() || ! source.hasPixels())
        return;
    if (radius <= 0)
    {
        if (&source != &destination)
            std::memcpy (destination.getLine (0), source.getLine (0), (size_t) source.width * (size_t) source.height);
        return;
    }
    SxRef<SxImageAlphaByte> copy;
    const auto* original = readableSource (source, destination, copy);
    if (original == nullptr)
        return;
    medianFilterBytes (original->getLine (0), destination.getLine (0), source.width, source.height, source.width,
                       destination.width, radius, 1, medianStripeBudget);
}

//==============================================================================
MedianFilterColorThread::MedianFilterColorThread (SxImageRgbaBytes& p, float r)
    : SxWorkerThread ("MedianFilterColorThread"), piece (p), radius (r) {}
// The thread has to end while this object is whole, since work() uses its members.
MedianFilterColorThread::~MedianFilterColorThread() { stopThread (-1); }
void MedianFilterColorThread::work() { medianFilterRgba (piece, piece, radius); }

MedianFilterAlphaThread::MedianFilterAlphaThread (SxImageAlphaByte& p, float r)
    : SxWorkerThread ("MedianFilterAlphaThread"), piece (p), radius (r) {}
MedianFilterAlphaThread::~MedianFilterAlphaThread() { stopThread (-1); }
void MedianFilterAlphaThread::work() { medianFilterAlpha (piece, piece, radius >= 1.0f ? (int) std::min (radius, (float) largestRadius) : 0); }

namespace
{
/** Two pieces with r rows of context around the middle, clipped to the image (a short
    image gives pieces that are the whole image), filtered at once and put back. */
template <typename Image, typename Worker, typename Filter>
void filterInTwoHalves (Image& image, int radius, int bytesPerPixel, Filter&& filter)
{
    const int height = image.height, width = image.width;
    // Bounded by the whole image. Each piece has at least r rows or is the full image, so bounding
    // again inside the filter does not change r.
    const int r = boundRadius (radius, width, height);
    if (! image.hasPixels() || r == 0)
        return;

    // With 101 rows and r = 5, half is 50: top takes rows 0..54 and bottom rows 45..100, so rows
    // 49 and 50 both see their full windows.
    const int half = height / 2;
    const int topRows = std::min (height, half + r);
    const int bottomStart = std::max (0, half - r);
    const size_t rowBytes = (size_t) width * (size_t) bytesPerPixel;

    Image top (width, topRows), bottom (width, height - bottomStart);
    // A single row cannot be split, and without memory for the pieces the image is filtered whole
    // on this thread.
    if (height < 2 || ! top.hasPixels() || ! bottom.hasPixels())
    {
        filter (image, r);
        return;
    }
    std::memcpy (top.getLine (0), image.getLine (0), rowBytes * (size_t) topRows);
    std::memcpy (bottom.getLine (0), image.getLine (bottomStart), rowBytes * (size_t) (height - bottomStart));

    // Declared after top, so it is destroyed before the piece it refers to. The radius is at most
    // 23000, which a float holds exactly.
    Worker worker (top, (float) r);
    const bool started = worker.startThread();
    filter (bottom, r);
    // Both pieces must be finished before they are copied back; if the thread did not start, this
    // one does its share.
    if (started)
        worker.waitUntilFinished();
    else
        filter (top, r);

    std::memcpy (image.getLine (0), top.getLine (0), rowBytes * (size_t) half);
    // Skips the context rows at the start of bottom, whose windows were cut off at the piece's
    // edge.
    std::memcpy (image.getLine (half), bottom.getLine (half - bottomStart), rowBytes * (size_t) (height - half));
}
} // namespace

void medianFilterThreaded (SxImageRgbaBytes& image, int radius)
{
    filterInTwoHalves<SxImageRgbaBytes, MedianFilterColorThread> (image, radius, 4, [] (SxImageRgbaBytes& piece, int r)
                                                                  { medianFilterRgba (piece, piece, r); });
}

void medianFilterThreaded (SxImageAlphaByte& image, int radius)
{
    filterInTwoHalves<SxImageAlphaByte, MedianFilterAlphaThread> (image, radius, 1, [] (SxImageAlphaByte& piece, int r)
                                                                  { medianFilterAlpha (piece, piece, r); });
}

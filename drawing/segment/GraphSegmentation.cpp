/*
 * Splits a picture into regions of similar colour and returns either the forest of regions or the
 * picture repainted with one colour per region. The picture is copied into an RgbPlane;
 * buildForest smooths it, weights the edges between neighbouring pixels, merges along them in
 * rising weight and absorbs small regions. Edges are kept as packed words or, when those are
 * switched off or cannot be allocated, as plain records, and both feed the same merging templates.
 * Painting then looks up each pixel's root. Two atomics, the edge limit and the storage choice,
 * are shared by concurrent calls.
 */
#include "drawing/segment/GraphSegmentation.h"

#include "core/SxPixelHelpers.h"
#include "filters/cimg/SxCImgOperations.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

namespace
{
// An upper bound used to size the buffers: border pixels make fewer edges. A picture 3 wide and 2
// high reserves 24 slots but yields 4 right, 3 down, 2 down-right and 2 up-right edges, 11 in all.
constexpr int edgesPerVertex = 4;
// 4 GiB. At 12 bytes a GraphEdge and 4 slots a pixel this admits pictures of up to about 89
// million pixels. Atomic because it may be changed while another thread starts a segmentation.
std::atomic<std::int64_t> maxEdgeBytes { std::int64_t (4) << 30 };

/** Unsigned key whose order is the float order (negatives reversed below positives). */
inline juce::uint32 weightKey (float w) noexcept
{
    // Setting the top bit lifts positive values above negative ones, and inverting the negatives
    // reverses their order. So 1.0 (0x3f800000) becomes 0xbf800000 and -1.0 (0xbf800000) becomes
    // 0x407fffff, which compares lower as an unsigned number.
    juce::uint32 u;
    std::memcpy (&u, &w, sizeof u);
    return (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
}

/** Stable sort by weight: a byte-wise radix sort, with a comparison sort in reserve
    when its scratch copy cannot be allocated. */
void sortEdgesByWeight (GraphEdge* edges, int count)
{
    if (count < 2)
        return;
    auto scratch = segmentdetail::tryAllocate<GraphEdge> (count);
    if (scratch == nullptr)
    {
        // It must be the stable sort: edges of equal weight keep their creation order, as in the
        // radix passes, so the regions do not depend on whether scratch memory was available.
        std::stable_sort (edges, edges + count, [] (const GraphEdge& x, const GraphEdge& y) { return x.weight < y.weight; });
        return;
    }
    // Three passes of 11 bits each over the 32-bit keys.
    constexpr int digitBits = 11;
    constexpr juce::uint32 digitMask = (1u << digitBits) - 1;
    // One entry more than the 2048 digit values, because the histogram below is stored shifted up
    // by one.
    std::vector<size_t> counts ((size_t) digitMask + 2);
    GraphEdge* source = edges;
    GraphEdge* target = scratch.get();
    for (int shift = 0; shift < 32; shift += digitBits)
    {
        std::fill (counts.begin(), counts.end(), 0);
        // Counting digit d in entry d + 1 makes the running sums come out as start positions.
        // Digits 0, 2, 0 give counts[1] = 2 and counts[3] = 1; after summing, digit 0 starts at 0
        // and digit 2 at 2.
        for (int i = 0; i < count; ++i)
            ++counts[((weightKey (source[i].weight) >> shift) & digitMask) + 1];
        if (std::any_of (counts.begin() + 1, counts.end(), [count] (size_t c) { return c == (size_t) count; }))
            continue; // every edge has this digit: the pass would not move anything
        for (size_t d = 1; d < counts.size(); ++d)
            counts[d] += counts[d - 1];
        // Reading front to back and filling each digit's range upwards keeps edges with equal
        // digits in order. Later passes rely on this, since it preserves the order set by the
        // lower digits.
        for (int i = 0; i < count; ++i)
            target[counts[(weightKey (source[i].weight) >> shift) & digitMask]++] = source[i];
        std::swap (source, target);
    }
    // A skipped pass does not swap the buffers, so the number of swaps varies. After an odd number
    // the sorted edges sit in scratch and have to go back to the caller's array.
    if (source != edges)
        std::memcpy (edges, source, sizeof (GraphEdge) * (size_t) count);
}

int clampedMinSize (float minSize) noexcept
{
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // up as 0.
    if (! (minSize > 0.0f))
        return 0;
    // The largest int rounds up to 2147483648 as a float, so the test has to be >=; every float
    // below it fits in an int.
    if (minSize >= (float) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) minSize;
}

// buildForest reads this once per call, so a change takes effect for segmentations that have not
// reached that point yet.
std::atomic<bool> packedEdges { true };

// Memory from std::aligned_alloc must be released with std::free; the default delete[] of
// unique_ptr would be undefined behaviour.
struct FreeDeleter
{
    void operator() (void* block) const noexcept { std::free (block); }
};
using WordBlock = std::unique_ptr<juce::uint64[], FreeDeleter>;

/** A block of count words on 2 MB boundaries with huge pages asked for: the edge words
    are written once in scattered order, and at 4 KB a page the faults and TLB misses of
    tens of megabytes cost about as much as the sort itself. Null when it cannot be had. */
WordBlock allocateWords (std::int64_t count) noexcept
{
    constexpr size_t hugePage = size_t (2) << 20;
    // A count of 0 is refused too. packedForest then reports the job as not handled and
    // buildForest goes on with plain records.
    if (count < 1 || count > segmentdetail::maxElements)
        return {};
    // Rounds the size up to a whole number of huge pages, because aligned_alloc expects a multiple
    // of the alignment. 300000 words are 2400000 bytes and become 4194304.
    const size_t bytes = ((size_t) count * sizeof (juce::uint64) + hugePage - 1) & ~(hugePage - 1);
    WordBlock block (static_cast<juce::uint64*> (std::aligned_alloc (hugePage, bytes)));
   #if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only a hint to the kernel: its result is ignored because a refusal costs speed, not
    // correctness.
    if (block != nullptr)
        madvise (block.get(), bytes, MADV_HUGEPAGE);
   #endif
    return block;
}

/** The Gaussian-smoothed red, green and blue of the picture. False when a plane cannot be had. */
bool smoothChannels (const RgbPlane& plane, float sigma, std::unique_ptr<FloatPlane> (&smoothed)[3])
{
    const int w = plane.width, h = plane.height;
    // One plane serves all three colours in turn, which works because smooth() returns a separate
    // plane that the next colour does not overwrite.
    FloatPlane channel (w, h, true);
    if (! channel.isValid())
        return false;
    for (int c = 0; c < 3; ++c)
    {
        for (int y = 0; y < h; ++y)
        {
            const juce::uint8* in = plane.row (y);
            float* out = channel.row (y);
            for (int x = 0; x < w; ++x)
                out[x] = (float) in[x * 3 + c];
        }
        smoothed[c] = channel.smooth (sigma);
        // Planes already finished stay in the caller's array and are freed when that goes out of
        // scope.
        if (smoothed[c] == nullptr)
            return false;
    }
    return true;
}

// Euclidean distance between two smoothed colours: differences of 3, 4 and 12 give 13. Keep the
// order of the additions, since float sums depend on it and a changed last bit could reorder edges
// that are nearly equal.
inline float edgeWeight (const float* const (&from)[3], const float* const (&to)[3], int x, int x2) noexcept
{
    const float dr = from[0][x] - to[0][x2];
    const float dg = from[1][x] - to[1][x2];
    const float db = from[2][x] - to[2][x2];
    return std::sqrt ((dg * dg + dr * dr) + db * db);
}

/** Calls edge (v, direction, weight) for every edge in the order they are merged on ties:
    vertex by vertex, each to its right, down, down-right and up-right neighbour. */
template <class EdgeFn>
void forEachEdge (const std::unique_ptr<FloatPlane> (&smoothed)[3], EdgeFn&& edge)
{
    const int w = smoothed[0]->width, h = smoothed[0]->height;
    for (int y = 0; y < h; ++y)
    {
        const float* const here[3] = { smoothed[0]->row (y), smoothed[1]->row (y), smoothed[2]->row (y) };
        const int down = std::min (y + 1, h - 1), up = std::max (y - 1, 0);
        const float* const below[3] = { smoothed[0]->row (down), smoothed[1]->row (down), smoothed[2]->row (down) };
        const float* const above[3] = { smoothed[0]->row (up), smoothed[1]->row (up), smoothed[2]->row (up) };
        const bool hasDown = y < h - 1, hasUp = y > 0;
        // Vertices are numbered row by row, y * w + x. The product fits in an int because
        // buildForest has already limited four times the pixel count to the int range.
        const int v0 = y * w;
        for (int x = 0; x < w; ++x)
        {
            // Only four of the eight neighbours are visited, so each pair of touching pixels gets
            // exactly one edge: the left, up, up-left and down-left pairs are made when the other
            // pixel has its turn.
            const bool hasRight = x < w - 1;
            if (hasRight)
                edge (v0 + x, 0, edgeWeight (here, here, x, x + 1));
            if (hasDown)
                edge (v0 + x, 1, edgeWeight (here, below, x, x));
            if (hasRight && hasDown)
                edge (v0 + x, 2, edgeWeight (here, below, x, x + 1));
            if (hasRight && hasUp)
                edge (v0 + x, 3, edgeWeight (here, above, x, x + 1));
        }
    }
}

/** The small-region pass: regions under minSize absorb along the sorted edges. */
template <class EdgeAt>
void absorbSmallRegions (DisjointSetForest& forest, int edgeCount, int minSize, EdgeAt&& edgeAt)
{
    // Weight is not tested here, so a small region joins the neighbour reached by its lightest
    // remaining edge. With minSize 20, regions of 5 and 300 pixels join while 25 and 300 stay
    // apart. A minSize of 0 or 1 joins nothing, as every region has at least one pixel. Sizes are
    // looked up again for each edge, so a region that has grown large enough stops counting as
    // small.
    for (int i = 0; i < edgeCount; ++i)
    {
        const auto [ea, eb, weight] = edgeAt (i);
        juce::ignoreUnused (weight);
        const int a = forest.find (ea);
        const int b = forest.find (eb);
        if (a != b && (forest.size (a) < minSize || forest.size (b) < minSize))
            forest.join (a, b);
    }
}

/** Merges along the sorted edges with threshold constant c; null when a buffer cannot be had. */
template <class EdgeAt>
std::unique_ptr<DisjointSetForest> mergeSortedEdges (int vertexCount, int edgeCount, float c, EdgeAt&& edgeAt)
{
    auto forest = std::make_unique<DisjointSetForest> (vertexCount);
    auto threshold = segmentdetail::tryAllocate<float> (vertexCount);
    // A forest with fewer elements than asked for counts as a failed allocation.
    if (forest->elementCount != std::max (vertexCount, 0) || threshold == nullptr)
        return nullptr;
    // Every pixel starts as its own region with no inner edge, so its threshold is 0 + c / 1.
    std::fill (threshold.get(), threshold.get() + vertexCount, c);

    for (int i = 0; i < edgeCount; ++i)
    {
        const auto [ea, eb, weight] = edgeAt (i);
        int a = forest->find (ea);
        int b = forest->find (eb);
        // The edge has to pass both regions' thresholds, so a large uniform region with a low
        // threshold is not swallowed by a small tolerant one.
        if (a != b && weight <= threshold[(size_t) a] && weight <= threshold[(size_t) b])
        {
            forest->join (a, b);
            // The joined region's root may be either of the two, so it is looked up again before
            // its threshold is stored. Entries of former roots go stale, but find() leads past
            // them.
            a = forest->find (a);
            // Edges arrive in rising weight, so this weight is the largest that has joined the
            // region so far. The second term shrinks with size: with c = 300, two pixels joined at
            // weight 2 get 2 + 150 = 152, while 100 pixels joined at weight 5 get only 8.
            threshold[(size_t) a] = weight + c / (float) forest->size (a);
        }
    }
    return forest;
}

// The form in which both edge stores hand an edge to the merging passes, so that these need not
// know how it is kept.
struct EdgeEnds
{
    int a, b;
    float weight;
};

/** Edges packed as one 64-bit word each: the weight's order key above, the edge's slot
    (vertex x 4 + direction, which is also its creation order) below. Sorting the words by
    their upper half, stably, gives the order of the plain records with a third less memory
    traffic, and the histograms are counted while the edges are made. Null when the words
    cannot be allocated (the caller then takes the plain records). */
std::unique_ptr<DisjointSetForest> packedForest (std::unique_ptr<FloatPlane> (&smoothed)[3], std::int64_t edgeSlots,
                                                 float k, int minSize, bool& handled)
{
    // Tells the two kinds of null apart: false means the words could not be allocated and plain
    // records may still work, true means the result is final. It has to be settled before the
    // smoothed planes are freed below, because the plain path needs them.
    handled = false;
    auto words = allocateWords (edgeSlots);
    auto scratch = words != nullptr ? allocateWords (edgeSlots) : nullptr;
    if (scratch == nullptr)
        return nullptr;
    handled = true;

    constexpr int digitBits = 11, passes = 3;
    constexpr juce::uint32 digitMask = (1u << digitBits) - 1;
    // The three histograms lie one after another, 2048 counters each. The top digit has only 10
    // bits left, so key >> 22 needs no mask and uses the lower half of its table.
    std::vector<juce::uint32> counts ((size_t) passes << digitBits, 0u);
    juce::uint32* const count0 = counts.data();
    juce::uint32* const count1 = count0 + (1u << digitBits);
    juce::uint32* const count2 = count1 + (1u << digitBits);

    juce::uint64* out = words.get();
    forEachEdge (smoothed, [&] (int v, int direction, float weight)
    {
        // The lower half of the word holds the slot: vertex 5 with direction 2 gives 22, from
        // which 22 >> 2 and 22 & 3 recover both parts.
        const juce::uint32 key = weightKey (weight);
        ++count0[key & digitMask];
        ++count1[(key >> digitBits) & digitMask];
        ++count2[key >> (2 * digitBits)];
        *out++ = ((juce::uint64) key << 32) | ((juce::uint32) v * 4u + (juce::uint32) direction);
    });
    const int m = (int) (out - words.get());
    // The size has to be read before the planes are released. They are released before the sort
    // because only the words are needed from here on.
    const int w = smoothed[0]->width, h = smoothed[0]->height;
    for (auto& s : smoothed)
        s.reset();

    juce::uint64* source = words.get();
    juce::uint64* target = scratch.get();
    for (int pass = 0; pass < passes; ++pass)
    {
        juce::uint32* digitCounts = count0 + ((size_t) pass << digitBits);
        if (std::any_of (digitCounts, digitCounts + (1u << digitBits), [m] (juce::uint32 n) { return n == (juce::uint32) m; }))
            continue; // every edge has this digit: the pass would not move anything
        // Turns the counts into start positions in place: counts 2, 0, 1 become 0, 2, 2.
        juce::uint32 sum = 0;
        for (juce::uint32 d = 0; d <= digitMask; ++d)
        {
            const juce::uint32 n = digitCounts[d];
            digitCounts[d] = sum;
            sum += n;
        }
        // The key sits in the upper 32 bits, so the passes read from bits 32, 43 and 54. The slot
        // below is never sorted on; equal keys stay in creation order because each pass is stable.
        const int shift = 32 + pass * digitBits;
        for (int i = 0; i < m; ++i)
        {
            const juce::uint64 word = source[i];
            target[digitCounts[(word >> shift) & digitMask]++] = word;
        }
        std::swap (source, target);
    }
    (source == words.get() ? scratch : words).reset(); // the other buffer is no longer needed

    // Steps from a vertex to its neighbour, indexed by the direction numbers of forEachEdge; the
    // two must stay in the same order. In a picture 10 wide, vertex 25 leads to 26, 35, 36 and 16.
    const int offsets[4] = { 1, w, w + 1, 1 - w };
    // Copies the source pointer after the last swap, so it refers to the sorted buffer, which
    // words or scratch still owns until this function returns.
    const auto edgeAt = [source, offsets] (int i)
    {
        const juce::uint64 word = source[i];
        const auto slot = (juce::uint32) word;
        const auto key = (juce::uint32) (word >> 32);
        // Undoes weightKey: a set top bit marks a value that was not negative, so 0xbf800000 turns
        // back into 0x3f800000, which is 1.0.
        const juce::uint32 bits = (key & 0x80000000u) != 0 ? (key & 0x7fffffffu) : ~key;
        float weight;
        std::memcpy (&weight, &bits, sizeof weight);
        const int a = (int) (slot >> 2);
        return EdgeEnds { a, a + offsets[slot & 3u], weight };
    };
    auto forest = mergeSortedEdges (w * h, m, k, edgeAt);
    if (forest != nullptr)
        absorbSmallRegions (*forest, m, minSize, edgeAt);
    return forest;
}

/** Steps shared by the three segmentations: smoothing, edges, merging and the small-
    region pass. Null when a working buffer cannot be had. */
std::unique_ptr<DisjointSetForest> buildForest (const RgbPlane& plane, float sigma, float k, int minSize)
{
    const int w = plane.width, h = plane.height;
    // Multiplied in 64 bits, since a picture of 50000 by 50000 pixels would already overflow an
    // int.
    const std::int64_t vertices = (std::int64_t) w * h;
    const std::int64_t edgeSlots = vertices * edgesPerVertex;
    // The limit is measured in plain records even when packed words are used, so the storage
    // choice does not change which pictures are refused. The second test keeps slots and vertex
    // numbers within int32.
    if (edgeSlots * (std::int64_t) sizeof (GraphEdge) > maxEdgeBytes.load() || edgeSlots > segmentdetail::maxElements)
        return nullptr;

    std::unique_ptr<FloatPlane> smoothed[3];
    if (! smoothChannels (plane, sigma, smoothed))
        return nullptr;

    // packedForest gives up only before it has touched the smoothed planes, so they are still
    // complete for the plain path below.
    if (packedEdges.load())
    {
        bool handled = false;
        auto forest = packedForest (smoothed, edgeSlots, k, minSize, handled);
        if (handled)
            return forest;
    }

    auto edges = segmentdetail::tryAllocate<GraphEdge> (edgeSlots);
    if (edges == nullptr)
        return nullptr;
    int m = 0;
    const int offsets[4] = { 1, w, w + 1, 1 - w };
    forEachEdge (smoothed, [&] (int v, int direction, float weight)
    {
        edges[(size_t) m++] = { weight, v, v + offsets[direction] };
    });
    for (auto& s : smoothed)
        s.reset();

    // segmentEdges sorts the array in place, and the small-region pass after it depends on that
    // order.
    auto forest = segmentEdges ((int) vertices, m, edges.get(), k);
    if (forest != nullptr)
        absorbSmallRegions (*forest, m, minSize, [&] (int i)
        {
            const auto& e = edges[(size_t) i];
            return EdgeEnds { e.a, e.b, e.weight };
        });
    return forest;
}

/** One colour per vertex, three draws each (low bytes: red, green, blue; alpha 0). */
std::unique_ptr<juce::uint32[]> drawColourTable (int count, SegmentRandom& random)
{
    auto table = segmentdetail::tryAllocate<juce::uint32> (count);
    if (table != nullptr)
        for (int v = 0; v < count; ++v)
        {
            // Three separate statements fix the order of the draws; as arguments of one call they
            // could be evaluated in any order, and the same generator state could give other
            // colours.
            const auto r = (juce::uint8) random.next();
            const auto g = (juce::uint8) random.next();
            const auto b = (juce::uint8) random.next();
            table[(size_t) v] = makeSxColour (0, r, g, b);
        }
    return table;
}

// The picture's pixels are four bytes with alpha first, so the colours go to offsets 1 to 3 and
// alpha keeps its value. The plane must be as large as the image.
void writeRgbBack (SxImageRgbaBytes& image, const RgbPlane& plane) noexcept
{
    for (int y = 0; y < image.height; ++y)
    {
        juce::uint8* out = image.getLine (y);
        const juce::uint8* in = plane.row (y);
        for (int x = 0; x < image.width; ++x)
            std::memcpy (out + x * 4 + 1, in + x * 3, 3);
    }
}

void putWord (juce::uint8* rgb, juce::uint32 word) noexcept
{
    rgb[0] = sxRed (word);
    rgb[1] = sxGreen (word);
    rgb[2] = sxBlue (word);
}
} // namespace

//==============================================================================
std::int64_t setMaxSegmentEdgeBytes (std::int64_t bytes) noexcept
{
    return maxEdgeBytes.exchange (bytes);
}

std::unique_ptr<DisjointSetForest> segmentEdges (int vertexCount, int edgeCount, GraphEdge* edges, float c)
{
    // The caller's array is left sorted, which buildForest uses.
    sortEdgesByWeight (edges, edgeCount);
    return mergeSortedEdges (vertexCount, edgeCount, c, [edges] (int i)
    {
        return EdgeEnds { edges[i].a, edges[i].b, edges[i].weight };
    });
}

bool setPackedSegmentEdges (bool packed) noexcept
{
    return packedEdges.exchange (packed);
}

//==============================================================================
namespace
{
/** Gives every root alpha 255 and the truncated mean red, green, blue of its pixels. */
template <class Sum>
bool colourByMean (DisjointSetForest& forest, const RgbPlane& plane)
{
    const int n = forest.elementCount, width = plane.width, height = plane.height;
    struct Sums
    {
        Sum r, g, b, count;
    };
    // One accumulator per element, not per region, so that a root's number can serve directly as
    // the index.
    auto sums = segmentdetail::tryAllocate<Sums> (n);
    if (sums == nullptr)
        return false;
    // The allocation leaves the values uninitialised, so they have to be cleared first.
    std::fill (sums.get(), sums.get() + n, Sums {});
    for (int y = 0; y < height; ++y)
    {
        const juce::uint8* in = plane.row (y);
        for (int x = 0; x < width; ++x)
        {
            auto& s = sums[(size_t) forest.find (y * width + x)];
            s.r += in[x * 3];
            s.g += in[x * 3 + 1];
            s.b += in[x * 3 + 2];
            ++s.count;
        }
    }
    for (int v = 0; v < n; ++v)
    {
        const auto& s = sums[(size_t) v];
        // Only roots have gathered pixels. The test skips all other elements and avoids dividing
        // by zero. Values 10, 11 and 11 sum to 32 and give a mean of 10.
        if (s.count > 0)
            forest.setColor (v, makeSxColour (255, (juce::uint8) (s.r / s.count), (juce::uint8) (s.g / s.count),
                                              (juce::uint8) (s.b / s.count)));
    }
    return true;
}
} // namespace

std::unique_ptr<DisjointSetForest> RgbPlane::segmentToForest (float sigma, float k, int minSize, int& setCount,
                                                              bool randomColors, SegmentRandom& random) const
{
    setCount = 0;
    auto forest = buildForest (*this, sigma, k, minSize);
    if (forest == nullptr)
        return nullptr;
    setCount = forest->setCount;

    const int n = forest->elementCount;
    if (randomColors)
    {
        auto table = drawColourTable (n, random);
        if (table == nullptr)
            return nullptr;
        // Visits every pixel, so a root is given the same table entry once for each pixel of its
        // region.
        for (int v = 0; v < n; ++v)
        {
            const int r = forest->find (v);
            forest->setColor (r, table[(size_t) r]);
        }
        return forest;
    }

    // 32-bit sums cannot overflow while 255 x the pixel count fits in 32 bits (pictures
    // below about 16.8 million pixels); larger ones take 64-bit sums.
    const bool coloured = (std::int64_t) n * 255 <= (std::int64_t) 0xffffffffu ? colourByMean<juce::uint32> (*forest, *this)
                                                                                : colourByMean<juce::uint64> (*forest, *this);
    if (! coloured)
    {
        setCount = 0;
        return nullptr;
    }
    return forest;
}

std::unique_ptr<RgbPlane> RgbPlane::segmentToPlane (float sigma, float k, int minSize, int& setCount, bool randomColors,
                                                    SegmentRandom& random) const
{
    auto forest = segmentToForest (sigma, k, minSize, setCount, randomColors, random);
    if (forest == nullptr)
        return nullptr;
    auto result = std::make_unique<RgbPlane> (width, height, true);
    std::unique_ptr<juce::uint32[]> table;
    // A second table, drawn after the one segmentToForest used for the forest's roots. The painted
    // colours come from this one, and a random run takes six draws per pixel from the generator.
    if (randomColors)
        table = drawColourTable (forest->elementCount, random);
    // segmentToForest has already stored a region count, so it is reset when there is no picture
    // to go with it.
    if (! result->isValid() || (randomColors && table == nullptr))
    {
        setCount = 0;
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
    {
        juce::uint8* out = result->row (y);
        for (int x = 0; x < width; ++x)
        {
            const int r = forest->find (y * width + x);
            putWord (out + x * 3, randomColors ? table[(size_t) r] : forest->color (r));
        }
    }
    return result;
}

std::unique_ptr<RgbPlane> RgbPlane::segmentWithPalette (float sigma, float k, int minSize, int& setCount,
                                                        const std::vector<juce::uint32>& palette) const
{
    setCount = 0;
    // Besides having no colour to offer, an empty palette would make the upper bound of the clamp
    // below -1, lower than its lower bound.
    if (palette.empty())
        return nullptr;
    auto forest = buildForest (*this, sigma, k, minSize);
    if (forest == nullptr)
        return nullptr;
    const int n = forest->elementCount;
    auto result = std::make_unique<RgbPlane> (width, height, true);
    auto table = segmentdetail::tryAllocate<juce::uint32> (n);
    if (! result->isValid() || table == nullptr)
        return nullptr;
    // Set only once every buffer has been obtained, so each null return leaves the count at 0.
    setCount = forest->setCount;

    const int last = (int) palette.size() - 1;
    for (int v = 0; v < n; ++v)
    {
        // With 4 colours a draw of 0.6 gives index 2; a draw of 1.0 would give 4, which the clamp
        // brings back to 3. Draws are independent, so different regions can receive the same
        // colour.
        const int index = (int) (sharedRandomFloat() * (float) palette.size());
        table[(size_t) v] = palette[(size_t) std::clamp (index, 0, last)];
    }
    for (int y = 0; y < height; ++y)
    {
        juce::uint8* out = result->row (y);
        for (int x = 0; x < width; ++x)
            putWord (out + x * 3, table[(size_t) forest->find (y * width + x)]);
    }
    return result;
}

//==============================================================================
std::unique_ptr<RgbPlane> rgbPlaneOf (const SxImageRgbaBytes& image)
{
    auto plane = std::make_unique<RgbPlane> (image.width, image.height, true);
    if (! plane->isValid())
        return nullptr;
    for (int y = 0; y < image.height; ++y)
    {
        const juce::uint8* in = image.getLine (y);
        juce::uint8* out = plane->row (y);
        for (int x = 0; x < image.width; ++x)
            std::memcpy (out + x * 3, in + x * 4 + 1, 3);
    }
    return plane;
}

std::unique_ptr<DisjointSetForest> segmentGraph (const SxImageRgbaBytes& image, float sigma, float k, float minSize)
{
    auto plane = rgbPlaneOf (image);
    if (plane == nullptr)
        return nullptr;
    // The count is dropped here; callers can read it from the forest's own setCount.
    int setCount = 0;
    return plane->segmentToForest (sigma, k, clampedMinSize (minSize), setCount, false);
}

int segmentGraphRandomColors (SxImageRgbaBytes& image, float sigma, float k, float minSize, SegmentRandom& random)
{
    auto plane = rgbPlaneOf (image);
    if (plane == nullptr)
        return 0;
    int setCount = 0;
    auto result = plane->segmentToPlane (sigma, k, clampedMinSize (minSize), setCount, true, random);
    if (result == nullptr)
        return 0;
    // The image is written only after everything else has succeeded, which is why a return of 0
    // leaves it as it was.
    writeRgbBack (image, *result);
    return setCount;
}

int segmentGraphPaletteColors (SxImageRgbaBytes& image, float sigma, float k, float minSize,
                               const std::vector<juce::uint32>& palette)
{
    if (palette.empty())
        return 0;
    auto plane = rgbPlaneOf (image);
    if (plane == nullptr)
        return 0;
    int setCount = 0;
    auto result = plane->segmentWithPalette (sigma, k, clampedMinSize (minSize), setCount, palette);
    if (result == nullptr)
        return 0;
    writeRgbBack (image, *result);
    return setCount;
}

bool watershedSegmentImage (SxImageRgbaBytes& image, float sigma) noexcept
{
    constexpr float seedThreshold = 10.0f;
    return watershedSegment (image, seedThreshold, sigma);
}

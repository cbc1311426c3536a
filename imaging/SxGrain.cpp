#include "imaging/SxGrain.h"

#include "core/SxNumeric.h"
#include "imaging/NoiseGenerator.h"
#include "imaging/SxParallel.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__x86_64__)
 #include <immintrin.h>
 #define SX_GRAIN_VECTORS 1
 #define SX_GRAIN_AVX512 __attribute__ ((target ("avx512f,avx512bw,avx512vbmi")))
 // AVX-512 brings fused multiply-adds, which would round a product and a sum once
 // instead of twice; the wide loops must round as the plain one does.
 #pragma GCC optimize ("fp-contract=off")
#endif

namespace
{
// The grain's noise settings: fine detail over seven octaves.
constexpr float grainLacunarity = 5.0f;
constexpr float grainFrequency = 20.0f;
constexpr int grainOctaves = 7;
constexpr float grainPersistence = 0.75f;
constexpr float cellSizeDivisor = 15.0f;   // size 15 gives one lattice cell per pixel at scale 1
constexpr int accumulatorToByte = 257;      // 65535 / 255: lattice values back to bytes
constexpr int minRowsPerBand = 16;          // below this a thread costs more than it saves
constexpr int columnBlock = 64;             // the widest loop's step: every column array is padded to it

int paddedWidth (int width) noexcept { return (width + columnBlock - 1) / columnBlock * columnBlock; }

/** Which loops fill the rows: the plain ones, AVX2 blends after the plain
    corner look-ups, or AVX-512 for both (the corners hashed from their bytes
    with byte permutes). Every path gives the same bytes. */
enum class GrainPath { plain, avx2, avx512 };

GrainPath grainPath() noexcept
{
#if SX_GRAIN_VECTORS
    if (sxAvx512ByteShufflesRun())
        return GrainPath::avx512;
    if (sxAvx2LoopsRun())
        return GrainPath::avx2;
#endif
    return GrainPath::plain;
}

/** noiseHash of every 16-bit value: the hash depends on the low 16 bits of
    a ^ b alone, so one table read replaces its four permutation reads. */
struct HashTable
{
    juce::uint16 values[65536];

    HashTable() noexcept
    {
        for (juce::uint32 v = 0; v < 65536; ++v)
            values[v] = (juce::uint16) noiseHash (v, 0);
    }

    int operator() (juce::uint32 a, juce::uint32 b) const noexcept { return values[(a ^ b) & 0xffffu]; }
};

const HashTable& hashTable()
{
    static const HashTable table; // built once, thread-safe
    return table;
}

inline float smoothStep (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

/** Truncation toward zero; the checked form also saturates and maps NaN to 0. */
template <bool checked>
inline int truncateValue (float v) noexcept
{
    if constexpr (checked)
        return sxTruncate (v);
    else
        return (int) v;
}

/** The lattice cell and the smoothed position within it of every column of
    one octave: the same for every row, so worked out once per fill. */
struct OctaveColumns
{
    std::vector<int> cell;
    std::vector<float> weight;
    /** The low and next byte of each cell and of the cell after it (for the byte-permute look-ups). */
    std::vector<juce::uint8> cellLow, cellHigh, nextLow, nextHigh;
    bool checked = true;
};

template <bool checked>
void fillOctaveColumns (OctaveColumns& columns, int width, float offsetX, float frequency, float cellSize)
{
    const auto padded = (size_t) paddedWidth (width);
    columns.cell.assign (padded, 0);
    columns.weight.assign (padded, 0.0f);
    for (int k = 0; k < width; ++k)
    {
        const float fx = ((float) k + offsetX) * frequency / cellSize;
        const int n = truncateValue<checked> (fx);
        columns.cell[(size_t) k] = n;
        columns.weight[(size_t) k] = smoothStep (fx - (float) n);
    }
}

void fillCellBytes (OctaveColumns& columns)
{
    const auto padded = columns.cell.size();
    for (auto* v : { &columns.cellLow, &columns.cellHigh, &columns.nextLow, &columns.nextHigh })
        v->resize (padded);
    for (size_t k = 0; k < padded; ++k)
    {
        const auto n = (juce::uint32) columns.cell[k], next = n + 1;
        columns.cellLow[k] = (juce::uint8) n;
        columns.cellHigh[k] = (juce::uint8) (n >> 8);
        columns.nextLow[k] = (juce::uint8) next;
        columns.nextHigh[k] = (juce::uint8) (next >> 8);
    }
}

/** The four lattice corners of every column of one row of one octave, and
    the lattice row they were looked up for (the next pixel row of the octave
    often falls in the same lattice row, or the one below, whose top corners
    are these bottom ones). */
struct RowCorners
{
    std::vector<juce::uint16> topLeft, topRight, bottomLeft, bottomRight;
    int latticeRow = 0;
    bool known = false;

    void resize (int width)
    {
        for (auto* v : { &topLeft, &topRight, &bottomLeft, &bottomRight })
            v->assign ((size_t) paddedWidth (width), 0);
    }
};

#if SX_GRAIN_VECTORS
// The bytes of the accumulator: clamped to 0..255 * 257 + 256 first (which
// gives the clamped quotient's 0 and 255 alike), a quotient by 257 in that
// range is (v * 65281) >> 24, exact and within 32 unsigned bits.
constexpr int largestBeforeClamp = 255 * accumulatorToByte + accumulatorToByte - 1;
constexpr int quotientMultiplier = 65281, quotientShift = 24;

__attribute__ ((target ("avx2"))) int storeBytesAvx2 (juce::uint8* line, const int* accumulator, int width) noexcept
{
    const auto low = _mm256_setzero_si256(), high = _mm256_set1_epi32 (largestBeforeClamp);
    const auto multiplier = _mm256_set1_epi32 (quotientMultiplier);
    int k = 0;
    for (; k + 8 <= width; k += 8)
    {
        const auto v = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_loadu_si256 ((const __m256i*) (accumulator + k)), low), high);
        const auto q = _mm256_srli_epi32 (_mm256_mullo_epi32 (v, multiplier), quotientShift);
        const auto words = _mm_packus_epi32 (_mm256_castsi256_si128 (q), _mm256_extracti128_si256 (q, 1));
        _mm_storel_epi64 ((__m128i*) (line + k), _mm_packus_epi16 (words, words));
    }
    return k;
}

SX_GRAIN_AVX512 int storeBytesAvx512 (juce::uint8* line, const int* accumulator, int width) noexcept
{
    const auto low = _mm512_setzero_si512(), high = _mm512_set1_epi32 (largestBeforeClamp);
    const auto multiplier = _mm512_set1_epi32 (quotientMultiplier);
    int k = 0;
    for (; k + 16 <= width; k += 16)
    {
        const auto v = _mm512_min_epi32 (_mm512_max_epi32 (_mm512_loadu_si512 (accumulator + k), low), high);
        _mm_storeu_si128 ((__m128i*) (line + k), _mm512_cvtepi32_epi8 (_mm512_srli_epi32 (_mm512_mullo_epi32 (v, multiplier), quotientShift)));
    }
    return k;
}
#endif

/** The mask's row from the accumulator: each value / 257, clamped to a byte. */
void storeBytes (GrainPath path, juce::uint8* line, const int* accumulator, int width) noexcept
{
    int k = 0;
#if SX_GRAIN_VECTORS
    if (path == GrainPath::avx512)
        k = storeBytesAvx512 (line, accumulator, width);
    else if (path == GrainPath::avx2)
        k = storeBytesAvx2 (line, accumulator, width);
#else
    (void) path;
#endif
    for (; k < width; ++k)
        line[k] = (juce::uint8) std::clamp (accumulator[k] / accumulatorToByte, 0, 255);
}

/** The four lattice corners of every column of one row of one octave, read
    from the hash table. */
template <bool withTop = true>
void lookUpCorners (const OctaveColumns& columns, int width, juce::uint32 keyTop, juce::uint32 keyBottom, RowCorners& corners)
{
    const auto& hash = hashTable();
    const int* cells = columns.cell.data();
    auto* const tl = corners.topLeft.data();
    auto* const tr = corners.topRight.data();
    auto* const bl = corners.bottomLeft.data();
    auto* const br = corners.bottomRight.data();

    int cell = std::numeric_limits<int>::min();
    int topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;

    for (int k = 0; k < width; ++k)
    {
        const int n = cells[k];
        if (n != cell)
        {
            // Corners are reused while the column stays in the same lattice
            // cell, and the right-hand pair becomes the left-hand one when it
            // steps into the next cell.
            if (k > 0 && (juce::uint32) n == (juce::uint32) cell + 1)
            {
                topLeft = topRight;
                bottomLeft = bottomRight;
            }
            else
            {
                if constexpr (withTop)
                    topLeft = hash ((juce::uint32) n, keyTop);
                bottomLeft = hash ((juce::uint32) n, keyBottom);
            }
            cell = n;
            if constexpr (withTop)
                topRight = hash ((juce::uint32) n + 1, keyTop);
            bottomRight = hash ((juce::uint32) n + 1, keyBottom);
        }
        if constexpr (withTop)
        {
            tl[k] = (juce::uint16) topLeft;
            tr[k] = (juce::uint16) topRight;
        }
        bl[k] = (juce::uint16) bottomLeft;
        br[k] = (juce::uint16) bottomRight;
    }
}

/** The corners blended by the columns' and the row's weights and added into
    the accumulator: a loop without branches or table reads, which the compiler
    turns into vector code. The checked form is for octaves whose lattice
    positions do not all fit an int. */
template <bool checked>
void blendCorners (int* accumulator, int width, const float* weights, const RowCorners& corners, float sy, float weight)
{
    const auto* tl = corners.topLeft.data();
    const auto* tr = corners.topRight.data();
    const auto* bl = corners.bottomLeft.data();
    const auto* br = corners.bottomRight.data();

    for (int k = 0; k < width; ++k)
    {
        const float sx = weights[k];
        const int top = truncateValue<checked> ((float) tl[k] + (float) (tr[k] - tl[k]) * sx);
        const int bottom = truncateValue<checked> ((float) bl[k] + (float) (br[k] - bl[k]) * sx);
        const int value = truncateValue<checked> ((float) top + (float) (int) ((juce::uint32) bottom - (juce::uint32) top) * sy);
        accumulator[k] = truncateValue<checked> ((float) value * weight + (float) accumulator[k]);
    }
}

#if SX_GRAIN_VECTORS
// The wide loops run over the padded width: the padding's columns are worked
// out like any other and never reach the mask. They serve unchecked octaves
// only, where every truncation is the plain conversion.

/** Eight corner values as ints. */
__attribute__ ((target ("avx2"))) inline __m256i eightCorners (const juce::uint16* p) noexcept
{
    return _mm256_cvtepu16_epi32 (_mm_loadu_si128 ((const __m128i*) p));
}

/** The plain lerp's steps, truncated: a + (b - a) * t. */
__attribute__ ((target ("avx2"))) inline __m256i lerp (__m256i a, __m256i b, __m256 t) noexcept
{
    return _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_cvtepi32_ps (a), _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_sub_epi32 (b, a)), t)));
}

__attribute__ ((target ("avx2"))) void blendCornersAvx2 (int* accumulator, int width, const float* weights,
                                                          const RowCorners& corners, float sy, float weight)
{
    const auto* tl = corners.topLeft.data();
    const auto* tr = corners.topRight.data();
    const auto* bl = corners.bottomLeft.data();
    const auto* br = corners.bottomRight.data();
    const auto rowWeight = _mm256_set1_ps (sy), octaveWeight = _mm256_set1_ps (weight);

    for (int k = 0; k < width; k += 8)
    {
        const auto sx = _mm256_loadu_ps (weights + k);
        const auto top = lerp (eightCorners (tl + k), eightCorners (tr + k), sx);
        const auto bottom = lerp (eightCorners (bl + k), eightCorners (br + k), sx);
        const auto value = lerp (top, bottom, rowWeight);
        auto* a = (__m256i*) (accumulator + k);
        const auto sum = _mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (value), octaveWeight),
                                        _mm256_cvtepi32_ps (_mm256_loadu_si256 (a)));
        _mm256_storeu_si256 (a, _mm256_cvttps_epi32 (sum));
    }
}

/** Sixteen corner values as ints. */
SX_GRAIN_AVX512 inline __m512i sixteenCorners (const juce::uint16* p) noexcept
{
    return _mm512_cvtepu16_epi32 (_mm256_loadu_si256 ((const __m256i*) p));
}

SX_GRAIN_AVX512 inline __m512i lerp (__m512i a, __m512i b, __m512 t) noexcept
{
    return _mm512_cvttps_epi32 (_mm512_add_ps (_mm512_cvtepi32_ps (a), _mm512_mul_ps (_mm512_cvtepi32_ps (_mm512_sub_epi32 (b, a)), t)));
}

SX_GRAIN_AVX512 void blendCornersAvx512 (int* accumulator, int width, const float* weights,
                                         const RowCorners& corners, float sy, float weight)
{
    const auto* tl = corners.topLeft.data();
    const auto* tr = corners.topRight.data();
    const auto* bl = corners.bottomLeft.data();
    const auto* br = corners.bottomRight.data();
    const auto rowWeight = _mm512_set1_ps (sy), octaveWeight = _mm512_set1_ps (weight);

    for (int k = 0; k < width; k += 16)
    {
        const auto sx = _mm512_loadu_ps (weights + k);
        const auto top = lerp (sixteenCorners (tl + k), sixteenCorners (tr + k), sx);
        const auto bottom = lerp (sixteenCorners (bl + k), sixteenCorners (br + k), sx);
        const auto value = lerp (top, bottom, rowWeight);
        const auto sum = _mm512_add_ps (_mm512_mul_ps (_mm512_cvtepi32_ps (value), octaveWeight),
                                        _mm512_cvtepi32_ps (_mm512_loadu_si512 (accumulator + k)));
        _mm512_storeu_si512 (accumulator + k, _mm512_cvttps_epi32 (sum));
    }
}

/** One of the permutations in four registers of 64 entries. */
struct BytePermutation
{
    __m512i quarter[4];
};

/** table[index] for 64 byte indices: two two-register permutes, the index's top bit picking between them. */
SX_GRAIN_AVX512 inline __m512i permuteBytes (const BytePermutation& table, __m512i index) noexcept
{
    const auto low = _mm512_permutex2var_epi8 (table.quarter[0], index, table.quarter[1]);
    const auto high = _mm512_permutex2var_epi8 (table.quarter[2], index, table.quarter[3]);
    return _mm512_mask_blend_epi8 (_mm512_movepi8_mask (index), low, high);
}

/** noiseHash of 64 cells and a key from the bytes of both, stored as 64 values. */
SX_GRAIN_AVX512 inline void storeHashes (const BytePermutation* p, __m512i cellLow, __m512i cellHigh,
                                          __m512i keyLow, __m512i keyHigh, juce::uint16* out) noexcept
{
    const auto c = _mm512_xor_si512 (cellLow, keyLow), d = _mm512_xor_si512 (cellHigh, keyHigh);
    const auto high = permuteBytes (p[1], _mm512_xor_si512 (permuteBytes (p[0], c), d));
    const auto low = permuteBytes (p[3], _mm512_xor_si512 (permuteBytes (p[2], d), c));
    // The unpacks pair the bytes within each 128-bit lane; the permutes put the lanes back in column order.
    const auto a = _mm512_unpacklo_epi8 (low, high), b = _mm512_unpackhi_epi8 (low, high);
    _mm512_storeu_si512 (out, _mm512_permutex2var_epi64 (a, _mm512_set_epi64 (11, 10, 3, 2, 9, 8, 1, 0), b));
    _mm512_storeu_si512 (out + 32, _mm512_permutex2var_epi64 (a, _mm512_set_epi64 (15, 14, 7, 6, 13, 12, 5, 4), b));
}

/** lookUpCorners with the hash worked out from the cells' bytes, 64 columns at a time. */
SX_GRAIN_AVX512 void lookUpCornersAvx512 (const OctaveColumns& columns, int width, juce::uint32 keyTop,
                                          juce::uint32 keyBottom, RowCorners& corners, bool withTop)
{
    BytePermutation p[4];
    for (int i = 0; i < 4; ++i)
    {
        const auto* table = noiseHashPermutation (i);
        for (int q = 0; q < 4; ++q)
            p[i].quarter[q] = _mm512_loadu_si512 (table + 64 * q);
    }

    const auto topLow = _mm512_set1_epi8 ((char) keyTop), topHigh = _mm512_set1_epi8 ((char) (keyTop >> 8));
    const auto bottomLow = _mm512_set1_epi8 ((char) keyBottom), bottomHigh = _mm512_set1_epi8 ((char) (keyBottom >> 8));

    for (int k = 0; k < width; k += columnBlock)
    {
        const auto cellLow = _mm512_loadu_si512 (columns.cellLow.data() + k);
        const auto cellHigh = _mm512_loadu_si512 (columns.cellHigh.data() + k);
        const auto nextLow = _mm512_loadu_si512 (columns.nextLow.data() + k);
        const auto nextHigh = _mm512_loadu_si512 (columns.nextHigh.data() + k);
        if (withTop)
        {
            storeHashes (p, cellLow, cellHigh, topLow, topHigh, corners.topLeft.data() + k);
            storeHashes (p, nextLow, nextHigh, topLow, topHigh, corners.topRight.data() + k);
        }
        storeHashes (p, cellLow, cellHigh, bottomLow, bottomHigh, corners.bottomLeft.data() + k);
        storeHashes (p, nextLow, nextHigh, bottomLow, bottomHigh, corners.bottomRight.data() + k);
    }
}
#endif

/** One octave of one row added into the accumulator. The unchecked form is for
    rows whose lattice positions all fit an int: its results are the same. The
    corners are looked up first and the blend runs as a second loop without
    branches or table reads; the arithmetic and its order are those of a single
    loop, so are the bytes, on every path. */
void accumulateOctave (GrainPath path, const NoiseGenerator& noise, int* accumulator, int width, float rowPosition,
                       const OctaveColumns& columns, float frequency, float weight, float cellSize,
                       RowCorners& corners)
{
    const float fy = rowPosition * frequency / cellSize;
    const int m = sxTruncate (fy);
    const float sy = smoothStep (fy - (float) m);
    const auto keyTop = noise.rowKey ((juce::uint32) m);
    const auto keyBottom = noise.rowKey ((juce::uint32) m + 1);

    if (columns.checked)
        path = GrainPath::plain;

#if SX_GRAIN_VECTORS
    if (path != GrainPath::plain)
    {
        // The corners of the same lattice row are those already there; those
        // of the next one have the bottom corners as their top ones.
        const bool sameRow = corners.known && m == corners.latticeRow;
        const bool nextRow = corners.known && (juce::uint32) m == (juce::uint32) corners.latticeRow + 1;
        if (nextRow)
        {
            std::swap (corners.topLeft, corners.bottomLeft);
            std::swap (corners.topRight, corners.bottomRight);
        }
        corners.latticeRow = m;
        corners.known = true;

        if (path == GrainPath::avx512)
        {
            if (! sameRow)
                lookUpCornersAvx512 (columns, width, keyTop, keyBottom, corners, ! nextRow);
            blendCornersAvx512 (accumulator, paddedWidth (width), columns.weight.data(), corners, sy, weight);
        }
        else
        {
            if (nextRow)
                lookUpCorners<false> (columns, width, keyTop, keyBottom, corners);
            else if (! sameRow)
                lookUpCorners (columns, width, keyTop, keyBottom, corners);
            blendCornersAvx2 (accumulator, paddedWidth (width), columns.weight.data(), corners, sy, weight);
        }
        return;
    }
#endif

    lookUpCorners (columns, width, keyTop, keyBottom, corners);

    if (columns.checked)
        blendCorners<true> (accumulator, width, columns.weight.data(), corners, sy, weight);
    else
        blendCorners<false> (accumulator, width, columns.weight.data(), corners, sy, weight);
}

/** Whether every lattice position of the row's columns fits an int (then the unchecked loop gives the same values). */
bool columnsFitInt (int width, float offsetX, float frequency, float cellSize) noexcept
{
    constexpr float limit = 2.0e9f;
    const float first = offsetX * frequency / cellSize;
    const float last = ((float) width + offsetX) * frequency / cellSize;
    return std::abs (first) < limit && std::abs (last) < limit;
}
} // namespace

void fillGrain (SxImageAlphaByte& mask, float size, float scale, int seed,
                float offsetX, float offsetY, int firstRow, int rowCount)
{
    if (! mask.hasPixels())
        return;
    firstRow = std::clamp (firstRow, 0, mask.height);
    if (rowCount < 0 || rowCount > mask.height - firstRow)
        rowCount = mask.height - firstRow;

    const float cellSize = size / cellSizeDivisor * scale;
    if (! (cellSize > 0.0f) || ! std::isfinite (cellSize))
    {
        for (int r = 0; r < rowCount; ++r)
            std::fill_n (mask.getLine (firstRow + r), mask.width, (juce::uint8) 0);
        return;
    }

    NoiseGenerator noise ((float) seed);
    noise.setLacunarity (grainLacunarity);
    noise.setFrequency (grainFrequency);
    noise.setOctaves (grainOctaves);
    noise.setPersistence (grainPersistence);

    const auto path = grainPath();
    OctaveColumns columns[NoiseGenerator::maxOctaves];
    for (int j = 0; j < noise.octaves; ++j)
    {
        const float frequency = noise.octaveFrequencies[j];
        columns[j].checked = ! columnsFitInt (mask.width, offsetX, frequency, cellSize);
        if (columns[j].checked)
            fillOctaveColumns<true> (columns[j], mask.width, offsetX, frequency, cellSize);
        else
            fillOctaveColumns<false> (columns[j], mask.width, offsetX, frequency, cellSize);

        if (path == GrainPath::avx512 && ! columns[j].checked)
            fillCellBytes (columns[j]);
    }

    std::vector<int> accumulator ((size_t) paddedWidth (mask.width));
    // Octaves that step less than two lattice rows a pixel row keep their own
    // corners from row to row; the others share one set, looked up afresh.
    RowCorners shared, own[NoiseGenerator::maxOctaves];
    RowCorners* corners[NoiseGenerator::maxOctaves] {};
    shared.resize (mask.width);
    for (int j = 0; j < noise.octaves; ++j)
    {
        corners[j] = &shared;
        if (path != GrainPath::plain && noise.octaveFrequencies[j] / cellSize < 2.0f)
        {
            own[j].resize (mask.width);
            corners[j] = &own[j];
        }
    }

    for (int r = 0; r < rowCount; ++r)
    {
        std::fill (accumulator.begin(), accumulator.end(), 0);
        const float rowPosition = (float) r + offsetY;
        for (int j = 0; j < noise.octaves; ++j)
        {
            accumulateOctave (path, noise, accumulator.data(), mask.width, rowPosition, columns[j],
                              noise.octaveFrequencies[j], noise.amplitudes[j], cellSize, *corners[j]);
            shared.known = false;
        }

        storeBytes (path, mask.getLine (firstRow + r), accumulator.data(), mask.width);
    }
}

void generateGrain (SxImageAlphaByte& mask, float size, float scale, int seed)
{
    if (! mask.hasPixels())
        return;

    // Every row depends on its absolute position alone, so bands of rows on
    // as many threads as there are processors give the bytes of one pass.
    sxParallelRows (mask.height, minRowsPerBand, [&] (int firstRow, int endRow)
    {
        fillGrain (mask, size, scale, seed, 0.0f, (float) firstRow, firstRow, endRow - firstRow);
    });
}

/*
 * Divides a picture into superpixels by starting from a regular grid and moving blocks, then
 * single pixels, to the neighbouring superpixel whose colours suit them better. The constructors
 * keep a Lab copy of the picture; the first iterate() calls initialize(), which lays out the
 * labels and then the histograms, whose sizes depend on that grid. iterate() sweeps the levels
 * from coarse to fine, with goDownOneLevel() spreading the labels over the next finer grid.
 * Labels, pixel counts and top-level histograms describe the same partition, so moveBlock() and
 * movePixel() change them together.
 */
#include "drawing/segment/SEEDSRevised.h"

#include "filters/colour/SxColourConversions.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int sampleStep = 5; // the colour statistics look at one pixel in 25
// The automatic choice starts at two levels, so at least one sweep with blocks precedes the
// pixels.
constexpr int automaticMinLevels = 2;

int powerOfTwo (int exponent) noexcept
{
    return (int) std::pow (2.0, (double) exponent);
}

// Number of whole blocks along one side; the remainder is left to the last block. A side of 100
// with block size 3 at level 3 has a span of 12 and gives 8 blocks. The span is computed in 64
// bits, so a large block size does not overflow.
int blocksAlong (int size, int block, int level) noexcept
{
    const std::int64_t span = (std::int64_t) powerOfTwo (level - 1) * block;
    return span > 0 ? (int) (size / span) : 0;
}
} // namespace

//==============================================================================
SEEDSRevised::SEEDSRevised (const SxImageRgbaBytes& input, int levels, int blockWidth, int blockHeight, int numberOfBins,
                            int neighborhoodSize, float minimumConfidence)
{
    setUp (input, { levels, blockWidth, blockHeight, numberOfBins, neighborhoodSize, minimumConfidence });
}

SEEDSRevised::SEEDSRevised (const SxImageRgbaBytes& input, int desiredSuperpixels, int numberOfBins, int neighborhoodSize,
                            float minimumConfidence)
{
    // The three ones are placeholders that chooseBlocks overwrites with its best match.
    Parameters p { 1, 1, 1, numberOfBins, neighborhoodSize, minimumConfidence };
    chooseBlocks (input.width, input.height, desiredSuperpixels, p.blockWidth, p.blockHeight, p.levels);
    setUp (input, p);
}

void SEEDSRevised::chooseBlocks (int w, int h, int desired, int& blockWidth, int& blockHeight, int& levels) noexcept
{
    // Negative means that no candidate has been tried yet, so the first one is taken whatever its
    // error.
    int bestError = -1;
    for (int bw = 2; bw <= 4; ++bw)
        for (int bh = 2; bh <= 4; ++bh)
        {
            // Leaves out the elongated shapes 2 x 4 and 4 x 2.
            if (std::abs (bw - bh) > 1)
                continue;
            for (int l = automaticMinLevels; l <= maxLevels; ++l)
            {
                const double scale = std::pow (2.0, (double) (l - 1));
                // The size of the starting grid for this candidate. At 640 x 480 with 3 x 3 blocks
                // and level 4 a superpixel spans 24 pixels, which gives 26 x 20 = 520; for 500
                // desired superpixels the error is 20.
                const int n = (int) (std::floor ((double) w / (scale * bw)) * std::floor ((double) h / (scale * bh)));
                const int error = std::abs (desired - n);
                // The strict comparison lets the earlier candidate win a tie, which means smaller
                // blocks first and then fewer levels.
                if (bestError < 0 || error < bestError)
                {
                    bestError = error;
                    blockWidth = bw;
                    blockHeight = bh;
                    levels = l;
                }
            }
        }
}

void SEEDSRevised::setUp (const SxImageRgbaBytes& input, const Parameters& p)
{
    // The request is kept as given, while initialize() derives the active set from it and may
    // adjust it.
    requested = active = p;
    minimumSize = 1;
    // The conversion to Lab overwrites its picture, so it works on a private copy and leaves the
    // caller's input alone.
    image = makeSxRef<SxImageRgbaBytes> (input.width, input.height);
    copyFrom (*image, input);
    toLabBytes (*image, *image);
    height = image->height;
    width = image->width;
}

bool SEEDSRevised::parametersAcceptable (const Parameters& p, int w, int h) noexcept
{
    // Checked first because the block counts below raise two to the level and divide by the block
    // size.
    if (p.blockWidth < 1 || p.blockHeight < 1 || p.levels < 1 || p.levels > maxLevels)
        return false;
    // Testing the coarsest level is enough: blocks are smaller on every finer level, so at least
    // as many fit.
    if (blocksAlong (w, p.blockWidth, p.levels) < 1 || blocksAlong (h, p.blockHeight, p.levels) < 1)
        return false;
    const std::int64_t bins = std::max (p.numberOfBins, 1);
    const std::int64_t histogramSize = bins * bins * bins;
    std::int64_t bytes = 0;
    for (int l = 1; l <= p.levels; ++l)
    {
        // Prices every level as full histograms of 4-byte counters, although the lower levels are
        // stored sparsely. At 640 x 480 with 3 x 3 blocks and 5 bins, level 1 alone counts 213 x
        // 160 x 125 x 4 = 17040000 bytes.
        bytes += (std::int64_t) blocksAlong (w, p.blockWidth, l) * blocksAlong (h, p.blockHeight, l) * histogramSize * 4;
        if (bytes > maxHistogramBytes)
            return false;
    }
    return true;
}

int SEEDSRevised::getNumberOfSuperpixels() const noexcept
{
    // Works from the requested parameters, so the answer is available before initialize() has run.
    // It is the size of the starting grid, and later moves do not change it.
    if (! parametersAcceptable (requested, width, height))
        return 0;
    return blocksAlong (width, requested.blockWidth, requested.levels) * blocksAlong (height, requested.blockHeight, requested.levels);
}

// Block sides double with each level: a base of 3 gives 3, 6, 12. This is the nominal size; the
// last row and column of blocks also cover the pixels left over.
int SEEDSRevised::blockWidthAtLevel (int level) const noexcept { return powerOfTwo (level - 1) * active.blockWidth; }
int SEEDSRevised::blockHeightAtLevel (int level) const noexcept { return powerOfTwo (level - 1) * active.blockHeight; }
int SEEDSRevised::blockColumnsAtLevel (int level) const noexcept { return blocksAlong (width, active.blockWidth, level); }
int SEEDSRevised::blockRowsAtLevel (int level) const noexcept { return blocksAlong (height, active.blockHeight, level); }

//==============================================================================
void SEEDSRevised::initialize()
{
    // Set even when the parameters turn out to be unusable, so iterate() does not try again; ready
    // tells whether there is anything to work on.
    initialized = true;
    active = requested;
    active.numberOfBins = std::max (active.numberOfBins, 1);
    ready = parametersAcceptable (active, width, height);
    // With refused parameters the labels stay at -1, meaning that no pixel belongs to a
    // superpixel.
    labels.assign ((size_t) width * (size_t) height, -1);
    if (! ready)
    {
        lowerLevels.clear();
        topHistograms.clear();
        pixelCounts.clear();
        currentLevel = 0;
        return;
    }
    // The labels come first because they set superpixelRows and superpixelsPerRow, which size the
    // top histograms.
    initializeLabels();
    initializeHistograms();
}

void SEEDSRevised::initializeLabels()
{
    currentLevel = active.levels;
    currentBlockWidth = blockWidthAtLevel (currentLevel);
    currentBlockHeight = blockHeightAtLevel (currentLevel);
    // The grid size follows the current level, whereas superpixelsPerRow stays fixed, since labels
    // are decoded with it for good. With 8 per row, label 19 is row 2, column 3.
    gridWidth = superpixelsPerRow = blockColumnsAtLevel (currentLevel);
    gridHeight = superpixelRows = blockRowsAtLevel (currentLevel);
    for (int i = 0; i < superpixelRows; ++i)
        for (int j = 0; j < superpixelsPerRow; ++j)
            label (i, j) = i * superpixelsPerRow + j;
    updateFlags.assign ((size_t) width * (size_t) height, 1);
    // On the top level every block is a whole superpixel and has nothing to gain by moving, so
    // work begins one level lower. With a single level this leads straight to the pixels.
    goDownOneLevel();
}

void SEEDSRevised::initializeHistograms()
{
    channels = 3;
    const int bins = active.numberOfBins;
    histogramSize = (int) std::pow ((double) bins, 3.0);

    // Counts how often each channel value occurs among the samples. These tables place the bin
    // borders so that each bin holds about the same number of samples, giving crowded value ranges
    // finer bins.
    int cumulative[3][256] = {};
    int samples = 0;
    for (int y = 0; y < height; y += sampleStep)
    {
        const juce::uint8* row = image->getLine (y);
        for (int x = 0; x < width; x += sampleStep)
        {
            for (int c = 0; c < 3; ++c)
                ++cumulative[c][row[x * 4 + 1 + c]];
            ++samples;
        }
    }
    // After this, table[v] is the number of samples with a value of at most v.
    for (auto& table : cumulative)
        for (int v = 1; v < 256; ++v)
            table[v] += table[v - 1];
    // The added one keeps the highest bin in range. With 100 samples and 5 bins the step is 21 and
    // the top value falls in bin 100 / 21 = 4; a step of 20 would give 5, one too many.
    const int step = (int) std::ceil ((double) (samples + 1) / (double) bins);

    colorBins.assign ((size_t) width * (size_t) height, 0);
    for (int y = 0; y < height; ++y)
    {
        const juce::uint8* row = image->getLine (y);
        int* out = colorBins.data() + (size_t) y * (size_t) width;
        for (int x = 0; x < width; ++x)
        {
            const juce::uint8* p = row + x * 4;
            // Combines the three channel bins into one number, the first channel weighing most.
            // With 5 bins, channel bins 2, 0 and 4 give 2 x 25 + 0 x 5 + 4 = 54, and the largest
            // is 124.
            out[x] = ((cumulative[0][p[1]] / step) * bins + cumulative[1][p[2]] / step) * bins + cumulative[2][p[3]] / step;
        }
    }

    const int levels = active.levels;
    // Indexed by the level itself, so entry 0 is unused; pixelCounts and lowerLevels are indexed
    // by level - 1.
    levelColumns.assign ((size_t) levels + 1, 0);
    for (int l = 1; l <= levels; ++l)
        levelColumns[(size_t) l] = blockColumnsAtLevel (l);
    pixelCounts.assign ((size_t) levels, {});
    for (int l = 1; l <= levels; ++l)
        pixelCounts[(size_t) l - 1].assign ((size_t) blockRowsAtLevel (l) * (size_t) blockColumnsAtLevel (l), 0);
    // Blocks below the top keep their contents for good, so a sparse list is enough. Superpixels
    // gain and lose pixels in any bin, so their histograms are dense and can be changed in place.
    lowerLevels.assign ((size_t) std::max (levels - 1, 0), {});
    topHistograms.assign ((size_t) superpixelRows * (size_t) superpixelsPerRow * (size_t) histogramSize, 0);

    // Each block's bins are gathered in a dense scratch histogram, then the occupied
    // ones are written out in rising order and the scratch is cleared behind them.
    std::vector<std::int32_t> scratch ((size_t) histogramSize, 0);
    std::vector<std::int32_t> touched;
    const auto addBin = [&] (std::int32_t bin, std::int32_t count)
    {
        // A bin is listed when its count leaves zero. Since every added count is positive, it
        // cannot be listed twice.
        if (scratch[(size_t) bin] == 0)
            touched.push_back (bin);
        scratch[(size_t) bin] += count;
    };
    // Must be called block by block in row-major order: the sparse lists are appended one after
    // another, and blockBins() finds a block by its running number.
    const auto emit = [&] (int level, int i, int j)
    {
        std::int32_t total = 0;
        if (level < levels)
        {
            // In rising order the float sums over a block's bins always add up in the same
            // sequence, whichever pixel came first.
            std::sort (touched.begin(), touched.end());
            auto& sparse = lowerLevels[(size_t) level - 1];
            sparse.start.push_back ((std::uint32_t) sparse.entries.size());
            for (auto bin : touched)
            {
                sparse.entries.push_back ({ bin, scratch[(size_t) bin] });
                total += scratch[(size_t) bin];
                scratch[(size_t) bin] = 0;
            }
        }
        else
        {
            // Only the occupied bins are written; the others are still zero from the assignment
            // above.
            std::int32_t* target = topHistogramAt (i, j);
            for (auto bin : touched)
            {
                target[bin] = scratch[(size_t) bin];
                total += scratch[(size_t) bin];
                scratch[(size_t) bin] = 0;
            }
        }
        touched.clear();
        levelCount (level, i, j) = total;
    };
    // Adds the end of the last block's list, so every block ends where the next entry starts.
    // Blocks with 3, 1 and 2 bins have starts 0, 3, 4, 6. A level has to be closed before the next
    // one reads it.
    const auto close = [&] (int level)
    {
        if (level < levels)
        {
            auto& sparse = lowerLevels[(size_t) level - 1];
            sparse.start.push_back ((std::uint32_t) sparse.entries.size());
        }
    };

    // Level 1 from the pixels; the last row and column of blocks reach the edges.
    const int rows1 = blockRowsAtLevel (1), cols1 = blockColumnsAtLevel (1);
    for (int i = 0; i < rows1; ++i)
    {
        // With a height of 100 and blocks of 3 there are 33 rows, and the last one covers 96 to 99
        // instead of three lines.
        const int y0 = i * active.blockHeight, y1 = i == rows1 - 1 ? height : y0 + active.blockHeight;
        for (int j = 0; j < cols1; ++j)
        {
            const int x0 = j * active.blockWidth, x1 = j == cols1 - 1 ? width : x0 + active.blockWidth;
            for (int y = y0; y < y1; ++y)
            {
                const int* bin = colorBins.data() + (size_t) y * (size_t) width;
                for (int x = x0; x < x1; ++x)
                    addBin (bin[x], 1);
            }
            emit (1, i, j);
        }
    }
    close (1);

    // Higher levels are added up from the blocks of the level below, which spares another pass
    // over the pixels.
    for (int l = 2; l <= levels; ++l)
    {
        const int rows = blockRowsAtLevel (l), cols = blockColumnsAtLevel (l);
        const int lowerRows = blockRowsAtLevel (l - 1), lowerCols = blockColumnsAtLevel (l - 1);
        for (int m = 0; m < rows; ++m)
            for (int n = 0; n < cols; ++n)
            {
                // The last row and column also take the lower level's odd leftover blocks.
                const int lastRow = m == rows - 1 ? lowerRows - 1 : 2 * m + 1;
                // Seven lower columns under three upper ones are shared out as 0-1, 2-3 and 4-6.
                // goDownOneLevel() hands labels down by the same rule; if the two differed, counts
                // and labels would disagree.
                const int lastCol = n == cols - 1 ? lowerCols - 1 : 2 * n + 1;
                for (int a = 2 * m; a <= lastRow; ++a)
                    for (int b = 2 * n; b <= lastCol; ++b)
                        for (const auto& e : blockBins (l - 1, a, b))
                            addBin (e.bin, e.count);
                emit (l, m, n);
            }
        close (l);
    }
}

void SEEDSRevised::goDownOneLevel()
{
    // Level 0 is the pixels themselves, below which there is nothing.
    if (currentLevel - 1 < 0)
        return;
    const int oldRows = gridHeight, oldCols = gridWidth;
    // The finer grid is written into the same label storage, so the old labels are copied out
    // before they are overwritten.
    std::vector<int> old ((size_t) oldRows * (size_t) oldCols);
    for (int i = 0; i < oldRows; ++i)
        for (int j = 0; j < oldCols; ++j)
            old[(size_t) (i * oldCols + j)] = label (i, j);
    --currentLevel;

    if (currentLevel >= 1)
    {
        const int rows = blockRowsAtLevel (currentLevel), cols = blockColumnsAtLevel (currentLevel);
        for (int i = 0; i < oldRows; ++i)
            for (int j = 0; j < oldCols; ++j)
            {
                const int lastRow = i == oldRows - 1 ? rows - 1 : 2 * i + 1;
                const int lastCol = j == oldCols - 1 ? cols - 1 : 2 * j + 1;
                for (int a = 2 * i; a <= lastRow; ++a)
                    for (int b = 2 * j; b <= lastCol; ++b)
                        label (a, b) = old[(size_t) (i * oldCols + j)];
            }
        gridHeight = rows;
        gridWidth = cols;
        currentBlockWidth = blockWidthAtLevel (currentLevel);
        currentBlockHeight = blockHeightAtLevel (currentLevel);
        return;
    }

    for (int y = 0; y < height; ++y)
    {
        // Pixels beyond the last whole block belong to that block: with a width of 100 and blocks
        // of 3, x = 99 would give column 33 and is held at 32.
        const int i = std::min (y / active.blockHeight, oldRows - 1);
        int* row = labels.data() + (size_t) y * (size_t) width;
        for (int x = 0; x < width; ++x)
            row[x] = old[(size_t) (i * oldCols + std::min (x / active.blockWidth, oldCols - 1))];
    }
    gridHeight = height;
    gridWidth = width;
    currentBlockWidth = currentBlockHeight = 1;
}

//==============================================================================
SEEDSRevised::BlockBins SEEDSRevised::blockBins (int level, int i, int j) const noexcept
{
    // Valid only below the top level, whose histograms are not in lowerLevels. The returned
    // pointers stay good during the sweeps, because the lists are no longer changed once built.
    const auto& sparse = lowerLevels[(size_t) level - 1];
    const size_t block = (size_t) i * (size_t) levelColumns[(size_t) level] + (size_t) j;
    return { sparse.entries.data() + sparse.start[block], sparse.entries.data() + sparse.start[block + 1] };
}

std::int32_t& SEEDSRevised::levelCount (int level, int i, int j) noexcept
{
    return pixelCounts[(size_t) level - 1][(size_t) i * (size_t) levelColumns[(size_t) level] + (size_t) j];
}

std::int32_t SEEDSRevised::levelCount (int level, int i, int j) const noexcept
{
    return pixelCounts[(size_t) level - 1][(size_t) i * (size_t) levelColumns[(size_t) level] + (size_t) j];
}

//==============================================================================
void SEEDSRevised::iterate (int iterations)
{
    // Only the first call sets up the grid. A later call finds the level already at 0, skips the
    // block sweeps and refines the pixels further.
    if (! initialized)
        initialize();
    if (! ready)
        return;
    // A negative count acts as 0: the labels are then still handed down to the pixels, but nothing
    // moves.
    iterations = std::max (iterations, 0);
    while (currentLevel > 0)
    {
        // The flags describe cells of the current grid, so they have to be set afresh whenever the
        // grid changes.
        markAllForUpdate();
        // Moves take effect at once, so later cells of the same sweep already see the new labels
        // and histograms.
        for (int pass = 0; pass < iterations; ++pass)
            for (int i = 0; i < gridHeight; ++i)
                for (int j = 0; j < gridWidth; ++j)
                    updateBlock (i, j);
        goDownOneLevel();
    }
    pixelLevelReached();
    markAllForUpdate();
    for (int pass = 0; pass < 2 * iterations; ++pass)
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j)
                updatePixel (i, j);
}

void SEEDSRevised::markAllForUpdate()
{
    // Rows of flags lie a full picture width apart on every level, even when the grid uses only
    // the first gridWidth of them.
    for (int i = 0; i < gridHeight; ++i)
        std::fill_n (updateFlags.data() + (size_t) i * (size_t) width, gridWidth, 1);
}

void SEEDSRevised::updateBlock (int i, int j) { updateCell (i, j, false); }
void SEEDSRevised::updatePixel (int i, int j) { updateCell (i, j, true); }

void SEEDSRevised::updateCell (int i, int j, bool pixelLevel)
{
    if (flag (i, j) != 1)
        return;
    // Cleared before the cell is examined. It stays cleared until this cell or one beside it
    // moves, so later passes skip settled areas.
    flag (i, j) = 0;
    // At the edge of the grid the missing neighbour becomes the cell itself. It then has the same
    // label and can never be chosen as a destination.
    const int down = std::min (i + 1, gridHeight - 1), up = std::max (i - 1, 0);
    const int right = std::min (j + 1, gridWidth - 1), left = std::max (j - 1, 0);
    const int c = label (i, j);
    // A cell surrounded by its own superpixel has no border to cross.
    if (label (down, j) == c && label (up, j) == c && label (i, right) == c && label (i, left) == c)
        return;
    const int sr = c / superpixelsPerRow, sc = c % superpixelsPerRow;
    // A block leaves only a superpixel holding more than minimumSize times its pixels; a
    // pixel only one holding more than minimumSize pixels.
    const int ratio = pixelLevel ? topCountAt (sr, sc) : topCountAt (sr, sc) / levelCount (currentLevel, i, j);
    // The division drops the remainder: with minimumSize 1, a block of 36 pixels may not leave a
    // superpixel of 64 (ratio 1) but may leave one of 72 (ratio 2). What remains is therefore
    // never empty, and the divisions by superpixel counts stay valid.
    if (ratio <= minimumSize)
        return;

    const float own = pixelLevel ? pixelScoreOwn (i, j, sr, sc) : blockIntersectionOwn (i, j, sr, sc);
    float best = 0.0f;
    int ti = -1, tj = -1;
    // Scores one neighbouring superpixel and remembers it if it beats the best so far. A pixel's
    // gain already has its own score taken off and need only be positive, whereas a block must
    // exceed its present score by the minimum confidence.
    const auto consider = [&] (int ci, int cj, bool breaks)
    {
        const int l = label (ci, cj);
        if (l == c || breaks)
            return;
        const int nr = l / superpixelsPerRow, nc = l % superpixelsPerRow;
        float value;
        bool better;
        if (pixelLevel)
        {
            value = pixelGain (i, j, ci, cj, own, pixelScoreOther (i, j, nr, nc));
            better = value > 0.0f;
        }
        else
        {
            value = blockIntersectionOther (i, j, nr, nc);
            better = value > own + active.minimumConfidence;
        }
        // The strict comparison settles ties by the order of the calls below: down, up, right,
        // left.
        if (better && value > best)
        {
            best = value;
            ti = ci;
            tj = cj;
        }
    };
    consider (down, j, breaksConnectivityDown (i, j, down, up, right, left));
    consider (up, j, breaksConnectivityUp (i, j, down, up, right, left));
    consider (i, right, breaksConnectivityRight (i, j, down, up, right, left));
    consider (i, left, breaksConnectivityLeft (i, j, down, up, right, left));
    // No neighbour was both allowed and better, so the cell stays where it is.
    if (best <= 0.0f)
        return;
    const int l = label (ti, tj);
    if (pixelLevel)
        movePixel (i, j, ti, tj, sr, sc, l / superpixelsPerRow, l % superpixelsPerRow, down, up, right, left);
    else
        moveBlock (i, j, ti, tj, sr, sc, l / superpixelsPerRow, l % superpixelsPerRow, down, up, right, left);
}

//==============================================================================
// The eight cells around (i, j); a cell beyond the picture's edge reads -1.
#define SEEDS_AROUND                                                                            \
    const bool top = i == 0, bottom = i == height - 1, leftEdge = j == 0, rightEdge = j == width - 1; \
    const int c = label (i, j);                                                                 \
    const int U = top ? -1 : label (up, j), D = bottom ? -1 : label (down, j);                  \
    const int Lf = leftEdge ? -1 : label (i, left), Rt = rightEdge ? -1 : label (i, right);     \
    const int UL = (top || leftEdge) ? -1 : label (up, left), UR = (top || rightEdge) ? -1 : label (up, right); \
    const int DL = (bottom || leftEdge) ? -1 : label (down, left), DR = (bottom || rightEdge) ? -1 : label (down, right)

// Tells whether giving the cell to its left neighbour's superpixel could split its own. It looks
// for two side neighbours of the same superpixel that would lose their link: above and below
// without the right cell, or right and one of those without the corner between them. The view is
// limited to the eight cells around, so a move is refused even if the parts meet further away. The
// left side is not consulted because that cell belongs to the destination.
bool SEEDSRevised::breaksConnectivityLeft (int i, int j, int down, int up, int right, int left) const noexcept
{
    SEEDS_AROUND;
    (void) Lf; (void) UL; (void) DL;
    return (Rt != c && U == c && D == c) || (UR != c && U == c && Rt == c) || (DR != c && Rt == c && D == c);
}

// The mirror image for a move to the right: the left cell and the two left corners have to hold
// the superpixel together.
bool SEEDSRevised::breaksConnectivityRight (int i, int j, int down, int up, int right, int left) const noexcept
{
    SEEDS_AROUND;
    (void) Rt; (void) UR; (void) DR;
    return (Lf != c && U == c && D == c) || (UL != c && U == c && Lf == c) || (DL != c && Lf == c && D == c);
}

// For a move upwards the links must run through the cells below. Cells touching only at a corner
// do not count as linked: left and below in the superpixel with the corner between them outside it
// means a break.
bool SEEDSRevised::breaksConnectivityUp (int i, int j, int down, int up, int right, int left) const noexcept
{
    SEEDS_AROUND;
    (void) U; (void) UL; (void) UR;
    return (D != c && Lf == c && Rt == c) || (DL != c && Lf == c && D == c) || (DR != c && D == c && Rt == c);
}

// For a move downwards the links must run through the cells above; the row below is ignored.
bool SEEDSRevised::breaksConnectivityDown (int i, int j, int down, int up, int right, int left) const noexcept
{
    SEEDS_AROUND;
    (void) D; (void) DL; (void) DR;
    return (U != c && Lf == c && Rt == c) || (UL != c && U == c && Lf == c) || (UR != c && U == c && Rt == c);
}
#undef SEEDS_AROUND

//==============================================================================
float SEEDSRevised::blockIntersectionOwn (int i, int j, int sr, int sc) const
{
    const std::int32_t* hs = topHistogramAt (sr, sc);
    const float nb = (float) levelCount (currentLevel, i, j);
    // Not zero, because updateCell() has already turned away blocks that make up too much of their
    // superpixel.
    const float rest = (float) (topCountAt (sr, sc) - levelCount (currentLevel, i, j));
    float sum = 0.0f;
    for (const auto& e : blockBins (currentLevel, i, j))
        if (hs[e.bin] > e.count)
            sum += std::min ((float) e.count / nb, (float) (hs[e.bin] - e.count) / rest);
    return sum;
}

float SEEDSRevised::blockIntersectionOther (int i, int j, int nr, int nc) const
{
    // The same measure against a neighbouring superpixel. The block is not part of it, so nothing
    // is subtracted.
    const std::int32_t* hn = topHistogramAt (nr, nc);
    const float nb = (float) levelCount (currentLevel, i, j);
    const float nn = (float) topCountAt (nr, nc);
    float sum = 0.0f;
    for (const auto& e : blockBins (currentLevel, i, j))
        if (hn[e.bin] > 0)
            sum += std::min ((float) hn[e.bin] / nn, (float) e.count / nb);
    return sum;
}

void SEEDSRevised::moveBlock (int i, int j, int ti, int tj, int sr, int sc, int nr, int nc, int down, int up, int right, int left)
{
    // Read before the cell is relabelled; the flag tests below need it too.
    const int target = label (ti, tj);
    label (i, j) = target;
    const std::int32_t nb = levelCount (currentLevel, i, j);
    topCountAt (sr, sc) -= nb;
    topCountAt (nr, nc) += nb;
    std::int32_t* from = topHistogramAt (sr, sc);
    std::int32_t* to = topHistogramAt (nr, nc);
    // Counts and bins change by the same amounts, so each histogram still adds up to its
    // superpixel's pixel count.
    for (const auto& e : blockBins (currentLevel, i, j))
    {
        from[e.bin] -= e.count;
        to[e.bin] += e.count;
    }
    // The block is looked at again, as are neighbours outside its new superpixel, for which this
    // is now a border. At the grid's edge the clamped neighbour is the block itself and already
    // matches.
    flag (i, j) = 1;
    for (auto [a, b] : { std::pair { down, j }, std::pair { up, j }, std::pair { i, right }, std::pair { i, left } })
        if (label (a, b) != target)
            flag (a, b) = 1;
}

float SEEDSRevised::pixelScoreOwn (int i, int j, int r, int s) const
{
    // Share of the superpixel's pixels that fall in this pixel's colour bin: 12 of 60 give 0.2.
    return (float) topHistogramAt (r, s)[colorBinAt (i, j)] / (float) topCountAt (r, s);
}

float SEEDSRevised::pixelScoreOther (int i, int j, int r, int s) const
{
    return pixelScoreOwn (i, j, r, s);
}

void SEEDSRevised::windowCounts (int i, int j, int ti, int tj, int& own, int& other) const noexcept
{
    const int n = active.neighborhoodSize;
    // The window covers both cells and reaches neighborhoodSize cells beyond them, cut off at the
    // grid's edges. For cells (5, 5) and (6, 5) and a size of 1 it spans rows 4 to 7 and columns 4
    // to 6, 12 cells in all.
    const int top = std::max (std::min (i, ti) - n, 0), bottom = std::min (std::max (i, ti) + n + 1, gridHeight) - 1;
    const int first = std::max (std::min (j, tj) - n, 0), last = std::min (std::max (j, tj) + n + 1, gridWidth) - 1;
    const int c = label (i, j), t = label (ti, tj);
    own = other = 0;
    for (int r = top; r <= bottom; ++r)
        for (int s = first; s <= last; ++s)
        {
            const int l = label (r, s);
            own += l == c;
            other += l == t;
        }
}

float SEEDSRevised::pixelGain (int i, int j, int ti, int tj, float own, float other) const
{
    // Without a neighbourhood only the colour scores count.
    if (active.neighborhoodSize < 1)
        return other - own;
    int a = 0, b = 0;
    windowCounts (i, j, ti, tj, a, b);
    // Weighting by the cells each superpixel holds nearby favours smooth borders. With own score
    // 0.2 and 7 cells, a neighbour scoring 0.3 wins with 5 cells (1.5 against 1.4) but loses with
    // 4 (1.2 against 1.4), although its colours fit better.
    return other * (float) b - own * (float) a;
}

void SEEDSRevised::movePixel (int i, int j, int ti, int tj, int sr, int sc, int nr, int nc, int down, int up, int right, int left)
{
    const int target = label (ti, tj);
    label (i, j) = target;
    // The single-pixel form of moveBlock(): one pixel changes sides in the counts and in its one
    // colour bin, so totals and histograms keep agreeing. The block lists of the lower levels are
    // left alone, as pixel moves do not read them.
    --topCountAt (sr, sc);
    ++topCountAt (nr, nc);
    const int bin = colorBinAt (i, j);
    --topHistogramAt (sr, sc)[bin];
    ++topHistogramAt (nr, nc)[bin];
    flag (i, j) = 1;
    for (auto [a, b] : { std::pair { down, j }, std::pair { up, j }, std::pair { i, right }, std::pair { i, left } })
        if (label (a, b) != target)
            flag (a, b) = 1;
}

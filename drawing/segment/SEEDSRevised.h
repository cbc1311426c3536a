#pragma once

#include "core/SxImageRgbaBytes.h"

#include <cstdint>
#include <vector>

/* SEEDS superpixels (Superpixels Extracted via Energy-Driven Sampling). The picture,
   as Lab bytes, is cut into a pyramid of blocks: a block of level l is blockWidth x
   2^(l-1) by blockHeight x 2^(l-1) pixels (the last row and column of blocks reach the
   picture's edges) and the top level's blocks are the initial superpixels. From the
   top down, boundary blocks and then boundary pixels move to a neighbouring superpixel
   when its colour histogram fits them better; a 3 x 3 test keeps every move from
   cutting a superpixel apart, and no superpixel is ever emptied.

   Refused set-ups (block sizes below 1, levels outside 1..12, histograms above 1 GiB,
   a picture smaller than one top block) have no superpixels: initialize and iterate
   do nothing and every label stays -1. Setters take effect at the next initialize;
   iterate initialises first when nobody has. */
class SEEDSRevised
{
public:
    SEEDSRevised (const SxImageRgbaBytes& image, int levels, int blockWidth, int blockHeight, int numberOfBins,
                  int neighborhoodSize, float minimumConfidence);
    /** Chooses block size and levels so the superpixel count is nearest desiredSuperpixels. */
    SEEDSRevised (const SxImageRgbaBytes& image, int desiredSuperpixels, int numberOfBins, int neighborhoodSize,
                  float minimumConfidence);
    virtual ~SEEDSRevised() = default;

    /** The block size and levels the automatic constructor picks for a w x h picture. */
    static void chooseBlocks (int width, int height, int desiredSuperpixels, int& blockWidth, int& blockHeight, int& levels) noexcept;

    virtual void initialize();
    virtual void iterate (int iterations);

    /** height rows of width labels (at a block level only the top-left grid means anything). */
    const int* getLabels() const noexcept { return labels.data(); }
    int* getLabels() noexcept { return labels.data(); }
    int getCurrentLevel() const noexcept { return currentLevel; }
    /** rows x columns of the top level for the parameters as set now (0 when refused). */
    int getNumberOfSuperpixels() const noexcept;
    bool hasSuperpixels() const noexcept { return ready; }

    void setLevels (int l) noexcept { requested.levels = l; }
    void setBlockSize (int w, int h) noexcept { requested.blockWidth = w; requested.blockHeight = h; }
    void setMinimumConfidence (float c) noexcept { requested.minimumConfidence = c; }
    void setNumberOfBins (int b) noexcept { requested.numberOfBins = b; }
    void setNeighborhoodSize (int n) noexcept { requested.neighborhoodSize = n; }

    int blockWidthAtLevel (int level) const noexcept;
    int blockHeightAtLevel (int level) const noexcept;
    int blockColumnsAtLevel (int level) const noexcept;
    int blockRowsAtLevel (int level) const noexcept;

    // Read access for checks and the label tools.
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    int getHistogramSize() const noexcept { return histogramSize; }
    /** The top-level histogram and pixel count of superpixel s (row x per-row + column). */
    const std::int32_t* topHistogram (int s) const noexcept { return topHistograms.data() + (size_t) s * (size_t) histogramSize; }
    std::int32_t topCount (int s) const noexcept { return pixelCounts.back()[(size_t) s]; }
    int colorBinAt (int i, int j) const noexcept { return colorBins[(size_t) i * (size_t) width + (size_t) j]; }

    /** The histograms of all levels may take at most this many bytes. */
    static constexpr std::int64_t maxHistogramBytes = std::int64_t (1) << 30;
    static constexpr int maxLevels = 12;

protected:
    struct Parameters
    {
        int levels = 1, blockWidth = 1, blockHeight = 1, numberOfBins = 1, neighborhoodSize = 0;
        float minimumConfidence = 0.0f;
    };

    void setUp (const SxImageRgbaBytes& image, const Parameters& p);
    void initializeLabels();
    void initializeHistograms();
    void goDownOneLevel();

    /** Runs once iterate has come down to single pixels, before the pixel passes. */
    virtual void pixelLevelReached() {}
    virtual void updateBlock (int i, int j);
    virtual void updatePixel (int i, int j);
    virtual void markAllForUpdate();
    virtual float blockIntersectionOwn (int i, int j, int sr, int sc) const;
    virtual float blockIntersectionOther (int i, int j, int nr, int nc) const;
    virtual void moveBlock (int i, int j, int ti, int tj, int sr, int sc, int nr, int nc, int down, int up, int right, int left);
    virtual float pixelScoreOwn (int i, int j, int r, int s) const;
    virtual float pixelScoreOther (int i, int j, int r, int s) const;
    virtual float pixelGain (int i, int j, int ti, int tj, float own, float other) const;
    virtual void movePixel (int i, int j, int ti, int tj, int sr, int sc, int nr, int nc, int down, int up, int right, int left);

    bool breaksConnectivityDown (int i, int j, int down, int up, int right, int left) const noexcept;
    bool breaksConnectivityUp (int i, int j, int down, int up, int right, int left) const noexcept;
    bool breaksConnectivityRight (int i, int j, int down, int up, int right, int left) const noexcept;
    bool breaksConnectivityLeft (int i, int j, int down, int up, int right, int left) const noexcept;

    int& label (int i, int j) noexcept { return labels[(size_t) i * (size_t) width + (size_t) j]; }
    int label (int i, int j) const noexcept { return labels[(size_t) i * (size_t) width + (size_t) j]; }
    juce::uint8& flag (int i, int j) noexcept { return updateFlags[(size_t) i * (size_t) width + (size_t) j]; }
    /** Counts of cells labelled like (i, j) and like (ti, tj) in the smoothing window. */
    void windowCounts (int i, int j, int ti, int tj, int& own, int& other) const noexcept;
    /** One occupied colour bin of a block below the top level. */
    struct BinCount
    {
        std::int32_t bin, count;
    };
    /** The occupied bins of block (i, j) of a level below the top, in rising bin order. */
    struct BlockBins
    {
        const BinCount* first;
        const BinCount* last;
        const BinCount* begin() const noexcept { return first; }
        const BinCount* end() const noexcept { return last; }
    };
    BlockBins blockBins (int level, int i, int j) const noexcept;
    std::int32_t& levelCount (int level, int i, int j) noexcept;
    std::int32_t levelCount (int level, int i, int j) const noexcept;
    std::int32_t* topHistogramAt (int sr, int sc) noexcept { return topHistograms.data() + topIndex (sr, sc) * (size_t) histogramSize; }
    const std::int32_t* topHistogramAt (int sr, int sc) const noexcept { return topHistograms.data() + topIndex (sr, sc) * (size_t) histogramSize; }
    std::int32_t& topCountAt (int sr, int sc) noexcept { return levelCount (active.levels, sr, sc); }
    std::int32_t topCountAt (int sr, int sc) const noexcept { return levelCount (active.levels, sr, sc); }

    SxRef<SxImageRgbaBytes> image; // Lab bytes: 1 L, 2 a, 3 b
    int height = 0, width = 0;
    Parameters requested, active;
    int minimumSize = 1;
    std::vector<int> labels;
    int currentLevel = 0, currentBlockWidth = 0, currentBlockHeight = 0, gridWidth = 0, gridHeight = 0;
    int superpixelsPerRow = 0, superpixelRows = 0;
    /* Blocks below the top level hold a few pixels (level 1 only blockWidth x blockHeight)
       and are only read once built, so they keep their occupied bins alone: the dense
       form would be mostly zeros to clear and to scan. The top level's histograms
       change with every move and stay dense. */
    struct SparseLevel
    {
        std::vector<std::uint32_t> start; // per block, then the end
        std::vector<BinCount> entries;
    };
    std::vector<SparseLevel> lowerLevels;             // levels 1 .. levels - 1, at index level - 1
    std::vector<std::int32_t> topHistograms;          // dense, per top block
    std::vector<std::vector<std::int32_t>> pixelCounts; // per level, at index level - 1
    std::vector<int> levelColumns;                    // blocks per row, at index level
    int channels = 0, histogramSize = 0;
    std::vector<int> colorBins;
    std::vector<juce::uint8> updateFlags;
    bool initialized = false, ready = false;

private:
    size_t topIndex (int sr, int sc) const noexcept { return (size_t) sr * (size_t) superpixelsPerRow + (size_t) sc; }
    void updateCell (int i, int j, bool pixelLevel);
    static bool parametersAcceptable (const Parameters& p, int width, int height) noexcept;

    JUCE_DECLARE_NON_COPYABLE (SEEDSRevised)
};

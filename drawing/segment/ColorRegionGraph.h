#pragma once

#include "core/SxImageRgbaBytes.h"
#include "drawing/segment/SegmentRandom.h"

#include <map>
#include <utility>
#include <vector>

/* A graph of the flat-coloured regions of a label image (for example a segmentation's
   output): every distinct colour is one region with the list of its pixels, and
   regions that touch in the 8-neighbourhood are neighbours. Tables are ordered by
   key, so every walk over them, and with it every result, repeats.

   Keys: c = red x 65536 + green x 256 + blue, with white folded onto (254, 254, 254),
   plus 1; so keys are never 0, black is key 1 and white shares 0xfefeff with 254 grey.
   Building rewrites the label image so that each pixel's colour spells its key. */

struct RegionPoint
{
    int x = 0, y = 0;
    bool operator== (const RegionPoint& other) const noexcept { return x == other.x && y == other.y; }
};

using RegionPointList = std::vector<RegionPoint>;

/** The bounding box of a point list (width and height inclusive of both ends); false,
    and all zero, for an empty list. */
bool pointListBounds (const RegionPointList& points, int& x, int& y, int& width, int& height) noexcept;

//==============================================================================
class ColorRegion
{
public:
    ColorRegion() = default;
    explicit ColorRegion (int regionKey) : key (regionKey) {}

    void addPixel (int x, int y) { pixels.push_back ({ x, y }); }
    bool getBounds (int& x, int& y, int& width, int& height) const noexcept { return pointListBounds (pixels, x, y, width, height); }

    float meanRed = 0.0f, meanGreen = 0.0f, meanBlue = 0.0f;
    int key = 0;
    RegionPointList pixels;
};

/** True when a holds more pixels than b, or as many and a smaller key. */
bool regionSizeOrder (const ColorRegion& a, const ColorRegion& b) noexcept;
/** True when a's mean colour is strictly brighter (0.241 r² + 0.691 g² + 0.068 b²). */
bool brighterColor (const ColorRegion& a, const ColorRegion& b) noexcept;
/** True when every point's red x 65536 + green x 256 + blue in the image is colour. */
bool allPixelsHaveColor (const SxImageRgbaBytes& image, int colour, const RegionPointList& points) noexcept;

inline std::pair<int, int> makeOrderedPair (int a, int b) noexcept { return a < b ? std::pair { a, b } : std::pair { b, a }; }

/** The key of a pixel word (its red, green and blue; alpha ignored). */
int colorRegionKey (juce::uint32 pixel) noexcept;

//==============================================================================
class ColorRegionGraph
{
public:
    ColorRegionGraph() = default;

    /** Builds the graph from labelImage (rewriting it), seeds random with seed, and with
        a non-empty palette snaps each region's mean colour in colorSourceImage to the
        palette, optionally fuses regions of one palette colour and paints them into the
        cleared outputImage. An output image smaller than the label image is refused:
        nothing is built and no image changes. */
    ColorRegionGraph (SxImageRgbaBytes& outputImage, const SxImageRgbaBytes& colorSourceImage, SxImageRgbaBytes& labelImage,
                      const std::vector<juce::uint32>& palette, bool paint, bool fuse, int seed,
                      SegmentRandom& random = sharedSegmentRandom());

    /** The constructor's work; false when refused. */
    bool initialise (const SxImageRgbaBytes& colorSourceImage, SxImageRgbaBytes& labelImage, SxImageRgbaBytes& outputImage,
                     const std::vector<juce::uint32>& palette, bool paint, bool fuse, int seed,
                     SegmentRandom& random = sharedSegmentRandom());

    bool collectRegions (SxImageRgbaBytes& labelImage);
    void collectNeighbors (const SxImageRgbaBytes& labelImage);
    void computeMeanColors (const SxImageRgbaBytes& colorSourceImage);
    void snapToPalette (const std::vector<juce::uint32>& palette);
    /** Fuses regions of one palette colour (when fuse), then paints every region at alpha
        255 (when paint); outputImage must hold every region pixel. A colour repeated in
        the palette fuses nothing more. The neighbour table is kept as it was. */
    void fuseAndPaint (SxImageRgbaBytes& outputImage, const std::vector<juce::uint32>& palette, bool paint, bool fuse);

    ColorRegion* findRegion (int key) noexcept;
    const ColorRegion* findRegion (int key) const noexcept;
    std::vector<int> getNeighbors (int key) const;
    std::vector<int>* findNeighbors (int key) noexcept;
    /** Stores the list sorted ascending, replacing any earlier one. */
    void setNeighbors (int key, std::vector<int> list);
    void eraseNeighbors (int key);

    //==============================================================================
    /** Merges the smaller region into the larger (on a tie into first's), keeping the
        neighbour table consistent. Keys naming no region, or the same region, do nothing. */
    void mergeRegions (std::pair<int, int> keyPair);
    /** Merges neighbouring regions that are flat and of one colour in the image. */
    void mergeUniformNeighbors (const SxImageRgbaBytes& image);
    /** True when every pixel of the region has the colour of its first pixel; false for
        a key naming no region or an empty one. */
    bool isRegionUniform (const SxImageRgbaBytes& image, int key) const noexcept;
    /** True when every pixel of key's region has the colour of region's first pixel. */
    bool regionHasColorOf (const SxImageRgbaBytes& image, const ColorRegion& region, int key) const noexcept;
    /** Reorders keys largest region first (equal sizes: smaller key first). */
    void sortKeysBySize();

    std::map<int, ColorRegion> regions;
    std::vector<int> keys;
    std::map<int, std::vector<int>> neighbors;

private:
    JUCE_DECLARE_NON_COPYABLE (ColorRegionGraph)
};

/*
 * Turns a flat-coloured label image into a table of regions, then shrinks that table by fusing or
 * merging. The build runs in a fixed order: pixels are grouped by label, touching regions are
 * linked, and with a palette each region takes a mean colour, snaps to a palette entry and may be
 * fused and painted. The region table, key list and neighbour table share integer keys; merging
 * updates all three, while fusing replaces only the first two. The rewritten label image carries
 * the keys from the first scan to the second and to the neighbour search, so it must not change in
 * between.
 */
#include "drawing/segment/ColorRegionGraph.h"

#include "core/SxPixelHelpers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
constexpr int white = 0xffffff;
// Unfolded white plus 1 would be 0x1000000, which does not fit in three colour bytes and would
// read back from a pixel as 0. Folding keeps keys within 1 to 0xffffff.
constexpr int foldedWhite = 0xfefefe;
// Larger than the greatest distance between two 8-bit colours, about 441.7, so the first palette
// entry measured replaces it.
constexpr float farthest = 65535.0f;

inline int rgbOf (juce::uint32 pixel) noexcept
{
    return (int) sxRed (pixel) << 16 | (int) sxGreen (pixel) << 8 | (int) sxBlue (pixel);
}

// Spells the key in red, green and blue and keeps the pixel's alpha: key 0xff0001 becomes red 255,
// green 0, blue 1, and rgbOf reads 0xff0001 back.
inline juce::uint32 withKey (juce::uint32 pixel, int key) noexcept
{
    return makeSxColour (sxAlpha (pixel), (juce::uint8) (key >> 16), (juce::uint8) (key >> 8), (juce::uint8) key);
}

void removeAll (std::vector<int>& list, int value)
{
    list.erase (std::remove (list.begin(), list.end(), value), list.end());
}

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

float brightness (const ColorRegion& r) noexcept
{
    // Channels are scaled to 0..1 and the three weights sum to 1, so black gives 0 and white about
    // 1.
    const float red = r.meanRed / 255.0f, green = r.meanGreen / 255.0f, blue = r.meanBlue / 255.0f;
    const float r2 = red * red, g2 = green * green, b2 = blue * blue;
    return (float) std::sqrt (0.241 * (double) r2 + 0.691 * (double) g2 + 0.068 * (double) b2);
}
} // namespace

//==============================================================================
int colorRegionKey (juce::uint32 pixel) noexcept
{
    const int c = rgbOf (pixel);
    return (c == white ? foldedWhite : c) + 1;
}

bool pointListBounds (const RegionPointList& points, int& x, int& y, int& width, int& height) noexcept
{
    x = y = width = height = 0;
    if (points.empty())
        return false;
    // Starting from the first point instead of zero keeps the origin out of the box. Points (2, 5)
    // and (4, 5) give x 2, y 5, width 3 and height 1.
    int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const auto& p : points)
    {
        minX = std::min (minX, p.x);
        maxX = std::max (maxX, p.x);
        minY = std::min (minY, p.y);
        maxY = std::max (maxY, p.y);
    }
    x = minX;
    y = minY;
    width = maxX - minX + 1;
    height = maxY - minY + 1;
    return true;
}

bool regionSizeOrder (const ColorRegion& a, const ColorRegion& b) noexcept
{
    if (a.pixels.size() != b.pixels.size())
        return a.pixels.size() > b.pixels.size();
    // Keys are unique within a graph, so this tie-break leaves no two regions equal and the sorted
    // order does not depend on the order before.
    return a.key < b.key;
}

bool brighterColor (const ColorRegion& a, const ColorRegion& b) noexcept
{
    return brightness (a) > brightness (b);
}

bool allPixelsHaveColor (const SxImageRgbaBytes& image, int colour, const RegionPointList& points) noexcept
{
    // An empty list gives true, which is why isRegionUniform tests for emptiness first.
    return std::all_of (points.begin(), points.end(), [&] (const RegionPoint& p) { return rgbOf (image.getPixel (p.x, p.y)) == colour; });
}

//==============================================================================
ColorRegionGraph::ColorRegionGraph (SxImageRgbaBytes& outputImage, const SxImageRgbaBytes& colorSourceImage,
                                    SxImageRgbaBytes& labelImage, const std::vector<juce::uint32>& palette, bool paint,
                                    bool fuse, int seed, SegmentRandom& random)
{
    // The result is dropped here, so a refusal shows only as a graph without regions.
    initialise (colorSourceImage, labelImage, outputImage, palette, paint, fuse, seed, random);
}

bool ColorRegionGraph::initialise (const SxImageRgbaBytes& colorSourceImage, SxImageRgbaBytes& labelImage,
                                   SxImageRgbaBytes& outputImage, const std::vector<juce::uint32>& palette, bool paint,
                                   bool fuse, int seed, SegmentRandom& random)
{
    // Tested before anything is touched, so a refused call on a graph already built also leaves
    // that graph as it was.
    if (outputImage.width < labelImage.width || outputImage.height < labelImage.height)
        return false;
    // collectRegions adds to whatever the table holds, so regions of an earlier build have to go
    // first.
    regions.clear();
    keys.clear();
    neighbors.clear();
    collectRegions (labelImage);
    outputImage.clear();
    random.setSeed ((juce::uint32) seed);
    if (! palette.empty())
    {
        // Each step feeds the next: snapping replaces the means computed here, and fusing finds
        // its regions by comparing those snapped means with the palette exactly.
        computeMeanColors (colorSourceImage);
        snapToPalette (palette);
        fuseAndPaint (outputImage, palette, paint, fuse);
    }
    return true;
}

bool ColorRegionGraph::collectRegions (SxImageRgbaBytes& labelImage)
{
    // Two scans: the first rewrites the labels and counts each region's pixels, the
    // second fills pixel lists reserved to their final size (no growth copies). Label
    // images are flat, so a pixel mostly continues the run to its left or the region
    // above it; the table is searched only when neither matches.
    constexpr juce::uint32 rgbMask = 0xffffff00u;
    const int w = labelImage.width;
    std::vector<juce::uint32> coloursAbove ((size_t) w), coloursHere ((size_t) w);
    // Inserting into a std::map does not move its elements, so these pointers stay valid while new
    // regions are added.
    std::vector<ColorRegion*> regionsAbove ((size_t) w, nullptr), regionsHere ((size_t) w, nullptr);
    std::map<int, size_t> counts;

    for (int pass = 0; pass < 2; ++pass)
    {
        for (int y = 0; y < labelImage.height; ++y)
        {
            juce::uint32* row = labelImage.getLineWords (y);
            ColorRegion* last = nullptr;
            juce::uint32 lastColour = 0;
            size_t run = 0;
            for (int x = 0; x < w; ++x)
            {
                // Masking off alpha puts pixels that differ only in alpha into one region. The
                // value is taken before the pixel is rewritten, so the first scan compares
                // original colours with original colours.
                const juce::uint32 colour = row[x] & rgbMask;
                if (last == nullptr || colour != lastColour)
                {
                    // A run is credited when it ends, here or at the end of the row. A row of
                    // three red and two blue pixels adds 3 to red at the fourth pixel and 2 to
                    // blue after the last.
                    if (pass == 0 && last != nullptr)
                        counts[last->key] += run;
                    run = 0;
                    // Row 0 must not look up: the zero-filled buffer would match a black pixel and
                    // hand back a null region, and in the second scan the buffer still holds the
                    // last row of the first.
                    if (y > 0 && colour == coloursAbove[(size_t) x])
                        last = regionsAbove[(size_t) x];
                    else
                    {
                        // In the second scan the pixel already spells its key; adding 1 again
                        // would open a new region.
                        const int key = pass == 0 ? colorRegionKey (row[x]) : rgbOf (row[x]);
                        last = &regions.try_emplace (key, key).first->second;
                    }
                    lastColour = colour;
                }
                coloursHere[(size_t) x] = colour;
                regionsHere[(size_t) x] = last;
                if (pass == 0)
                {
                    row[x] = withKey (row[x], last->key);
                    ++run;
                }
                else
                {
                    last->addPixel (x, y);
                }
            }
            if (pass == 0 && last != nullptr)
                counts[last->key] += run;
            std::swap (coloursAbove, coloursHere);
            std::swap (regionsAbove, regionsHere);
        }
        if (pass == 0)
            for (auto& [key, region] : regions)
                region.pixels.reserve (region.pixels.size() + counts[key]);
    }
    keys.clear();
    for (const auto& entry : regions)
        keys.push_back (entry.first);
    // Needs both the rewritten labels and the filled key list, so it comes last.
    collectNeighbors (labelImage);
    return true;
}

void ColorRegionGraph::collectNeighbors (const SxImageRgbaBytes& labelImage)
{
    // Offsets in this order: up-left, up, up-right, left, right, down-left, down, down-right.
    static constexpr int offsets[8][2] = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 }, { 1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } };
    constexpr juce::uint32 rgbMask = 0xffffff00u;
    std::map<int, std::vector<int>> found;
    std::vector<int>* list = nullptr;
    int listColour = -1;
    const int w = labelImage.width, h = labelImage.height;
    for (int y = 0; y < h; ++y)
    {
        const juce::uint32* row = labelImage.getLineWords (y);
        // Null stands for a line above the top or below the bottom; the vertical offset plus 1
        // picks the line.
        const juce::uint32* rows[3] = { y > 0 ? labelImage.getLineWords (y - 1) : nullptr, row,
                                        y < h - 1 ? labelImage.getLineWords (y + 1) : nullptr };
        for (int x = 0; x < w; ++x)
        {
            const juce::uint32 word = row[x] & rgbMask;
            const int c = rgbOf (row[x]);
            // The list is looked up again only when the label changes, and stays in place while
            // other labels are added to the map.
            if (list == nullptr || c != listColour)
            {
                list = &found[c];
                listColour = c;
            }
            for (const auto& o : offsets)
            {
                const juce::uint32* r = rows[o[1] + 1];
                const int nx = x + o[0];
                if (r == nullptr || nx < 0 || nx >= w || (r[nx] & rgbMask) == word)
                    continue;
                // Each touching pair is met from both sides, so when m enters this list, this
                // label also enters m's. mergeRegions relies on that symmetry.
                const int m = rgbOf (r[nx]);
                if (! contains (*list, m))
                    list->push_back (m);
            }
        }
    }
    // Indexing creates an empty list for a region that touches no other, so each key gets an
    // entry.
    for (int key : keys)
        setNeighbors (key, found[key]);
}

void ColorRegionGraph::computeMeanColors (const SxImageRgbaBytes& colorSourceImage)
{
    for (int key : keys)
    {
        auto* region = findRegion (key);
        if (region == nullptr || region->pixels.empty())
            continue;
        float r = 0.0f, g = 0.0f, b = 0.0f, count = 0.0f;
        for (const auto& p : region->pixels)
        {
            const auto pixel = colorSourceImage.getPixel (p.x, p.y);
            r += (float) sxRed (pixel);
            g += (float) sxGreen (pixel);
            b += (float) sxBlue (pixel);
            count += 1.0f;
        }
        region->meanRed = r / count;
        region->meanGreen = g / count;
        region->meanBlue = b / count;
    }
}

void ColorRegionGraph::snapToPalette (const std::vector<juce::uint32>& palette)
{
    for (int key : keys)
    {
        auto* region = findRegion (key);
        if (region == nullptr)
            continue;
        float best = farthest;
        juce::uint32 chosen = 0;
        for (auto p : palette)
        {
            const float dr = (float) sxRed (p) - region->meanRed;
            const float dg = (float) sxGreen (p) - region->meanGreen;
            const float db = (float) sxBlue (p) - region->meanBlue;
            const float d = std::sqrt ((dr * dr + dg * dg) + db * db);
            // Strictly less, so the earlier entry wins a tie: a mean red of 100 lies 10 from both
            // 90 and 110, and whichever comes first in the palette is taken.
            if (d < best)
            {
                best = d;
                chosen = p;
            }
        }
        // Means are now whole numbers from 0 to 255, which lets fuseAndPaint compare them with ==
        // and convert them to bytes without loss.
        region->meanRed = (float) sxRed (chosen);
        region->meanGreen = (float) sxGreen (chosen);
        region->meanBlue = (float) sxBlue (chosen);
    }
}

void ColorRegionGraph::fuseAndPaint (SxImageRgbaBytes& outputImage, const std::vector<juce::uint32>& palette, bool paint, bool fuse)
{
    if (fuse)
    {
        std::map<int, ColorRegion> fused;
        std::vector<int> fusedKeys;
        std::set<int> done;
        for (auto p : palette)
        {
            const int rgb = rgbOf (p);
            // A second pass for the same colour would find the existing target and overwrite its
            // pixels with a list already moved away. Alpha is ignored in this test.
            if (! done.insert (rgb).second)
                continue;
            ColorRegion* target = nullptr;
            // The walk goes by ascending key, so the smallest key of a colour names the fused
            // region; the key list itself follows palette order.
            for (auto& [key, region] : regions)
            {
                if (region.meanRed != (float) sxRed (p) || region.meanGreen != (float) sxGreen (p) || region.meanBlue != (float) sxBlue (p))
                    continue;
                if (target == nullptr)
                {
                    target = &fused.try_emplace (key, key).first->second;
                    target->meanRed = region.meanRed;
                    target->meanGreen = region.meanGreen;
                    target->meanBlue = region.meanBlue;
                    target->pixels = std::move (region.pixels);
                    fusedKeys.push_back (key);
                }
                else
                {
                    target->pixels.insert (target->pixels.end(), region.pixels.begin(), region.pixels.end());
                }
            }
        }
        // A region whose mean equals no palette colour is dropped here; after snapToPalette with
        // the same palette there is none.
        regions = std::move (fused);
        keys = std::move (fusedKeys);
    }
    if (paint)
        for (int key : keys)
        {
            const auto* region = findRegion (key);
            if (region == nullptr)
                continue;
            // The conversion truncates, so a mean that was not snapped, such as 99.8, would paint
            // as 99.
            const auto colour = makeSxColour (255, (juce::uint8) region->meanRed, (juce::uint8) region->meanGreen, (juce::uint8) region->meanBlue);
            for (const auto& p : region->pixels)
                if (outputImage.isInside (p.x, p.y))
                    outputImage.setPixel (colour, p.x, p.y);
        }
}

//==============================================================================
ColorRegion* ColorRegionGraph::findRegion (int key) noexcept
{
    auto it = regions.find (key);
    return it == regions.end() ? nullptr : &it->second;
}

const ColorRegion* ColorRegionGraph::findRegion (int key) const noexcept
{
    auto it = regions.find (key);
    return it == regions.end() ? nullptr : &it->second;
}

std::vector<int> ColorRegionGraph::getNeighbors (int key) const
{
    auto it = neighbors.find (key);
    return it == neighbors.end() ? std::vector<int>() : it->second;
}

std::vector<int>* ColorRegionGraph::findNeighbors (int key) noexcept
{
    auto it = neighbors.find (key);
    return it == neighbors.end() ? nullptr : &it->second;
}

void ColorRegionGraph::setNeighbors (int key, std::vector<int> list)
{
    // The fixed order makes mergeUniformNeighbors visit neighbours by key, whatever order they
    // were found in.
    std::sort (list.begin(), list.end());
    neighbors[key] = std::move (list);
}

void ColorRegionGraph::eraseNeighbors (int key)
{
    neighbors.erase (key);
}

//==============================================================================
void ColorRegionGraph::mergeRegions (std::pair<int, int> keyPair)
{
    auto* survivor = findRegion (keyPair.first);
    auto* absorbed = findRegion (keyPair.second);
    if (survivor == nullptr || absorbed == nullptr || survivor == absorbed)
        return;
    if (survivor->pixels.size() < absorbed->pixels.size())
        std::swap (survivor, absorbed);
    // Copied because erasing the absorbed region at the end destroys the object that holds its
    // key. The survivor keeps its own mean colour, which is not recomputed.
    const int s = survivor->key, a = absorbed->key;

    survivor->pixels.insert (survivor->pixels.end(), absorbed->pixels.begin(), absorbed->pixels.end());
    absorbed->pixels.clear();
    if (auto it = std::find (keys.begin(), keys.end(), a); it != keys.end())
        keys.erase (it);

    auto survivorList = getNeighbors (s);
    removeAll (survivorList, a);
    setNeighbors (s, survivorList);

    // Hands the absorbed region's neighbours to the survivor. If 5 with neighbours 3 and 8 goes
    // into 3, then 3 is skipped, 8 swaps 5 for 3, and 3 gains 8. The loop runs over a copy, so the
    // table may change inside it.
    for (int d : getNeighbors (a))
    {
        if (d == s)
            continue;
        auto list = getNeighbors (d);
        removeAll (list, a);
        if (! contains (list, s))
        {
            list.push_back (s);
            auto current = getNeighbors (s);
            if (! contains (current, d))
            {
                current.push_back (d);
                setNeighbors (s, std::move (current));
            }
        }
        setNeighbors (d, std::move (list));
    }
    eraseNeighbors (a);
    regions.erase (a);
}

void ColorRegionGraph::mergeUniformNeighbors (const SxImageRgbaBytes& image)
{
    // Gathered beforehand because mergeRegions erases from keys, which would upset a loop running
    // over it.
    std::vector<int> uniform;
    for (int key : keys)
        if (isRegionUniform (image, key))
            uniform.push_back (key);

    for (int a : uniform)
    {
        if (findRegion (a) == nullptr)
            continue;
        // A copy again, so neighbours gained through a merge are not visited in this walk.
        const auto around = getNeighbors (a);
        for (int c : around)
        {
            const auto* region = findRegion (a);
            if (region == nullptr)
                break;
            // Region a is flat, so a match means both have one colour and the result stays flat.
            // The ordered pair lets the smaller key survive when sizes are equal.
            if (regionHasColorOf (image, *region, c))
                mergeRegions (makeOrderedPair (a, c));
            // The larger region survives, so a itself may be the one that has gone.
            if (findRegion (a) == nullptr)
                break;
        }
    }
}

bool ColorRegionGraph::isRegionUniform (const SxImageRgbaBytes& image, int key) const noexcept
{
    const auto* region = findRegion (key);
    if (region == nullptr || region->pixels.empty())
        return false;
    const auto first = region->pixels.front();
    return allPixelsHaveColor (image, rgbOf (image.getPixel (first.x, first.y)), region->pixels);
}

bool ColorRegionGraph::regionHasColorOf (const SxImageRgbaBytes& image, const ColorRegion& region, int key) const noexcept
{
    const auto* other = findRegion (key);
    if (other == nullptr || region.pixels.empty())
        return false;
    // Only the first pixel of region is read, so the answer speaks for the whole region only if it
    // is uniform.
    const auto first = region.pixels.front();
    return allPixelsHaveColor (image, rgbOf (image.getPixel (first.x, first.y)), other->pixels);
}

void ColorRegionGraph::sortKeysBySize()
{
    // Keys naming no region (none after the graph's own operations) keep their order at the end.
    auto named = std::stable_partition (keys.begin(), keys.end(), [this] (int k) { return findRegion (k) != nullptr; });
    // The comparison dereferences both lookups, so the sort must stop at the partition point.
    std::sort (keys.begin(), named, [this] (int a, int b) { return regionSizeOrder (*findRegion (a), *findRegion (b)); });
}

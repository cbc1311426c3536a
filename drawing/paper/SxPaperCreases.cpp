/*
 * Adds the relief of creases to a float height map, and optionally to a second map of the same
 * size. renderCreasesInRect and renderPaperCreases both lead to renderCreasesInBox, which prepares
 * a copy of each crease and segment and picks lineRelief or edgeRelief by type; renderCreaseRelief
 * goes straight to lineRelief with a crease its caller has prepared. Heights are changed in place
 * but never steer the calculation, so creases may overlap and the rows can be split among threads.
 */
#include "drawing/paper/SxPaperCreases.h"

#include "core/SxNumeric.h"
#include "core/PlatformQueries.h"
#include "drawing/shading/SxRowBands.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr float referenceSide = 1024.0f;   // effect sizes are given for a 1024-pixel image
constexpr float reliefUnit = 7.0f;         // amplitudes are d' (or mDepth) times 7
constexpr float coreRadius = 3.0f;         // the core where bumps show is 3 * s pixels wide
constexpr float bumpScale = 0.15f;         // noise scales of the bumps, the unevenness
constexpr float unevenScale = 0.0085f;     //   of line reliefs and that of the step edges
constexpr float edgeNoiseScale = 0.0075f;
constexpr float maskFalloffPower = 7.0f;
constexpr float stepOvershoot = 1.45f;     // uneven step edges and grooves rise past F by this factor
constexpr float secondMapShare = 0.25f;    // the second map loses a quarter of edges and grooves

/** The columns and rows a crease can touch, clipped to the limits (inclusive). */
struct Box
{
    int left, top, right, bottom;
    bool isEmpty() const noexcept { return left > right || top > bottom; }
};

// Widens the segment's bounding box by h and clips it. A segment from (100, 200) to (300, 260)
// with h = 40 gives columns 60 to 340 and rows 160 to 300. A box that misses the limits comes out
// with its sides crossed, which isEmpty reports.
Box creaseBox (const SxSegment& seg, float h, int left, int top, int right, int bottom)
{
    return { std::max (sxTruncate (std::min (seg.mPt1.x, seg.mPt2.x) - (double) h), left),
             std::max (sxTruncate (std::min (seg.mPt1.y, seg.mPt2.y) - (double) h), top),
             std::min (sxTruncate (std::max (seg.mPt1.x, seg.mPt2.x) + (double) h), right),
             std::min (sxTruncate (std::max (seg.mPt1.y, seg.mPt2.y) + (double) h), bottom) };
}

// The mask may differ in size from the map: with a mask 512 wide and a map 1024 wide, column 300
// reads mask column 150. The result runs from 0 to 255.
float maskAt (const SxImageAlphaByte& mask, int x, int y, int w, int h)
{
    juce::uint8 value = 0;
    return (float) mask.sample (value, (float) x * (float) mask.width / (float) w, (float) y * (float) mask.height / (float) h, 1);
}

float cube (float v) noexcept { return v * v * v; }

/** The line relief of amplitude a and half-width h over the box. */
void lineRelief (const SxSegment& seg, const SxCreaseData& crease, SxHeightMap& map, SxHeightMap* second,
                 const SxImageAlphaByte* mask, float amplitude, float h, Box box)
{
    if (! (h >= 1.0f) || box.isEmpty())
        return;
    const float s = (float) std::max (map.width, map.height) / referenceSide;
    // The relief ends 0.75 * h from the segment, inside the box: h = 100 reaches 75 pixels.
    const double r2 = (double) (0.75f * h) * (double) (0.75f * h);
    // A limit on k, which is the distance divided by 0.75 * h. With s = 1 and h = 100 it is 0.03,
    // a value k reaches 2.25 pixels from the segment.
    const float core = coreRadius * s / h;
    const double x1 = seg.mPt1.x, y1 = seg.mPt1.y, x2 = seg.mPt2.x, y2 = seg.mPt2.y;
    const bool useMask = crease.mUneven != 0.0f && mask != nullptr && mask->hasPixels();

    for (int y = box.top; y <= box.bottom; ++y)
    {
        float* row = map.getLine (y);
        float* secondRow = second != nullptr ? second->getLine (y) : nullptr;
        for (int x = box.left; x <= box.right; ++x)
        {
            // Before the start and past the end the distance is taken to the end point, which
            // rounds off both ends of the relief.
            const double t = seg.dirY * (y - y1) + seg.dirX * (x - x1);
            double q;
            if (t < 0.0)
                q = (x - x1) * (x - x1) + (y - y1) * (y - y1);
            else if (t > seg.length)
                q = (x - x2) * (x - x2) + (y - y2) * (y - y2);
            else
            {
                const double across = seg.dirX * (y - y1) - seg.dirY * (x - x1);
                q = across * across;
            }
            if (q >= r2)
                continue;
            const float n = (float) (q / r2);
            // A q just below r2 can still round to 1 when narrowed to float.
            if (n >= 1.0f)
                continue;
            float k = std::sqrt (n);

            // The bumps are strongest on the line, fade to 0 at e = 1 and go to the first map
            // only.
            if (k < core)
            {
                const float e = k / core;
                if (crease.mBumps != 0.0f)
                {
                    const float v = crease.noise.getValue ((float) x * bumpScale / s, (float) y * bumpScale / s);
                    row[x] -= (v - 0.5f) * (1.0f - e) * (1.0f - e) * crease.sideSign * crease.mBumps * amplitude / reliefUnit;
                }
                // Flattens the crest: on the line k becomes half of core instead of 0, and at e =
                // 1 it meets the old value with the same slope, so there is no kink. With core =
                // 0.03 the line itself gets k = 0.015.
                k = (0.5f * e * e + 0.5f) * core;
            }
            if (useMask && k < 1.0f)
            {
                const float m = maskAt (*mask, x, y, map.width, map.height);
                // The mask lowers k and so raises the height, mostly close to the line. With
                // mUneven = 0.25 and m = 255, k = 0.1 gives 0.9^7 * 0.25 = 0.12 and falls to
                // 0.088, while k = 0.5 hardly moves.
                k *= 1.0f - juce::jlimit (0.0f, 1.0f, std::pow (1.0f - k, maskFalloffPower) * m / 255.0f * crease.mUneven);
            }
            float p = 1.0f - k;
            if (crease.mUneven != 0.0f)
            {
                const float v = crease.noise.getValue ((float) x * unevenScale / s, (float) y * unevenScale / s);
                p *= 1.0f - crease.mUneven * 0.25f * ((v - 0.5f) * 0.5f);
            }
            const float delta = crease.sideSign * amplitude * cube (p);
            row[x] += delta;
            if (secondRow != nullptr)
                secondRow[x] += delta;
        }
    }
}

/** The step edge (type 2) and the groove (type 9), h whole pixels wide. */
void edgeRelief (const SxSegment& seg, const SxCreaseData& crease, SxHeightMap& map, SxHeightMap* second, float h, Box box)
{
    if (box.isEmpty())
        return;
    const float s = (float) std::max (map.width, map.height) / referenceSide;
    const double x1 = seg.mPt1.x, y1 = seg.mPt1.y;
    const float stepHeight = (0.5f * crease.mDepth + 0.5f) * reliefUnit;
    const bool step = crease.mCreaseType == 2;

    for (int y = box.top; y <= box.bottom; ++y)
    {
        float* row = map.getLine (y);
        float* secondRow = second != nullptr ? second->getLine (y) : nullptr;
        for (int x = box.left; x <= box.right; ++x)
        {
            // The distance is signed and taken from the endless line through the segment. Nothing
            // tests the ends, so the box alone limits the relief lengthwise.
            const float a = (float) (seg.dirX * (y - y1) - seg.dirY * (x - x1));
            const float c = juce::jlimit (0.0f, 1.0f, std::abs (a / h));
            float delta;
            if (step)
            {
                // A step edge changes only the side a < 0, rising from 0 at the line to its full
                // height h pixels away.
                if (! (a < 0.0f))
                    continue;
                float d = std::min (cube (c), 1.0f);
                if (crease.mUneven != 0.0f)
                {
                    const float t = (float) (seg.dirY * (y - y1) + seg.dirX * (x - x1));
                    const float v = crease.noise.getValue (t * edgeNoiseScale / s, a * edgeNoiseScale / s);
                    // Noise lowers the edge near the line and has no say at c = 1, where the
                    // factor is 1.45. With mUneven = 0.25, c = 0.5 and v = 0.5 the factor is
                    // 1.406, so d goes from 0.125 to 0.176.
                    d *= stepOvershoot - std::max (1.0f - c, 0.0f) * crease.mUneven * 0.4f * (1.75f * v);
                }
                delta = d * stepHeight * crease.sideSign;
            }
            else
            {
                // A groove changes both sides alike and ignores mUneven; with mDepth = 0.5 it
                // reaches 1.45 * 7 * 0.5 = 5.075.
                delta = cube (c) * stepOvershoot * reliefUnit * crease.mDepth * crease.sideSign;
            }
            row[x] += delta;
            if (secondRow != nullptr)
                secondRow[x] -= secondMapShare * delta;
        }
    }
}
} // namespace

void renderCreaseRelief (const SxSegment& segment, SxHeightMap& heightMap, const SxCreaseData& crease,
                         const SxImageAlphaByte* mask)
{
    if (! heightMap.hasValues())
        return;
    SxSegment seg (segment);
    seg.updateDerived();
    const float h = (float) sxTruncate ((double) std::max (heightMap.width, heightMap.height) * crease.mWidth);
    lineRelief (seg, crease, heightMap, nullptr, mask, crease.mDepth, h,
                creaseBox (seg, h, 0, 0, heightMap.width - 1, heightMap.height - 1));
}

namespace
{
/** The worker: every pair inside the inclusive box (already inside the map). */
void renderCreasesInBox (SxHeightMap& heightMap, SxHeightMap* secondMap, const std::vector<SxSegment>& segments,
                         const std::vector<SxCreaseData>& creases, const SxImageAlphaByte* mask,
                         int left, int top, int right, int bottom)
{
    const int w = heightMap.width, hgt = heightMap.height;
    // A second map of another size cannot share row and column indices, so it is dropped and the
    // first map is still rendered.
    if (secondMap != nullptr && (secondMap->width != w || secondMap->height != hgt || ! secondMap->hasValues()))
        secondMap = nullptr;
    if (heightMap.hasValues() && left <= right && top <= bottom)
    {

        const size_t pairs = std::min (segments.size(), creases.size());
        for (size_t i = 0; i < pairs; ++i)
        {
            SxSegment seg (segments[i]);
            seg.updateDerived();
            SxCreaseData crease (creases[i]);
            // The seed depends on the crease alone, not on the box, so neighbouring bands get the
            // same noise and join without a seam.
            crease.prepare (seg, crease.mSeed);
            const float longer = (float) std::max (w, hgt);

            switch (crease.mCreaseType)
            {
                case 0:
                case 1:
                {
                    float depth, width;
                    // With mDepth = 0.5 and mWidth = 0.25, type 0 gives depth 0.0625 and width
                    // 0.15625, so h = 80 on a 1024-pixel map; type 1 gives 0.359 and 0.25, so h =
                    // 128.
                    if (crease.mCreaseType == 0)
                    {
                        depth = 0.1f * crease.mDepth + 0.0125f;
                        width = 0.2f * crease.mWidth + 0.1f + 0.1f * depth;
                    }
                    else
                    {
                        depth = (0.85f * crease.mDepth + 0.15f) * (crease.mWidth + 1.0f) * 0.5f;
                        width = 0.5f * crease.mWidth + 0.125f;
                    }
                    const float h = (float) sxTruncate ((double) (longer * 0.5f * width));
                    // The limits w - 2 and hgt - 2 come from the map and not from the band, so
                    // line reliefs leave out only the map's last row and column and no gap opens
                    // between bands.
                    lineRelief (seg, crease, heightMap, secondMap, mask, reliefUnit * depth, h,
                                creaseBox (seg, h, left, top, std::min (right, w - 2), std::min (bottom, hgt - 2)));
                    break;
                }
                case 2:
                case 9:
                {
                    // A width below one pixel has no ramp to draw (and would divide by 0).
                    const float h = (float) sxTruncate (crease.mWidth);
                    // mWidth counts pixels here, so the class default of 0.25 truncates to 0 and
                    // draws nothing.
                    if (h >= 1.0f)
                        edgeRelief (seg, crease, heightMap, secondMap, h,
                                    creaseBox (seg, h, left, top, std::min (right, w - 1), std::min (bottom, hgt - 1)));
                    break;
                }
                default:
                    break;
            }
        }
    }
}
} // namespace

void renderCreasesInRect (SxHeightMap& heightMap, SxHeightMap* secondMap, std::vector<SxSegment>& segments,
                          std::vector<SxCreaseData>& creases, const SxImageAlphaByte* mask, const SxRectF* region)
{
    SxRectF bounds = SxRectF::wholeImage (heightMap.width, heightMap.height);
    // An empty region counts as no region and renders the whole map. Any other is clipped, because
    // renderCreasesInBox relies on left and top being inside the map.
    if (region != nullptr && ! region->isEmpty())
    {
        bounds = *region;
        bounds.clipTo (SxRectF::wholeImage (heightMap.width, heightMap.height));
    }
    renderCreasesInBox (heightMap, secondMap, segments, creases, mask, sxTruncate (bounds.left), sxTruncate (bounds.top),
                        sxTruncate (bounds.right), sxTruncate (bounds.bottom));
    segments.clear();
    creases.clear();
}

// The lists are copied, but the maps and the mask are held by reference or pointer and must
// outlive the thread.
PaperCreaseThread::PaperCreaseThread (SxHeightMap& map, SxHeightMap* second, const std::vector<SxSegment>& segs,
                                      const std::vector<SxCreaseData>& list, const SxImageAlphaByte* m, int first, int last)
    : SxBandWorker ("PaperCreaseThread"), heightMap (map), secondMap (second), segments (segs), creases (list), mask (m),
      firstRow (first), lastRow (last)
{
}

PaperCreaseThread::~PaperCreaseThread()
{
    // Waits without a time limit. This has to happen in this destructor, since the lists that
    // runBand reads are destroyed right after its body.
    stopThread (-1);
}

void PaperCreaseThread::runBand()
{
    const auto segs = segments;
    const auto list = creases;
    renderCreasesInBox (heightMap, secondMap, segs, list, mask, 0, firstRow, heightMap.width - 1, lastRow);
}

void renderPaperCreases (SxHeightMap& heightMap, SxHeightMap* secondMap, std::vector<SxSegment>& segments,
                         std::vector<SxCreaseData>& creases, const SxImageAlphaByte* mask)
{
    const int w = heightMap.width;
    runRowBands (splitRowsForProcessors (heightMap.height, getNumCpusCached()),
                 [&] (const SxRowBand& band) {
                     return std::make_unique<PaperCreaseThread> (heightMap, secondMap, segments, creases, mask, band.top, band.bottom);
                 },
                 [&] (const SxRowBand& band) {
                     const auto segs = segments;
                     const auto list = creases;
                     renderCreasesInBox (heightMap, secondMap, segs, list, mask, 0, band.top, w - 1, band.bottom);
                 });
    segments.clear();
    creases.clear();
}

/*
 * Casts shadows by sending a ray from each relief pixel, climbing a fixed height per step, and
 * marking the pixel when the ray meets the relief or the paper well away from its starting
 * heights. The size checks come first, then the height range and the lights, since marking relies
 * on them. Marking fills one mask per light, and only when the requested rows are done does
 * composite scale the masks and blend them into the image. Bands share the light list but write
 * separate rows, so marking takes no lock.
 */
#include "drawing/shading/SxShadowPaper.h"

#include "core/PlatformQueries.h"
#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "drawing/shading/SxRowBands.h"
#include "drawing/shading/SxShadowGeometry.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float referenceSide = 1024.0f;
constexpr float shadowReach = 0.021568628f; // the shadow distance per unit of height range, times strength and scale
// Scaled by heightByte this lies millions below normal heights, so the first pass of the ray loop
// finds no touch.
constexpr float noTerrain = -65535.0f;       // the terrain sample before the ray has moved
constexpr int resampleBox = 3;

int heightByte (float h) noexcept { return sxTruncate ((double) h * 255.0); }

/** The lights' ray steps and tolerances (a light whose shadow has no direction is left out). */
std::vector<SxShadowPaperLight> prepareLights (const SxShading& shading, const SxHeightMap& relief, float strength,
                                               float lowest, float highest)
{
    // The shadow distance grows with the map's longer side, so a 2048 pixel map gets twice the
    // distance of a 1024 one and the shadows keep their proportion.
    const float g = (float) std::max (relief.width, relief.height) / referenceSide;
    const float range = std::abs (highest - lowest);
    const float distance = range * shadowReach * strength * g;
    std::vector<SxShadowPaperLight> lights;
    for (int i = 0; i < (int) shading.lights.size(); ++i)
    {
        SxPoint v { 0.0f, 0.0f };
        // A flat relief has range 0, hence distance 0 and a zero vector, so the test below drops
        // its lights and no ray is left without a climb.
        offsetByLightShadow (shading, v, distance, i);
        const float length = std::sqrt (v.x * v.x + v.y * v.y);
        // No direction, no shadow (and no unit step to scale it to).
        if (! (length > 0.0f) || ! std::isfinite (length))
            continue;
        SxShadowPaperLight light;
        light.heightStep = range / 255.0f;
        // Steps shorter than a pixel would sample the same pixel repeatedly, so they are stretched
        // to one pixel and the climb is raised by the same factor, which keeps the ray's slope. A
        // vector of length 0.5 becomes length 1 with twice the height step. Longer vectors are
        // kept as they are and may pass over pixels.
        if (length < 1.0f)
        {
            v = v / length;
            light.heightStep = range / 255.0f / length;
        }
        light.stepX = v.x;
        light.stepY = v.y;
        // Both tolerances are in byte heights: a height step of 0.01 gives touch trunc (5.1) = 5
        // and clearance trunc (15.3) = 15.
        light.touch = sxTruncate (2.0 * light.heightStep * 255.0);
        light.clearance = sxTruncate (2.0 * light.heightStep * 3.0 * 255.0);
        light.colour = lightShadowColour (*shading.lights[(size_t) i]);
        light.marks = makeSxRef<SxImageAlphaByte> (relief.width, relief.height);
        // One mask without pixels drops all the lights, so the callers return with the image
        // untouched instead of drawing some shadows and not others.
        if (! light.marks->hasPixels())
            return {};
        lights.push_back (std::move (light));
    }
    return lights;
}

void markRows (const SxHeightMap& relief, const SxHeightMap& paper, std::vector<SxShadowPaperLight>& lights,
               float lowest, float highest, int left, int firstRow, int right, int lastRow)
{
    const int w = relief.width, h = relief.height;
    const int low = heightByte (lowest);
    for (auto& light : lights)
        for (int y = firstRow; y <= lastRow; ++y)
        {
            auto* out = light.marks->getLine (y);
            for (int x = left; x <= right; ++x)
            {
                const float h0 = relief.getLine (y)[x], p0 = paper.getLine (y)[x];
                // The ray must leave both starting heights behind before a touch counts, or each
                // pixel would be shadowed by its own surface. From a start of 51 with clearance
                // 15, a rising ray counts from 67 on.
                const int start = heightByte (h0), paperStart = heightByte (p0);
                float ray = h0, t1 = noTerrain, t2 = noTerrain, px = (float) x, py = (float) y;
                int m, m1, m2;
                bool touches;
                for (;;)
                {
                    m = heightByte (ray);
                    m1 = heightByte (t1);
                    m2 = heightByte (t2);
                    touches = std::abs (m - m1) <= light.touch || std::abs (m - m2) <= light.touch;
                    if (touches && std::abs (m - start) > light.clearance && std::abs (m - paperStart) > light.clearance)
                        break;
                    // The ray ends above the highest relief point or outside the map. The climb
                    // per step is positive, so a ray that hits nothing still comes to an end.
                    if (! (ray < highest) || px < 0.0f || py < 0.0f || px >= (float) w || py >= (float) h)
                        break;
                    px += light.stepX;
                    py += light.stepY;
                    ray += light.heightStep;
                    // A step that leaves the map keeps the previous samples, and the next pass
                    // compares them once more before the bounds test ends the loop.
                    if (px >= 0.0f && py >= 0.0f && px < (float) w && py < (float) h)
                    {
                        t1 = relief.getLine ((int) py)[(int) px];
                        t2 = paper.getLine ((int) py)[(int) px];
                    }
                }
                // The loop can also end with a touch that lacks clearance, so the clearances are
                // tested again. A hit close to the relief's lowest height is not counted as a
                // shadow.
                if (touches && std::abs (m - low) > light.touch && std::abs (m - start) > light.clearance
                    && std::abs (m - paperStart) > light.clearance)
                    out[x] = 255;
            }
        }
}

/** Lays each light's shadow over the image rows first..last, through the mask. */
void composite (SxImageRgbaBytes& image, const SxImageAlphaByte* mask, std::vector<SxShadowPaperLight>& lights,
                int firstRow, int lastRow)
{
    for (auto& light : lights)
    {
        auto& marks = *light.marks;
        if (marks.width != image.width || marks.height != image.height)
        {
            // The mask is replaced by its image-sized version, so from here on rows are image
            // rows. This must wait until marking has ended, because markRows writes by relief row;
            // a light whose mask does not reach the image's size is skipped.
            resize (marks, image.width, image.height, resampleBox);
            if (marks.width != image.width || marks.height != image.height)
                continue;
        }
        for (int y = firstRow; y <= lastRow; ++y)
        {
            const auto* shade = marks.getLine (y);
            const auto* cover = mask != nullptr ? mask->getLine (y) : nullptr;
            auto* row = image.getLine (y);
            for (int x = 0; x < image.width; ++x)
            {
                const int c = cover != nullptr ? cover[x] : 255;
                // The mask scales the mark: a marked pixel under a mask value of 128 gets factor
                // 128, about half opacity.
                const int factor = sxDivide255Rounded (shade[x] * c);
                if (factor != 0)
                    blendPixelWithOpacity (row + 4 * x, light.colour, (float) factor / 255.0f);
            }
        }
    }
}

// The paper is read at relief coordinates, so it may be larger but not smaller; the mask is read
// at image coordinates and must match the image exactly.
bool usable (const SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const SxHeightMap& relief, const SxHeightMap& paper)
{
    return image.hasPixels() && relief.hasValues() && paper.hasValues() && relief.width > 0 && relief.height > 0
           && paper.width >= relief.width && paper.height >= relief.height
           && (mask == nullptr || (mask->hasPixels() && mask->width == image.width && mask->height == image.height));
}
} // namespace

// The thread keeps references to the maps and the light list, so the caller must keep them alive
// until it has finished.
ShadowPaperThread::ShadowPaperThread (const SxHeightMap& r, const SxHeightMap& p, std::vector<SxShadowPaperLight>& l,
                                      float lo, float hi, int first, int last)
    : SxBandWorker ("ShadowPaperThread"), reliefMap (r), paperMap (p), lights (l), lowest (lo), highest (hi),
      firstRow (first), lastRow (last)
{
}

ShadowPaperThread::~ShadowPaperThread()
{
    // Waits without a time limit, so the thread cannot still be using this object's members when
    // they are destroyed.
    stopThread (-1);
}

void ShadowPaperThread::runBand()
{
    markRows (reliefMap, paperMap, lights, lowest, highest, 0, firstRow, reliefMap.width - 1, lastRow);
}

void renderShadowPaper (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                        const SxHeightMap& reliefMap, const SxHeightMap& paperMap, float strength)
{
    if (! usable (image, mask, reliefMap, paperMap))
        return;
    // Plain names, not a structured binding: the lambdas below capture them.
    const auto range = reliefMap.getHeightRange();
    const float lowest = range.first, highest = range.second;
    auto lights = prepareLights (shading, reliefMap, strength, lowest, highest);
    if (lights.empty())
        return;
    // This returns only after the worker's band has ended, so composite below sees complete masks.
    runRowBands (splitRowsInTwo (reliefMap.height, getNumCpusCached()),
                 [&] (const SxRowBand& band) {
                     return std::make_unique<ShadowPaperThread> (reliefMap, paperMap, lights, lowest, highest, band.top, band.bottom);
                 },
                 [&] (const SxRowBand& band) {
                     markRows (reliefMap, paperMap, lights, lowest, highest, 0, band.top, reliefMap.width - 1, band.bottom);
                 });
    composite (image, mask, lights, 0, image.height - 1);
}

void renderShadowPaperBand (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                            const SxHeightMap& reliefMap, const SxHeightMap& paperMap, float strength, const SxRectF* band)
{
    if (! usable (image, mask, reliefMap, paperMap))
        return;
    SxRectF rows = SxRectF::wholeImage (reliefMap.width, reliefMap.height);
    if (band != nullptr && ! band->isEmpty())
    {
        rows = *band;
        rows.clipTo (SxRectF::wholeImage (reliefMap.width, reliefMap.height));
    }
    const int left = sxTruncate (rows.left), top = sxTruncate (rows.top);
    const int right = sxTruncate (rows.right), bottom = sxTruncate (rows.bottom);
    if (left > right || top > bottom)
        return;

    // The range comes from the whole relief, not the band, so ray steps and tolerances equal those
    // of a full render. The rays may also read rows outside the band.
    const auto [lowest, highest] = reliefMap.getHeightRange();
    auto lights = prepareLights (shading, reliefMap, strength, lowest, highest);
    if (lights.empty())
        return;
    markRows (reliefMap, paperMap, lights, lowest, highest, left, top, right, bottom);

    // Relief row r covers the image rows from trunc (r * n) up to the next row's
    // first (the last relief row reaches the image's last row).
    const double n = (double) image.width / (double) reliefMap.width;
    // With a relief 100 wide and an image 250 wide, n is 2.5: relief rows 10 to 19 cover image
    // rows 25 to 49, and a band starting at 20 goes on at 50 without overlap.
    const int firstImageRow = std::clamp (sxTruncate (top * n), 0, image.height);
    const int lastImageRow = bottom == reliefMap.height - 1 ? image.height - 1
                                                            : std::clamp (sxTruncate ((bottom + 1) * n) - 1, -1, image.height - 1);
    composite (image, mask, lights, firstImageRow, lastImageRow);
}

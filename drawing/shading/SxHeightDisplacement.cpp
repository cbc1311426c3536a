/*
 * Bends an image by inverse mapping: each target pixel works out where its colour comes from, and
 * that point is read bilinearly from a clone taken before the first write. displaceByHeight walks
 * the whole image itself. renderPerspective clones once and gives runRowBands two ways to do a
 * band, a PerspectiveThread or a direct call, and both end in renderPerspectiveBand. Points are
 * moved in the height map's coordinates, so the loops clamp them to the image before sampling.
 */
#include "drawing/shading/SxHeightDisplacement.h"

#include "core/PlatformQueries.h"
#include "core/SxNumeric.h"
#include "drawing/shading/SxRowBands.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>

namespace
{
constexpr float displacementReach = 2.75f;
constexpr float referenceSide = 1024.0f;
constexpr int bilinear = 1;

// The negated test also sends NaN to 0. Values from size up become size - 1, while those between
// size - 1 and size pass: with size 100, 100 gives 99 but 99.5 stays.
float keepInside (float v, int size) noexcept
{
    if (! (v >= 0.0f))
        return 0.0f;
    return v >= (float) size ? (float) (size - 1) : v;
}
} // namespace

void displacePointAboutCentre (float& x, float& y, SxPoint centre, const SxHeightMap& heightMap, float strength) noexcept
{
    const int w = heightMap.width, h = heightMap.height;
    if (! heightMap.hasValues())
        return;
    const float height = heightMap.getLine (std::clamp (sxTruncate (y), 0, h - 1))[std::clamp (sxTruncate (x), 0, w - 1)];
    // The shift grows linearly with the distance from the centre. With w 200, centre.x 100, x 150,
    // height 0.2 and strength 1 it is 50 / 100 x 0.2 x 2.75 = 0.275, so x becomes 149.725.
    const float nx = x - (x - centre.x) / ((float) w * 0.5f) * height * displacementReach * strength;
    const float ny = y - (y - centre.y) / ((float) h * 0.5f) * height * displacementReach * strength;
    x = keepInside (nx, w);
    y = keepInside (ny, h);
}

void displaceByHeight (SxImageRgbaBytes& image, const SxHeightMap& heightMap, const SxMaterial& material)
{
    if (! image.hasPixels() || ! heightMap.hasValues())
        return;
    const float strength = material.imageScale * material.displacement;
    const auto copy = image.clone();
    if (copy == nullptr || ! copy->hasPixels())
        return;
    const float right = (float) (image.width - 1), bottom = (float) (image.height - 1);
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLineWords (y);
        for (int x = 0; x < image.width; ++x)
        {
            float px = (float) x, py = (float) y;
            displacePointByHeight (px, py, heightMap, strength);
            row[x] = samplePixel (*copy, std::clamp (px, 0.0f, right), std::clamp (py, 0.0f, bottom), bilinear);
        }
    }
}

void renderPerspectiveBand (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, const SxHeightMap& heightMap,
                            const SxMaterial& material, SxPoint centre, const SxRectF& band)
{
    // The same object as source and target is refused, since later samples would read pixels
    // already bent.
    if (! target.hasPixels() || ! heightMap.hasValues() || source.width != target.width || source.height != target.height
        || &source == &target)
        return;
    const int w = target.width, h = target.height;
    // A 2048 x 1000 target doubles the displacement and a 512 x 512 one halves it, so the bend
    // keeps its proportion to the picture.
    const float strength = material.displacement * (float) std::max (w, h) / referenceSide;
    const int left = std::max (sxTruncate (band.left), 0), right = std::min (sxTruncate (band.right), w - 1);
    const int top = std::max (sxTruncate (band.top), 0), bottom = std::min (sxTruncate (band.bottom), h - 1);
    for (int y = top; y <= bottom; ++y)
    {
        auto* row = target.getLineWords (y);
        for (int x = left; x <= right; ++x)
        {
            float px = (float) x, py = (float) y;
            displacePointAboutCentre (px, py, centre, heightMap, strength);
            row[x] = samplePixel (source, std::clamp (px, 0.0f, (float) (w - 1)), std::clamp (py, 0.0f, (float) (h - 1)), bilinear);
        }
    }
}

void renderPerspective (SxImageRgbaBytes& image, const SxHeightMap& heightMap, const SxMaterial& material, SxPoint centre)
{
    if (! image.hasPixels() || ! heightMap.hasValues())
        return;
    const auto copy = image.clone();
    if (copy == nullptr || ! copy->hasPixels())
        return;
    const int w = image.width;
    auto toRect = [w] (const SxRowBand& b) { return SxRectF (0.0f, (float) b.top, (float) (w - 1), (float) b.bottom); };
    // The bands hold the local copy by reference, so they must be finished before this function
    // returns.
    runRowBands (splitRowsForProcessors (image.height, getNumCpusCached()),
                 [&] (const SxRowBand& b) { return std::make_unique<PerspectiveThread> (*copy, image, heightMap, material, centre, toRect (b)); },
                 [&] (const SxRowBand& b) { renderPerspectiveBand (*copy, image, heightMap, material, centre, toRect (b)); });
}

PerspectiveThread::PerspectiveThread (const SxImageRgbaBytes& s, SxImageRgbaBytes& t, const SxHeightMap& map,
                                      const SxMaterial& m, SxPoint c, const SxRectF& b)
    : SxBandWorker ("PerspectiveThread"), source (s), target (t), heightMap (map), material (m), centre (c), band (b)
{
}

// A negative timeout makes stopThread wait without limit, so the thread has left runBand before
// the members it reads are destroyed.
PerspectiveThread::~PerspectiveThread() { stopThread (-1); }

void PerspectiveThread::runBand() { renderPerspectiveBand (source, target, heightMap, material, centre, band); }

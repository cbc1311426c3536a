#pragma once

#include "core/SxImageRgbaBytes.h"
#include "imaging/SxGeometry.h"
#include "imaging/SxHeightMap.h"
#include "imaging/SxShading.h"

#include "drawing/shading/SxRowBands.h"

#include <juce_core/juce_core.h>

/* Bending an image by a height map as if its raised parts came toward the
   viewer: every pixel takes its colour from a point pulled toward a centre in
   proportion to the height under it, so high parts swell outward. The
   strength is the material's displacement. Every sample comes from an
   untouched copy, so the rows can be split over threads freely. */

/** Moves (x, y) in place: h = the height at the clamped, truncated point;
    x' = x - (x - centre.x) / (W / 2) x h x 2.75 x strength (y likewise), then
    kept to 0..W - 1 and 0..H - 1 (W, H the map's size). */
void displacePointAboutCentre (float& x, float& y, SxPoint centre, const SxHeightMap& heightMap, float strength) noexcept;

/** Bends the image in place about the height map's centre with the strength
    imageScale x displacement of the material, on the calling thread. */
void displaceByHeight (SxImageRgbaBytes& image, const SxHeightMap& heightMap, const SxMaterial& material);

/** Bends the image in place about the centre point with the strength
    displacement x max (width, height) / 1024; the rows are split over the
    processors. */
void renderPerspective (SxImageRgbaBytes& image, const SxHeightMap& heightMap, const SxMaterial& material, SxPoint centre);

/** Fills the band (inclusive rows and columns) of the target from the source, of the same size. */
void renderPerspectiveBand (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, const SxHeightMap& heightMap,
                            const SxMaterial& material, SxPoint centre, const SxRectF& band);

/** A worker of renderPerspective: fills its band of the target. Holds references only. */
class PerspectiveThread : public SxBandWorker
{
public:
    PerspectiveThread (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, const SxHeightMap& heightMap,
                       const SxMaterial& material, SxPoint centre, const SxRectF& band);
    ~PerspectiveThread() override;

protected:
    void runBand() override;

private:
    const SxImageRgbaBytes& source;
    SxImageRgbaBytes& target;
    const SxHeightMap& heightMap;
    const SxMaterial& material;
    SxPoint centre;
    SxRectF band;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerspectiveThread)
};

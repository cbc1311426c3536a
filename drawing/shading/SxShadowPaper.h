#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "drawing/shading/SxRowBands.h"
#include "imaging/SxHeightMap.h"
#include "drawing/shading/SxRowBands.h"
#include "imaging/SxShading.h"

#include <vector>

/* Shadow paper: darkens an image where a relief lies in the shadow of its
   lights, marching from every relief pixel toward each light over two
   surfaces at once, the relief and a paper (at least the relief's size), so
   that shadows fall where either rises across the ray. The relief maps to the
   image by image width / relief width.

   The work is done in two steps: the relief rows are marked in bands (one per
   processor, at most two, the upper one on a ShadowPaperThread), each band
   writing its own rows of one shadow mask per light; then each light's mask is
   resampled to the image once and its shadow colour laid over the image
   through the optional mask (the image's size). Marking reads only the maps,
   so the result is the same however the rows are split, whatever the image's
   size. A flat relief, a light whose shadow has no direction and a mask of
   zeros leave the image unchanged. */

/** Draws the shadows of every light of the shading into the image. */
void renderShadowPaper (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                        const SxHeightMap& reliefMap, const SxHeightMap& paperMap, float strength);

/** The same for the relief rows of the band (relief pixels, inclusive; null for
    the whole map), marked on the calling thread; the image rows they map to
    receive the shadows. */
void renderShadowPaperBand (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                            const SxHeightMap& reliefMap, const SxHeightMap& paperMap, float strength, const SxRectF* band);

/** The shadow marks of one light over the relief map: the ray's step, the height
    step and the touch tolerances, and a mask of the relief's size. */
struct SxShadowPaperLight
{
    float stepX = 0.0f, stepY = 0.0f, heightStep = 0.0f;
    int touch = 0, clearance = 0;
    juce::uint32 colour = 0;
    SxRef<SxImageAlphaByte> marks;
};

/** Marks the upper band's relief rows of every light on its own thread. */
class ShadowPaperThread : public SxBandWorker
{
public:
    ShadowPaperThread (const SxHeightMap& reliefMap, const SxHeightMap& paperMap, std::vector<SxShadowPaperLight>& lights,
                       float lowest, float highest, int firstRow, int lastRow);
    ~ShadowPaperThread() override;

protected:
    void runBand() override;

private:
    const SxHeightMap& reliefMap;
    const SxHeightMap& paperMap;
    std::vector<SxShadowPaperLight>& lights;
    float lowest, highest;
    int firstRow, lastRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShadowPaperThread)
};

#pragma once

#include "core/SxImageAlphaByte.h"
#include "drawing/paper/SxCreaseData.h"
#include "drawing/shading/SxRowBands.h"
#include "imaging/SxHeightMap.h"

#include <vector>

/* Creases pressed into paper, added to a float height map. Crease i belongs to
   segment i; when one list is shorter, the pairs both lists hold are rendered.
   Every renderer works on prepared copies of the creases and segments, so the
   caller's creases keep their cached values. s below is max (W, H) / 1024 of
   the height map. */

/** Adds one crease's line relief (amplitude mDepth, half-width trunc (max (W, H)
    * mWidth)) to the whole map. The caller prepares the crease for the segment
    first; the segment's direction data is brought up to date on a copy. */
void renderCreaseRelief (const SxSegment& segment, SxHeightMap& heightMap, const SxCreaseData& crease,
                         const SxImageAlphaByte* mask);

/** Renders creases of types 0, 1, 2 and 9 inside the region (inclusive pixels;
    null for the whole map). The second map, when given, has the height map's
    size: it follows the line reliefs and loses a quarter of the step edges and
    grooves. Both lists are consumed (empty on return). */
void renderCreasesInRect (SxHeightMap& heightMap, SxHeightMap* secondMap, std::vector<SxSegment>& segments,
                          std::vector<SxCreaseData>& creases, const SxImageAlphaByte* mask, const SxRectF* region);

/** renderCreasesInRect over the whole map in row bands: one band with one
    processor, two with two, four with three or more (q = H / 4: rows 0..q-1,
    q..2q-2 and 2q-1..3q-3 on PaperCreaseThreads, the rest on the calling
    thread), each on its own copies of the lists. Waits for every worker to end.
    Both lists are consumed. */
void renderPaperCreases (SxHeightMap& heightMap, SxHeightMap* secondMap, std::vector<SxSegment>& segments,
                         std::vector<SxCreaseData>& creases, const SxImageAlphaByte* mask);

/** One band of renderPaperCreases on its own thread, with its own copies of the lists. */
class PaperCreaseThread : public SxBandWorker
{
public:
    PaperCreaseThread (SxHeightMap& heightMap, SxHeightMap* secondMap, const std::vector<SxSegment>& segments,
                       const std::vector<SxCreaseData>& creases, const SxImageAlphaByte* mask, int firstRow, int lastRow);
    ~PaperCreaseThread() override;

protected:
    void runBand() override;

private:
    SxHeightMap& heightMap;
    SxHeightMap* secondMap;
    std::vector<SxSegment> segments;
    std::vector<SxCreaseData> creases;
    const SxImageAlphaByte* mask;
    int firstRow, lastRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaperCreaseThread)
};

#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "drawing/paper/SxCreaseData.h"
#include "imaging/SxHeightMap.h"

#include <vector>

/** Folds the paper along every crease of type 3 (other types are skipped): the
    side of the line nearer the image border is cut away (its pixels become
    transparent black), its mirror image is laid over the other side as a red
    flap whose alpha is the mirrored pixel's (blended into flapImage), and a
    ridge is added to the height map. foldFraction scales how far the flap
    reaches. Folds apply in list order; flap colours always come from the image
    as it was on entry. The image, flap image and height map share one size; the
    lists are read only (crease i belongs to segment i, the shorter list decides). */
void renderPaperFolds (SxImageRgbaBytes& image, SxImageRgbaBytes& flapImage, SxHeightMap& heightMap,
                       const std::vector<SxSegment>& segments, const std::vector<SxCreaseData>& creases,
                       const SxImageAlphaByte* mask, float foldFraction);

/** The ridge profile over r in 0..1: 4.5 (u^3 + u^2 + u^4 + u^5) with u = r - 1,
    kept to 0..1 (0 at both ends, 0.703 at 0.5). */
float creaseFoldProfile (float r) noexcept;

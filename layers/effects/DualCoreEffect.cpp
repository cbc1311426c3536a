/*
 * Renders an effect's top and bottom halves at once: by default the picture below is copied into
 * the effect image first, then both halves read it and their blocks are merged back.
 */
#include "layers/effects/DualCoreEffect.h"

#include "core/SxNumeric.h"
#include "drawing/shading/SxDualCoreSplit.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>

void DualCoreEffect::prepareEffect (RenderContext& context)
{
    auto* effect = getEffectImage();
    // Without pixels below, the effect image stays as Layer::render left it.
    if (effect != nullptr && context.previous != nullptr && context.previous->hasPixels())
        copyFrom (*effect, *context.previous);
}

void renderLayerEffectDualCore (DualCoreEffect& layer, RenderContext& context)
{
    layer.Layer::render (context);
    layer.prepareEffect (context);
    auto* effect = layer.getEffectImage();
    if (effect == nullptr || ! effect->hasPixels())
        return;
    // Fractions of a row are dropped: radius 5 at scale 2.5 gives 12 rows.
    const int overlap = std::max (0, sxTruncate ((double) layer.getOverlapRadius() * (double) context.scale));
    renderDualCoreHalves (
        *effect, overlap,
        [&] (SxImageRgbaBytes& block, const SxImageRgbaBytes& view) { layer.renderTopHalf (context, block, view); },
        [&] (SxImageRgbaBytes& block, const SxImageRgbaBytes& view) { layer.renderBottomHalf (context, block, view); });
}

#pragma once

#include "layers/stack/Layer.h"
#include "layers/stack/RenderContext.h"

/** A layer effect whose work splits into a top and a bottom half of its image,
    rendered at once on two threads by renderLayerEffectDualCore. Subclasses
    render each half into its private block and may read the effect image
    through the view (never write through it: the other half reads the same
    rows meanwhile). */
class DualCoreEffect : public Layer
{
public:
    virtual void renderTopHalf (RenderContext& context, SxImageRgbaBytes& block, const SxImageRgbaBytes& view) = 0;
    virtual void renderBottomHalf (RenderContext& context, SxImageRgbaBytes& block, const SxImageRgbaBytes& view) = 0;
    /** Rows beyond each half that a half reads, for a 1024-pixel image. */
    virtual float getOverlapRadius() = 0;
    /** The image holding the effect's pixels: by default the layer image. */
    virtual SxImageRgbaBytes* getEffectImage() { return image.get(); }
    /** By default copies the render's source (the layers below) into the effect image. */
    virtual void prepareEffect (RenderContext& context);
};

/** Runs the layer's add-ons and prepares its image (Layer::render), then
    prepareEffect, then both halves at once, with the overlap radius times the
    context's scale, and merges them into the effect image. */
void renderLayerEffectDualCore (DualCoreEffect& layer, RenderContext& context);

/*
 * Feeds the photograph into the bottom of a render without copying it, and resets a same-sized
 * mask for the layers above.
 */
#include "layers/stack/StaticImageLayer.h"

#include "imaging/SxCompositing.h"

StaticImageLayer::StaticImageLayer() = default;

StaticImageLayer::~StaticImageLayer() = default;

std::unique_ptr<Layer> StaticImageLayer::createInstance() const
{
    return std::make_unique<StaticImageLayer>();
}

void StaticImageLayer::setPhotograph (SxImageRgbaBytes* newPhotograph)
{
    photograph = SxRef<SxImageRgbaBytes>::share (newPhotograph);
}

SxImageRgbaBytes* StaticImageLayer::renderCached (RenderContext& context)
{
    needsRenderFlag = false;

    if (photograph == nullptr || ! photograph->hasPixels())
        return nullptr;

    const int w = photograph->width, h = photograph->height;

    // The mask is reused while the size matches, so a region render resets only its own box and
    // leaves the values elsewhere as they were.
    if (mask == nullptr || mask->width != w || mask->height != h)
        mask = makeSxRef<SxImageAlphaByte> (w, h);

    context.box.clipTo (SxRectF::wholeImage (w, h));

    if (mask->hasPixels())
    {
        fillRect (*mask, context.box, 0);
        context.mask = mask.get();
    }

    return photograph.get();
}

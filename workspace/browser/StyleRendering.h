#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

class Layer;
class LayerTypeRegistry;

/** Rendering a style away from the document: a private stack over a small
    copy of the photograph, as the style previews and the built-in styles'
    pictures need. Any thread; the private stack shares nothing with the
    document's. */
namespace stylerendering
{
/** The stack the effect style describes, made of layerTypes' layers and
    rendered over photo at scale; null when nothing renders (an empty photo, a
    style with no layer of those types). photo is read, never changed. */
SxRef<SxImageRgbaBytes> renderEffectStyle (const LayerTypeRegistry& layerTypes, const SxPropertySet& set,
                                           SxImageRgbaBytes& photo, float scale);
} // namespace stylerendering

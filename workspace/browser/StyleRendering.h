#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

class Layer;

/** Rendering a style away from the document: a private stack over a small
    copy of the photograph, as the style previews and the built-in styles'
    pictures need. Any thread; the private stack shares nothing with the
    document's. */
namespace stylerendering
{
/** The stack the effect style describes, rendered over photo at scale; null
    when nothing renders (an empty photo, a style with no layer this program
    knows). photo is read, never changed. */
SxRef<SxImageRgbaBytes> renderEffectStyle (const SxPropertySet& set, SxImageRgbaBytes& photo, float scale);

/** The layer types styles are made of, registered once as the stack's
    prototypes so that stored class names can be created (the shell registers
    the same types when it builds its layer groups). */
void registerStyleLayerTypes();
} // namespace stylerendering

#pragma once

#include "layers/stack/Layer.h"

/** A layer that lives under another layer's row in the layer list rather than
    in the stack. No concrete type exists yet; the list gives its rows this type
    so that a sub-layer can be told when the list changed it. */
class SubLayer : public Layer
{
public:
    /** The list inverted the sub-layer's visibility or has just added it. */
    virtual void subLayerChanged() {}
};

/*
 * Registers an add-on with its layer for its lifetime; without an owner nothing happens.
 */
#include "layers/stack/AddonCallback.h"

#include "layers/stack/Layer.h"

AddonCallback::AddonCallback (Layer* o) : owner (o)
{
    if (owner != nullptr)
        owner->addAddon (this);
}

AddonCallback::~AddonCallback()
{
    if (owner != nullptr)
        owner->removeAddon (this);
}

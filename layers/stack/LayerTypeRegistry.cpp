/*
 * Keeps layer prototypes in the order added and creates layers by asking the one with the matching
 * class name for a new instance. Name lookups scan from the front, so the first of two equal names
 * wins. Each prototype has its own allocation, so pointers handed out stay valid as the list
 * grows.
 */
#include "layers/stack/LayerTypeRegistry.h"

#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/stack/Layer.h"

LayerTypeRegistry::LayerTypeRegistry() = default;
// Defined here because destroying the prototypes needs the complete Layer type, which the header
// only declares.
LayerTypeRegistry::~LayerTypeRegistry() = default;

Layer* LayerTypeRegistry::add (std::unique_ptr<Layer> prototype)
{
    // Refusing null lets findPrototype call each entry unchecked.
    if (prototype == nullptr)
        return nullptr;
    prototypes.push_back (std::move (prototype));
    return prototypes.back().get();
}

Layer* LayerTypeRegistry::findPrototype (const juce::String& className) const
{
    for (const auto& prototype : prototypes)
        if (prototype->getClassName() == className)
            return prototype.get();
    return nullptr;
}

std::unique_ptr<Layer> LayerTypeRegistry::createLayer (const juce::String& className) const
{
    if (auto* prototype = findPrototype (className))
        return prototype->createInstance();
    return {};
}

bool LayerTypeRegistry::contains (const Layer* layer) const
{
    if (layer == nullptr)
        return false;
    for (const auto& prototype : prototypes)
        if (prototype.get() == layer)
            return true;
    return false;
}

Layer* LayerTypeRegistry::getPrototype (int index) const
{
    // An index of -1 or size() gives null.
    return juce::isPositiveAndBelow (index, size()) ? prototypes[(size_t) index].get() : nullptr;
}

void addProductLayerTypes (LayerTypeRegistry& registry)
{
    registry.add (std::make_unique<CorvellaBaseEffect>());
    registry.add (std::make_unique<CorvellaPaintLayer>());
    registry.add (std::make_unique<CorvellaColorizeLayer>());
    registry.add (std::make_unique<CorvellaAutoLayer>());
}

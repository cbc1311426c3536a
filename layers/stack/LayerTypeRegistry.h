#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class Layer;

/** The layer types one application knows, one prototype per type, in the
    order they were added. It is the prototypes' only owner: the main
    component makes one and hands it by reference to what creates layers by
    stored class name (its layer stacks, style rendering, the preview worker);
    the layer groups and the style browser only point at its prototypes.

    Threads: filled on one thread before it is shared; afterwards only read,
    and createLayer may run on any thread (a prototype only makes a new
    instance of its class). */
class LayerTypeRegistry final
{
public:
    LayerTypeRegistry();
    ~LayerTypeRegistry();

    /** Takes the prototype and returns it (null for null). A later prototype of
        a class name already known is kept but never chosen by name. */
    Layer* add (std::unique_ptr<Layer> prototype);

    /** A fresh layer of the first prototype whose class name equals name (case
        counts), or null. It has no manager and no layer callback yet. */
    std::unique_ptr<Layer> createLayer (const juce::String& className) const;

    /** The first prototype of that class name, or null. */
    Layer* findPrototype (const juce::String& className) const;

    /** True when layer is one of the prototypes. */
    bool contains (const Layer* layer) const;

    int size() const { return (int) prototypes.size(); }
    Layer* getPrototype (int index) const;

private:
    std::vector<std::unique_ptr<Layer>> prototypes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerTypeRegistry)
};

/** Adds the product's four layer types (background effect, paint, colorize,
    auto paint, in that order) to registry: what style rendering needs where no
    main component makes the registry (the preset writer, tests, fuzz targets). */
void addProductLayerTypes (LayerTypeRegistry& registry);

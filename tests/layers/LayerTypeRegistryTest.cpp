/*
 * Checks how layer types are looked up by class name and turned into layers. The registry holds
 * one prototype per type. Lookups hand back that prototype, while creation makes a separate layer
 * of the same concrete class. The tests run from the product's own types, through names and
 * indices that match nothing and two prototypes sharing a name, to stacks that restore a saved
 * document using the registry they were built with.
 */
#include "LayerTestSupport.h"
#include "layers/stack/LayerTypeRegistry.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace layertest;

namespace
{
// One expected registration. A row's position counts too, because it is compared with the
// prototype at the same index.
struct KnownType
{
    const char* className;
    const char* typeName;
};

// The product's types, in the order documents and the layer groups expect.
constexpr KnownType productTypes[] = {
    { "CorvellaBaseEffect", "Background Effect" },
    { "CorvellaPaintLayer", "Paint" },
    { "CorvellaColorizeLayer", "Colorize" },
    { "CorvellaAutoLayer", "Auto Paint" },
};
} // namespace

TEST (LayerTypeRegistry, EveryProductTypeNameMakesANewLayerOfThatType)
{
    LayerTypeRegistry registry;
    addProductLayerTypes (registry);
    // Stops the test on a mismatch, since the loop below runs to the registry's size and would
    // index past this table if the registry held more.
    ASSERT_EQ (registry.size(), (int) std::size (productTypes));

    for (int i = 0; i < registry.size(); ++i)
    {
        const auto& known = productTypes[i];
        SCOPED_TRACE (known.className);
        auto* prototype = registry.getPrototype (i);
        ASSERT_NE (prototype, nullptr);
        EXPECT_EQ (prototype->getClassName(), known.className) << "registration order";
        EXPECT_EQ (registry.findPrototype (known.className), prototype);
        EXPECT_TRUE (registry.contains (prototype));

        auto layer = registry.createLayer (known.className);
        ASSERT_NE (layer, nullptr);
        EXPECT_NE (layer.get(), prototype) << "a new instance, never the prototype";
        EXPECT_FALSE (registry.contains (layer.get()));
        // typeid on a dereferenced polymorphic object gives its dynamic type, so this compares the
        // concrete classes and not the shared Layer base.
        EXPECT_EQ (typeid (*layer), typeid (*prototype));
        EXPECT_EQ (layer->getClassName(), known.className);
        EXPECT_EQ (layer->getTypeName(), known.typeName);
        // A new layer belongs to no stack and has no owner; whoever adds it sets these, as
        // Stack::add does with layerCallback.
        EXPECT_EQ (layer->manager, nullptr);
        EXPECT_EQ (layer->layerCallback, nullptr);
    }
}

TEST (LayerTypeRegistry, UnknownOrMisspelledNamesMakeNothing)
{
    LayerTypeRegistry registry;
    addProductLayerTypes (registry);
    // Class names are stored keys: case counts, and a type name is not a class name.
    for (const auto* name : { "", "Vintage", "corvellapaintlayer", "CorvellaPaintLayer ", "Paint", "Layer", "StaticImageLayer" })
    {
        EXPECT_EQ (registry.createLayer (name), nullptr) << name;
        EXPECT_EQ (registry.findPrototype (name), nullptr) << name;
    }
    // Both ends of the range: with four types the valid indices are 0 to 3, so -1 and 4 give null.
    EXPECT_EQ (registry.getPrototype (-1), nullptr);
    EXPECT_EQ (registry.getPrototype (registry.size()), nullptr);
    EXPECT_FALSE (registry.contains (nullptr));
    EXPECT_EQ (registry.add (nullptr), nullptr);
    EXPECT_EQ (registry.size(), 4);
}

TEST (LayerTypeRegistry, TheFirstPrototypeOfAClassNameWins)
{
    LayerTypeRegistry registry;
    auto* first = registry.add (std::make_unique<StandInLayer> ("CorvellaPaintLayer", "Paint", 0xff000001u));
    // Same class name, different type name, so the checks below can tell which prototype answered.
    registry.add (std::make_unique<StandInLayer> ("CorvellaPaintLayer", "Later Paint", 0xff000002u));
    EXPECT_EQ (registry.findPrototype ("CorvellaPaintLayer"), first);
    EXPECT_EQ (registry.createLayer ("CorvellaPaintLayer")->getTypeName(), "Paint");
}

TEST (LayerTypeRegistry, AStackRestoresOnlyTheTypesItWasGiven)
{
    // A document of two layers saved from a stack of stand-ins...
    Stack saved;
    saved.add ("CorvellaPaintLayer");
    saved.add ("CorvellaAutoLayer");
    SxPropertySet document;
    ASSERT_TRUE (saved.manager.saveDocument (document, nullptr));

    // ...loads both into a stack with those types, and only the paint layer
    // into one that knows paint alone (the unknown layer is skipped).
    Stack full;
    full.manager.restoreDocument (document, nullptr, nullptr);
    EXPECT_EQ (classNamesOf (full.manager), juce::StringArray ({ "StaticImageLayer", "CorvellaPaintLayer", "CorvellaAutoLayer" }));

    // Declared before the stack that refers to it, so it is destroyed after that stack.
    LayerTypeRegistry paintOnly;
    paintOnly.add (std::make_unique<StandInLayer> ("CorvellaPaintLayer", "Paint", 0xff2040c0u));
    Stack partial (nullptr, paintOnly);
    partial.manager.restoreDocument (document, nullptr, nullptr);
    // The base layer comes from Stack's constructor, not the document: this registry has no
    // StaticImageLayer, yet it is still at the bottom after the restore.
    EXPECT_EQ (classNamesOf (partial.manager), juce::StringArray ({ "StaticImageLayer", "CorvellaPaintLayer" }));
}

// What a new layer of each product type saves, pinned byte for byte: the keys,
// their order, the number texts and the values the seeded randomisation gives.
// Saved projects and styles depend on every one of these bytes.
#include "effects/EffectTestSupport.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerTypeRegistry.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Folds in one byte at a time, xor then multiply, wrapping at 64 bits, so the order of the bytes
// counts as well as their values. The cast to an unsigned byte keeps a byte such as 0xff from
// being sign-extended into the upper bits. Every pinned number rests on both constants.
juce::uint64 hashOfBytes (const juce::MemoryBlock& bytes)
{
    juce::uint64 h = 1469598103934665603ull;
    for (size_t i = 0; i < bytes.getSize(); ++i)
        h = (h ^ (juce::uint8) bytes[i]) * 1099511628211ull;
    return h;
}

std::string hex (juce::uint64 value)
{
    // Padding to 16 digits keeps leading zeros, so the text is as wide as the pinned numbers.
    return ("0x" + juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 16)).toStdString();
}

juce::uint64 savedHash (Layer& layer)
{
    SxPropertySet set;
    layer.saveToPropertySet (set, nullptr);
    return hashOfBytes (set.writeToMemory());
}
} // namespace

TEST (LayerSettingsPin, ANewLayerOfEachTypeSavesTheBytesItSavedBefore)
{
    effecttest::ContentFolder content;
    LayerTypeRegistry registry;
    addProductLayerTypes (registry);

    std::map<std::string, juce::uint64> saved;
    for (int i = 0; i < registry.size(); ++i)
    {
        const auto className = registry.getPrototype (i)->getClassName();
        for (int seed = 1; seed <= 3; ++seed)
        {
            // Seeding before each creation keeps a hash independent of the types and seeds that
            // ran earlier. The test does not seed again between effects and changes the same layer
            // in place, so effect 2 follows on from the state effect 1 left.
            effecttest::seedGenerators (seed);
            auto layer = registry.createLayer (className);
            ASSERT_NE (layer, nullptr);
            saved[(className + " seed " + juce::String (seed)).toStdString()] = savedHash (*layer);

            if (auto* background = dynamic_cast<CorvellaBaseEffect*> (layer.get()))
                for (int effect = 1; effect < CorvellaBaseEffect::effectCount; ++effect)
                {
                    background->switchEffect (effect);
                    background->randomize();
                    saved[(className + " seed " + juce::String (seed) + " effect " + juce::String (effect)).toStdString()]
                        = savedHash (*layer);
                }
        }
    }

    // Whole maps are compared, so an added or missing type, seed or effect fails just as a changed
    // hash does. Four types with three seeds give 12 rows, and effects 1 and 2 of
    // CorvellaBaseEffect add 6. The colorize and paint rows repeat one hash because what they save
    // when new does not vary with the seed.
    const std::map<std::string, juce::uint64> pinned {
        { "CorvellaAutoLayer seed 1", 0x51ed3c96f8a4d163ull },
        { "CorvellaAutoLayer seed 2", 0x8f94a515e3005f07ull },
        { "CorvellaAutoLayer seed 3", 0x3b9633f75985cb58ull },
        { "CorvellaBaseEffect seed 1", 0x82efdee903ffc011ull },
        { "CorvellaBaseEffect seed 1 effect 1", 0x53ea0001336f273dull },
        { "CorvellaBaseEffect seed 1 effect 2", 0x5a2486357c56b82dull },
        { "CorvellaBaseEffect seed 2", 0xc4ac101f14349d18ull },
        { "CorvellaBaseEffect seed 2 effect 1", 0x2bfe7d0ced3038d8ull },
        { "CorvellaBaseEffect seed 2 effect 2", 0xccabd60c4f22df4dull },
        { "CorvellaBaseEffect seed 3", 0x57cc33da0538e559ull },
        { "CorvellaBaseEffect seed 3 effect 1", 0xb9dac5bc13f358f8ull },
        { "CorvellaBaseEffect seed 3 effect 2", 0xd7d35432056e4d57ull },
        { "CorvellaColorizeLayer seed 1", 0x80708a0dadec80b3ull },
        { "CorvellaColorizeLayer seed 2", 0x80708a0dadec80b3ull },
        { "CorvellaColorizeLayer seed 3", 0x80708a0dadec80b3ull },
        { "CorvellaPaintLayer seed 1", 0xa04e3edc1766d210ull },
        { "CorvellaPaintLayer seed 2", 0xa04e3edc1766d210ull },
        { "CorvellaPaintLayer seed 3", 0xa04e3edc1766d210ull },
    };

    // Builds the rows in the layout of the table above and in the map's sorted order, so a failure
    // prints a complete table to compare with it.
    std::string now;
    for (const auto& [name, hash] : saved)
        now += "        { \"" + name + "\", " + hex (hash) + "ull },\n";
    EXPECT_EQ (saved, pinned) << "the saved settings now:\n" << now;
}

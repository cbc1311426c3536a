// The settings the layers write back, pinned byte for byte: every built-in style
// is restored into a stack and saved again, and the saved document's stream form
// must stay as it was. A layer's keys are a contract with every stored project
// and style: their texts, their order, the defaults read for missing keys and
// the number formatting. Work on how layers hold their settings must leave every
// one of these bytes as it is.
#include "AppTestHelpers.h"
#include "app/styles/BuiltinContent.h"
#include "core/resources/EmbeddedResources.h"
#include "imaging/SxRandom.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerTypeRegistry.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/StyleFiles.h"

#include "PinHashing.h"

#include <map>

namespace
{
using pintest::hashOfBytes;
using pintest::hex;

template <class Table>
std::string describe (const Table& table)
{
    std::string text;
    for (const auto& [name, hash] : table)
        text += "        { \"" + juce::String (name).toStdString() + "\", " + hex (hash).toStdString() + "ull },\n";
    return text;
}
} // namespace

TEST (PinnedStyleSettings, EveryBuiltInStyleSavesTheKeysItSavedBefore)
{
    LayerTypeRegistry layerTypes;
    addProductLayerTypes (layerTypes);
    testsupport::FakeAppServices services;
    ASSERT_TRUE (builtincontent::installEffectPresets (true).ok());

    std::map<std::string, juce::uint64> saved;
    for (int i = 1; i < presetResourceTable.numEntries; i += 2)
    {
        const juce::String style (presetResourceTable.entries[i].name);
        const auto read = stylefiles::readStyleFile (builtincontent::getEffectPresetFolder().getChildFile (style));
        ASSERT_TRUE (read.ok) << style << ": " << read.error;
        seedSharedRandom (29);
        seedThreadRandom (29);

        LayerManager manager (layerTypes);
        manager.addLayerOnTop (std::make_unique<StaticImageLayer>());
        manager.restoreDocument (read.set, nullptr, nullptr);
        ASSERT_GE (manager.getNumLayers(), 2) << style;

        SxPropertySet written;
        ASSERT_TRUE (manager.saveDocument (written, nullptr)) << style;
        saved[style.toStdString()] = hashOfBytes (written.writeToMemory());
        manager.removeAllLayers (true, true);
    }

    const std::map<std::string, juce::uint64> pinned {
        { "Effect Blk Wht 01.pre", 0x3b2b5e4d624cb8ecull },
        { "Effect Blk Wht 02.pre", 0x94f155a863f2d37bull },
        { "Effect Blk Wht 03.pre", 0xfa428cbe0abf0accull },
        { "Effect Blk Wht 04.pre", 0xce2de8f4c598664bull },
        { "Effect Lumin 01.pre", 0xee5c91c82fcf88d2ull },
        { "Effect Lumin 02.pre", 0xdcdfa71971f220c3ull },
        { "Effect Lumin Gold.pre", 0xc893324903ff2c47ull },
        { "Effect Lumin Grain.pre", 0xf6d3f931c7dab5cfull },
        { "Effect Vintage Blue.pre", 0xc7fca8a6fc0291c8ull },
        { "Effect Vintage Fade.pre", 0x1c138f6a62e92f91ull },
        { "Effect Vintage Gold.pre", 0x9ea058e22ee362d9ull },
        { "Paint Baby Colors.pre", 0x0d593de73b892ef2ull },
        { "Paint Mossy Colors.pre", 0x9d566728e3f4ceceull },
        { "Paint Vintage Photo.pre", 0xa16153dd251ebdc4ull },
        { "Tone Blue.pre", 0x588a9b131857ef74ull },
        { "Tone Gold.pre", 0x884defb5faf07b1aull },
        { "Tone Orange.pre", 0xf2ba213242170855ull },
        { "Tone Sepia.pre", 0x8f4bf1032d289098ull },
    };
    EXPECT_EQ (saved, pinned) << "the saved settings now:\n" << describe (saved);
}

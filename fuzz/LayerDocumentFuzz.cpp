#include "FuzzProductLayers.h"
#include "layers/paint/StrokeReplay.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"

#include <cstddef>
#include <cstdint>

// Layer-stack documents and styles arrive inside project files, style files,
// undo points and host hand-overs as property sets in stream form. Whatever
// the keys hold (counts, class names, dictionaries), both restores must load
// what they can without crashing or hanging, and the stack must still render
// and write itself out. Every product layer type is registered, so each
// one's loader sees the damaged input.
namespace
{
LayerManager& makeStack (LayerManager& manager, SxImageRgbaBytes* photo)
{
    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (photo);
    manager.addLayerOnTop (std::move (base));
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto photo = makeFuzzPhotograph();
    // Every colour-masked stroke builds a selection mask fitted to 750 pixels from
    // the tiny photograph; a few such strokes took 20 s an input under
    // instrumentation. Smaller masks take the same paths.
    constexpr int fuzzMaskSide = 48;
    ColourSelectionBuilder::setLongestSideForTesting (fuzzMaskSide);

    juce::MemoryInputStream in (data, size, false);
    SxPropertySet set;
    set.readFromStream (in);

    for (bool childSets : { false, true })
    {
        LayerManager manager (fuzzLayerTypes());
        makeStack (manager, photo.get());
        const LayerSaveOptions options { childSets };
        manager.restoreDocument (set, nullptr, &options);
        manager.restoreDocument (set, nullptr, &options); // the undo path sees an unchanged stack
        manager.restoreFromPreset (set, nullptr);
        manager.render (nullptr, false, true);

        SxPropertySet written;
        manager.saveDocument (written, &options);
        manager.saveToPreset (written);
    }

    return 0;
}

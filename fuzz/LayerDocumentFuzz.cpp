#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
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
/** The product's layer types, in the application's registration order. */
struct FuzzPrototypes
{
    FuzzPrototypes()
    {
        LayerManager::clearLayerPrototypes();
        for (Layer* prototype : { (Layer*) &effect, (Layer*) &paint, (Layer*) &colorize, (Layer*) &autoPaint })
            LayerManager::registerLayerPrototype (prototype);
    }

    ~FuzzPrototypes() { LayerManager::clearLayerPrototypes(); }

    CorvellaBaseEffect effect;
    CorvellaPaintLayer paint;
    CorvellaColorizeLayer colorize;
    CorvellaAutoLayer autoPaint;
};

SxRef<SxImageRgbaBytes> makePhotograph()
{
    auto photo = makeSxRef<SxImageRgbaBytes> (8, 6);
    for (int y = 0; y < photo->height; ++y)
        for (int x = 0; x < photo->width; ++x)
            photo->setPixel (0xffu | (juce::uint32) (x * 30) << 8 | (juce::uint32) (y * 40) << 16, x, y);
    return photo;
}

LayerManager& makeStack (LayerManager& manager, SxImageRgbaBytes* photo)
{
    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (photo);
    manager.addLayerOnTop (base.release());
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static FuzzPrototypes prototypes;
    static auto photo = makePhotograph();

    juce::MemoryInputStream in (data, size, false);
    SxPropertySet set;
    set.readFromStream (in);

    for (bool childSets : { false, true })
    {
        LayerManager manager;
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

#include "StandInLayers.h"

#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/stack/StaticImageLayer.h"

#include <cstddef>
#include <cstdint>

// Layer-stack documents and styles arrive inside project files, style files,
// undo points and host hand-overs as property sets in stream form. Whatever
// the keys hold (counts, class names, dictionaries), both restores must load
// what they can without crashing or hanging, and the stack must still render
// and write itself out. The product's layer types register here once they
// exist; until then stand-ins carry the product's class names.
namespace
{
SxRef<SxImageRgbaBytes> makePhotograph()
{
    auto photo = makeSxRef<SxImageRgbaBytes> (8, 6);
    for (int y = 0; y < photo->height; ++y)
        for (int x = 0; x < photo->width; ++x)
            photo->setPixel (0xffu | (juce::uint32) (x * 30) << 8 | (juce::uint32) (y * 40) << 16, x, y);
    return photo;
}

/** The registry with the product's layer types that exist in place of their stand-ins. */
struct Prototypes
{
    Prototypes()
    {
        LayerManager::clearLayerPrototypes();
        for (Layer* prototype : { (Layer*) &standIns.effect, (Layer*) &standIns.paint, (Layer*) &standIns.colorize,
                                  (Layer*) &autoPaint })
            LayerManager::registerLayerPrototype (prototype);
    }

    ~Prototypes() { LayerManager::clearLayerPrototypes(); }

    layertest::StandInPrototypes standIns;
    CorvellaAutoLayer autoPaint;
};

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
    static Prototypes prototypes;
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

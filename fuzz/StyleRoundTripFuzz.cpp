#include "FuzzProductLayers.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/StyleFileWriter.h"
#include "workspace/browser/StyleFiles.h"

#include <cstddef>
#include <cstdint>

// A style the browser accepts is applied to a stack, saved as a style (as the
// style saver does: the whole document for an effect style, the selected
// layers for a layer style), read back and applied again: the second save must
// equal the first. The first byte picks the name the input is read under
// (effect style, layer style by extension, layer style by folder).
namespace
{
/** Applies the style to a fresh stack over the photograph and saves it as the style saver does. */
juce::MemoryBlock applyAndSave (const stylefiles::ReadResult& style, SxImageRgbaBytes* photo, SxPropertySet& saved)
{
    LayerManager manager (fuzzLayerTypes());
    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (photo);
    manager.addLayerOnTop (std::move (base));
    if (style.kind == stylefiles::StyleKind::effect)
    {
        manager.restoreDocument (style.set, nullptr, nullptr);
        manager.saveDocument (saved, nullptr);
    }
    else
    {
        manager.restoreFromPreset (style.set, nullptr);
        manager.saveToPreset (saved);
    }
    return saved.writeToMemory();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto photo = makeFuzzPhotograph();
    if (size == 0)
        return 0;

    static const auto folder = []
    {
        auto f = juce::File::createTempFile ("style-round-trip-fuzz");
        f.getChildFile ("Layer_Presets").createDirectory();
        f.getChildFile ("saved").createDirectory();
        return f;
    }();
    const juce::File names[] = { folder.getChildFile ("Style.pre"), folder.getChildFile ("Style.prel"),
                                 folder.getChildFile ("Layer_Presets").getChildFile ("Style.pre") };
    const auto& file = names[data[0] % 3];
    file.replaceWithData (data + 1, size - 1);

    const auto style = stylefiles::readStyleFile (file);
    if (! style.ok)
        return 0;

    SxPropertySet first;
    const auto firstBytes = applyAndSave (style, photo.get(), first);
    if (first.size() == 0)
        return 0; // nothing of the style applied: there is no style to save

    const auto written = stylefiles::writeStyleFile (folder.getChildFile ("saved"), "Round", style.kind, first, nullptr);
    if (! written.ok)
        __builtin_trap();
    const auto reread = stylefiles::readStyleFile (written.file);
    if (! reread.ok || reread.kind != style.kind || reread.set.writeToMemory() != firstBytes)
        __builtin_trap();

    SxPropertySet second;
    if (applyAndSave (reread, photo.get(), second) != firstBytes)
        __builtin_trap();
    return 0;
}

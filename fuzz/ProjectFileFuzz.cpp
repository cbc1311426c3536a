#include "FuzzProductLayers.h"
#include "app/document/ProjectFiles.h"
#include "core/AppServices.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/colours/ColorHistoryAddon.h"

#include <cstddef>
#include <cstdint>

// A project the application accepts is opened as the application opens one
// (the photograph under the stack, the stack document restored, the colour
// history read), saved, read and opened again, and saved once more: both saves
// must be the same bytes.
namespace
{
struct ScratchServices final : AppServices
{
    juce::String getAppName() const override { return "Corvella Pro"; }
    juce::File getAppDataFolder() const override { return folder(); }
    static const juce::File& folder()
    {
        static const auto f = []
        {
            auto made = juce::File::createTempFile ("project-file-fuzz");
            made.createDirectory();
            return made;
        }();
        return f;
    }
};

/** Opens the read project and saves it to target; the saved bytes. */
juce::MemoryBlock openAndSave (projectfiles::ProjectContents& contents, const juce::File& target)
{
    LayerManager manager (fuzzLayerTypes());
    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (contents.original.get());
    manager.addLayerOnTop (std::move (base));
    ColorHistoryAddon history;
    if (contents.set.size() != 0)
    {
        manager.restoreDocument (contents.set, nullptr, nullptr);
        history.readFromPropertySet (contents.set);
    }
    if (projectfiles::saveProject (target, manager, history, *contents.original, contents.resolution).failed())
        __builtin_trap(); // what opened must save
    juce::MemoryBlock bytes;
    target.loadFileAsData (bytes);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static ScratchServices services;
    AppServices::install (&services);

    const auto folder = ScratchServices::folder();
    const auto input = folder.getChildFile ("input.cvp"), first = folder.getChildFile ("first.cvp"),
               second = folder.getChildFile ("second.cvp");
    input.replaceWithData (data, size);

    auto contents = projectfiles::readProjectFile (input);
    if (contents.result.failed())
        return 0;
    // Large photographs only slow the search down; their handling is the same.
    if ((juce::int64) contents.original->width * contents.original->height > 4096)
        return 0;

    const auto firstBytes = openAndSave (contents, first);
    auto reread = projectfiles::readProjectFile (first);
    if (reread.result.failed())
        __builtin_trap();
    if (openAndSave (reread, second) != firstBytes)
        __builtin_trap();
    return 0;
}

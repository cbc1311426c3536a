#include "core/AppServices.h"
#include "core/ContentContainer.h"

#include <cstddef>
#include <cstdint>

// The content container is a file delivered beside the application; a damaged
// or foreign one must give absent items, never a read outside the file. Each
// input is written as the container, its index loaded and every item read.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("ContentIndexFuzz-" + juce::String (juce::Process::getProcessId()));
        f.createDirectory();
        return f;
    }();

    const auto file = folder.getChildFile (AppServices::get().getAppNameCopy() + ".bin");
    if (! file.replaceWithData (data, size))
        return 0;
    setContentContainerFolder (folder); // forgets the previous input's index

    if (! loadContentIndex())
        return 0;

    for (auto& group : { juce::String ("Papers"), juce::String ("Overlays"), juce::String ("Thumbnail_Overlays") })
    {
        for (auto& name : getContentItemNames (group, true))
        {
            juce::MemoryBlock bytes;
            if (readContentItemBlock (group, name, bytes) && (juce::int64) bytes.getSize() > (juce::int64) size)
                __builtin_trap(); // an item can never be larger than the file
            loadContentImage (group, contentBareName (name));
        }
        getContentOption (group, "size");
        getContentItemCount (group);
    }
    return 0;
}

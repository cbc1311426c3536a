#include "workspace/browser/StyleFiles.h"
#include "workspace/browser/StyleThumbnails.h"

#include <cstddef>
#include <cstdint>

// Style files come from the user's folders. The first byte picks the name the
// rest is stored under (effect style, layer style by extension, layer style by
// folder); the file is then read as a style and as a thumbnail source.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    static const auto folder = []
    {
        auto f = juce::File::createTempFile ("style-fuzz");
        f.getChildFile ("Layer_Presets").createDirectory();
        return f;
    }();
    const juce::File names[] = { folder.getChildFile ("Style.pre"), folder.getChildFile ("Style.prel"),
                                 folder.getChildFile ("Layer_Presets").getChildFile ("Style.pre") };
    const auto& file = names[data[0] % 3];
    file.replaceWithData (data + 1, size - 1);

    auto result = stylefiles::readStyleFile (file);
    if (! result.ok && result.set.size() != 0)
        __builtin_trap();   // a failed read must hand on nothing

    const auto picture = stylethumbnails::load (file, {}, 64);
    if (picture.isValid() && (picture.getWidth() > 64 || picture.getHeight() > 64))
        __builtin_trap();
    return 0;
}

#include "core/AppServices.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "workspace/colours/ColourFiles.h"

#include <cstddef>
#include <cstdint>

// Palette files and the colour history arrive from the user's folders and from
// projects. The first byte picks the reader: 0 a palette file's text, 1 the
// history's project form (as XML of a property set), 2 the history file.
namespace
{
// The history writes its file after a project read: keep that in a scratch folder.
struct ScratchServices final : AppServices
{
    juce::String getAppName() const override { return "Corvella Pro"; }
    juce::File getAppDataFolder() const override
    {
        static const auto folder = juce::File::createTempFile ("palette-fuzz");
        folder.createDirectory();
        return folder;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static ScratchServices services;
    AppServices::install (&services);

    if (size == 0)
        return 0;

    juce::MemoryInputStream in (data + 1, size - 1, false);
    const auto text = in.readEntireStreamAsString();

    switch (data[0] % 3)
    {
        case 0:
        {
            const auto colours = palettefiles::parsePaletteText (text);
            if (colours.size() > (size_t) palettefiles::maximumColours)
                __builtin_trap();
            break;
        }
        case 1:
        {
            if (auto xml = parseXmlText (text))
            {
                SxPropertySet set;
                set.restoreFromXml (*xml);
                ColorHistoryAddon history;
                history.readFromPropertySet (set);
            }
            break;
        }
        default:
            if (auto xml = parseXmlText (text))
                readPropertiesXml (*xml);
            break;
    }

    return 0;
}

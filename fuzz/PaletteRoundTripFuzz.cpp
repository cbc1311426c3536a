#include "core/AppServices.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "workspace/colours/ColourFiles.h"

#include <cstddef>
#include <cstdint>

// What the palette and colour-history readers accept must write back to files
// that read as the same colours. The first byte picks the form: 0 a palette
// file's text, 1 the history's project form (XML of a property set), 2 the
// history file itself.
namespace
{
struct ScratchServices final : AppServices
{
    juce::String getAppName() const override { return "Corvella Pro"; }
    juce::File getAppDataFolder() const override
    {
        static const auto folder = []
        {
            auto f = juce::File::createTempFile ("palette-round-trip-fuzz");
            f.createDirectory();
            return f;
        }();
        return folder;
    }
};

void paletteText (const juce::String& text)
{
    const auto colours = palettefiles::parsePaletteText (text);
    const auto written = palettefiles::paletteText (colours);
    if (palettefiles::parsePaletteText (written) != colours || palettefiles::paletteText (colours) != written)
        __builtin_trap();
}

void projectForm (const juce::String& text)
{
    const auto xml = parseXmlText (text);
    if (xml == nullptr)
        return;
    SxPropertySet set;
    set.restoreFromXml (*xml);
    ColorHistoryAddon history;
    if (! history.readFromPropertySet (set))
        return;
    SxPropertyValues stored;
    history.writeToPropertySet (stored);
    ColorHistoryAddon again;
    if (! again.readFromPropertySet (stored) || again.getColours() != history.getColours())
        __builtin_trap();
}

void historyFile (const std::uint8_t* data, std::size_t size)
{
    const auto file = ColorHistoryAddon::getHistoryFile();
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithData (data, size))
        return;
    ColorHistoryAddon history;
    history.load();
    if (! history.save())
        __builtin_trap();
    ColorHistoryAddon again;
    again.load();
    if (again.getColours() != history.getColours())
        __builtin_trap();

    // The file's values written in the properties form read back the same.
    if (auto xml = parseXmlFile (file))
    {
        const auto values = readPropertiesXml (*xml);
        const auto rewritten = parseXmlText (writePropertiesXml (values));
        if (rewritten == nullptr || ! readPropertiesXml (*rewritten).hasSamePairs (values))
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static ScratchServices services;
    AppServices::install (&services);
    if (size == 0)
        return 0;

    juce::MemoryInputStream in (data + 1, size - 1, false);
    switch (data[0] % 3)
    {
        case 0: paletteText (in.readEntireStreamAsString()); break;
        case 1: projectForm (in.readEntireStreamAsString()); break;
        default: historyFile (data + 1, size - 1); break;
    }
    return 0;
}

#include "core/SafeXml.h"
#include "core/SxPropertySet.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A property set read from XML (projects, styles, downloads) is kept in the
// stream form inside projects. Whatever XML it came from, the set must survive
// XML → set → stream → set → XML: the same pairs and images, the same XML, and
// that XML read again gives it once more.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    const auto xml = parseXmlText (in.readEntireStreamAsString());
    if (xml == nullptr)
        return 0;

    SxPropertySet first;
    first.restoreFromXml (*xml);
    const auto firstXml = first.createXml();
    if (firstXml == nullptr)
        return 0; // an image too large for its record has no XML form

    const auto stream = first.writeToMemory();
    SxPropertySet second;
    juce::MemoryInputStream streamIn (stream, false);
    if (! second.readFromStream (streamIn) || streamIn.getNumBytesRemaining() != 0)
        __builtin_trap();
    if (second.getAllProperties() != first.getAllProperties() || second.getNumImages() != first.getNumImages()
        || second.getNumAlphaImages() != first.getNumAlphaImages())
    {
        std::fprintf (stderr, "pairs from XML:\n%s\npairs from the stream:\n%s\nimages %d/%d, masks %d/%d\n",
                      first.getAllProperties().getDescription().toRawUTF8(), second.getAllProperties().getDescription().toRawUTF8(),
                      first.getNumImages(), second.getNumImages(), first.getNumAlphaImages(), second.getNumAlphaImages());
        __builtin_trap();
    }

    const auto secondXml = second.createXml();
    if (secondXml == nullptr || ! secondXml->isEquivalentTo (firstXml.get(), false))
        __builtin_trap();

    // The XML it writes reads back to itself.
    SxPropertySet third;
    third.restoreFromXml (*secondXml);
    const auto thirdXml = third.createXml();
    if (thirdXml == nullptr || thirdXml->toString() != secondXml->toString())
        __builtin_trap();
    return 0;
}

#include "core/SafeXml.h"
#include "core/SxPropertySet.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A property set read from XML (projects, styles, downloads) is kept in the
// stream form inside projects. Whatever XML it came from, the set must survive
// XML → set → stream → set → XML: the same pairs, and the same XML pairs for a
// set without images (which the stream form does not carry). The XML a set writes
// reads back to the same XML, images and all. A property list's order carries
// nothing (a stray key read from outside may move behind the ones the set
// writes), so the lists are compared as pairs.
namespace
{
SxPropertyValues::Pairs pairsOf (const juce::XmlElement& plist)
{
    SxPropertyValues pairs;
    if (auto* dict = plist.getFirstChildElement())
        for (auto* key = dict->getFirstChildElement(); key != nullptr; key = key->getNextElement())
            if (auto* value = key->getNextElement())
            {
                pairs.setValue (key->getAllSubText(), value->getAllSubText());
                key = value;
            }
    return pairs.getAllProperties();
}

bool samePairs (const juce::XmlElement& a, const juce::XmlElement& b)
{
    const auto first = pairsOf (a), second = pairsOf (b);
    return first.size() == second.size() && first == second;
}
} // namespace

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

    // The XML a set writes reads back to the same set: the same pairs, images too.
    {
        SxPropertySet again;
        again.restoreFromXml (*firstXml);
        const auto againXml = again.createXml();
        if (againXml == nullptr || ! samePairs (*againXml, *firstXml))
            __builtin_trap();
    }

    // The stream form holds the pairs; images ride in XML property lists only
    // (the current files keep theirs as pairs of image text).
    const auto stream = first.writeToMemory();
    SxPropertySet second;
    juce::MemoryInputStream streamIn (stream, false);
    if (! second.readFromStream (streamIn) || streamIn.getNumBytesRemaining() != 0)
        __builtin_trap();
    if (second.getAllProperties() != first.getAllProperties())
    {
        std::fprintf (stderr, "pairs from XML:\n%s\npairs from the stream:\n%s\n",
                      first.getAllProperties().getDescription().toRawUTF8(), second.getAllProperties().getDescription().toRawUTF8());
        __builtin_trap();
    }
    if (first.getNumImages() + first.getNumAlphaImages() > 0)
        return 0;

    const auto secondXml = second.createXml();
    if (secondXml == nullptr || ! samePairs (*secondXml, *firstXml))
        __builtin_trap();
    return 0;
}

#include "core/SafeXml.h"
#include "core/SxImageRecords.h"
#include "core/SxPropertySet.h"

#include <cstddef>
#include <cstdint>

// Property sets arrive from project, style and hand-over files and from
// downloaded XML. The first byte picks the reader; the rest is its input.
// Whatever the bytes, a reader must fail cleanly, and a set it produced must
// write itself out again.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto mode = data[0] & 3;
    juce::MemoryInputStream in (data + 1, size - 1, false);
    SxPropertySet set;

    switch (mode)
    {
        case 0:
            set.readFromStream (in);
            if (in.getPosition() > (juce::int64) size - 1)
                __builtin_trap();
            break;
        case 1:
        {
            if (auto xml = parseXmlText (in.readEntireStreamAsString()))
                set.restoreFromXml (*xml);
            break;
        }
        case 2:
            readImageChunk (in, nullptr);
            return 0;
        default:
            setStringProperty (set, "p_data", in.readEntireStreamAsString());
            SxImageRgbaBytes::loadFromPropertySet (set, "p", false);
            SxImageAlphaByte::loadFromPropertySet (set, "p", false);
            SxImageRgbaBytes::loadFromPropertySet (set, "p", true);
            return 0;
    }

    juce::MemoryOutputStream out;
    set.writeToStream (out);
    set.createXml();
    return 0;
}

#include "drawing/plist/SxPlistDocument.h"
#include "platform/StrictUtf8.h"

#include <cstddef>
#include <cstdint>

// Property-list documents are read from text and files of any origin.
// Whatever the bytes, loading fails cleanly or gives a document whose every
// pair can be read by index and by key.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    const auto value = platform::strictUtf8Text (text, size);
    if (! value)
        return 0;

    SxPlistDocument doc;
    if (! doc.loadFromText (*value))
        return 0;

    for (int i = 0; i < 8; ++i)
    {
        const auto key = doc.getStringAt (i);
        doc.getIntegerAt (i);
        doc.getFloatAt (i);
        doc.getBoolAt (i);
        doc.getInteger (key);
        doc.getFloat (key);
        doc.getBool (key);
    }
    return 0;
}

#include "core/StrictUtf8.h"

#include <string>

juce::String withValidUtf8 (const juce::String& text)
{
    const auto* data = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    if (isStrictUtf8 (data, size))
        return text;

    const auto sequenceLength = [] (unsigned char lead) -> size_t {
        return lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    };
    constexpr const char* replacement = "\xef\xbf\xbd"; // U+FFFD
    std::string repaired;
    repaired.reserve (size + 16);
    for (size_t i = 0; i < size;)
    {
        const auto length = sequenceLength ((unsigned char) data[i]);
        if (i + length <= size && isStrictUtf8 (data + i, length))
        {
            repaired.append (data + i, length);
            i += length;
        }
        else
        {
            // A whole sequence of the right shape (a surrogate or a value beyond
            // U+10FFFF that a juce_wchar carried in) stands for one character.
            size_t skip = 1;
            while (skip < length && i + skip < size && (((unsigned char) data[i + skip]) & 0xc0) == 0x80)
                ++skip;
            repaired.append (replacement);
            i += skip == length ? length : 1;
        }
    }
    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}

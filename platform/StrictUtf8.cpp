/*
 * Decides whether outside bytes are well-formed UTF-8 and turns them into framework strings. Both
 * conversions ask isStrictUtf8 first, so String::fromUTF8 receives accepted bytes only. They
 * differ in what follows a refusal: one reads each byte as Latin-1, the other returns nothing. No
 * state is kept between calls.
 */
#include "platform/StrictUtf8.h"

#include <cstring>
#include <limits>

namespace platform
{
namespace
{
constexpr bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }
} // namespace

bool isStrictUtf8 (const char* data, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The second byte's range carries the overlong, surrogate and
        // above-U+10FFFF rules (the well-formed table of Unicode 3.9).
        size_t extra = 0;
        // These bounds fit most lead bytes; four leads narrow them. E0 80 80 fails because 80 is
        // below a0 (overlong), and ED A0 80 fails because a0 is above 9f (the surrogate U+D800).
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead == 0xe0)
            extra = 2, low = 0xa0;
        else if (lead == 0xed)
            extra = 2, high = 0x9f;
        else if (lead >= 0xe1 && lead <= 0xef)
            extra = 2;
        else if (lead == 0xf0)
            extra = 3, low = 0x90;
        else if (lead == 0xf4)
            extra = 3, high = 0x8f;
        else if (lead >= 0xf1 && lead <= 0xf3)
            extra = 3;
        else
            return false; // a stray continuation byte, C0/C1 (always overlong) or F5 and above

        // i is below size here, so the subtraction can't wrap. E2 82 at the end leaves 2 bytes
        // while extra is 2, so the cut sequence is refused before anything past the end is read.
        if (size - i <= extra)
            return false;
        const unsigned char second = bytes[i + 1];
        if (second < low || second > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if (! isContinuation (bytes[i + k]))
                return false;
        i += extra + 1;
    }
    return true;
}

juce::String stringFromUtf8OrLatin1 (const char* data, size_t size, bool* valid)
{
    const auto length = (int) juce::jmin<size_t> (size, (size_t) std::numeric_limits<int>::max());
    if (isStrictUtf8 (data, (size_t) length))
        return juce::String::fromUTF8 (data, length);

    // The UTF-8 path leaves valid untouched, so a caller must set it to true beforehand.
    if (valid != nullptr)
        *valid = false;
    // Zero bytes can't live inside a juce::String: they are left out.
    juce::HeapBlock<juce::juce_wchar> characters ((size_t) length + 1);
    size_t count = 0;
    for (int i = 0; i < length; ++i)
        if (data[i] != 0)
            characters[count++] = (juce::juce_wchar) (unsigned char) data[i];
    // The extra element allocated above leaves room for this terminator even when no zero byte was
    // dropped.
    characters[count] = 0;
    return juce::String (juce::CharPointer_UTF32 (characters.get()));
}

std::optional<juce::String> strictUtf8Text (const char* data, size_t size)
{
    // The size test comes first because the cast to int below relies on it.
    if (size > (size_t) std::numeric_limits<int>::max() || ! isStrictUtf8 (data, size))
        return std::nullopt;
    return juce::String::fromUTF8 (data, (int) size);
}

juce::String stringFromUtf8OrLatin1 (const char* text)
{
    return text != nullptr ? stringFromUtf8OrLatin1 (text, std::strlen (text)) : juce::String();
}
} // namespace platform

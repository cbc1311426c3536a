/*
 * Applies the key to a block in place, 16 bytes at a time where SSE2 is available.
 */
#include "core/ContentContainer.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

void xorBytes (juce::uint8 key, void* block, size_t length) noexcept
{
    auto* bytes = static_cast<juce::uint8*> (block);
    size_t i = 0;

   #if defined(__SSE2__)
    constexpr size_t vectorBytes = 16;
    const auto keys = _mm_set1_epi8 ((char) key);
    // A 40-byte block takes two vector steps, leaving 8 bytes to the loop below.
    if (length >= 2 * vectorBytes)
        for (; i + vectorBytes <= length; i += vectorBytes)
        {
            auto* p = reinterpret_cast<__m128i*> (bytes + i);
            _mm_storeu_si128 (p, _mm_xor_si128 (_mm_loadu_si128 (p), keys));
        }
   #endif

    for (; i < length; ++i)
        bytes[i] ^= key;
}

/*
 * Measures the declared size against the text's length before the framework decodes anything.
 */
#include "imaging/SxBlockText.h"

bool decodeBlockText (const juce::String& text, juce::MemoryBlock& block)
{
    const int dot = text.indexOfChar ('.');
    if (dot <= 0)
        return false;
    const auto declared = text.substring (0, dot).getLargeIntValue();
    constexpr juce::int64 bitsPerCharacter = 6;
    // Rounds down: four characters carry 24 / 8 = 3 bytes, five still 3.
    const auto carried = ((juce::int64) (text.length() - dot - 1) * bitsPerCharacter) / 8;
    if (declared < 0 || declared > carried)
        return false;
    return block.fromBase64Encoding (text);
}

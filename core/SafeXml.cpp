#include "core/SafeXml.h"

#include "core/StrictUtf8.h"

namespace
{
/** A text file's bytes as text: UTF-16 with a byte-order mark, strict UTF-8
    (with or without its mark), else Windows-1252 byte for byte. */
juce::String decodeTextFile (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*> (block.getData());
    auto size = block.getSize();
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                      || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return juce::String::createStringFromData (data, (int) juce::jmin<size_t> (size, (size_t) std::numeric_limits<int>::max()));

    constexpr size_t utf8MarkSize = 3;
    if (size >= utf8MarkSize && juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += utf8MarkSize;
        size -= utf8MarkSize;
    }
    if (isStrictUtf8 (data, size))
        return juce::String::fromUTF8 (data, (int) juce::jmin<size_t> (size, (size_t) std::numeric_limits<int>::max()));

    juce::HeapBlock<juce::juce_wchar> characters (size + 1);
    size_t count = 0;
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0)
            characters[count++] = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage ((juce::uint8) data[i]);
    characters[count] = 0;
    return juce::String (juce::CharPointer_UTF32 (characters.get()));
}
} // namespace

bool hasUnsafeProcessingInstruction (const juce::String& text)
{
    auto body = text.trimStart();
    if (body.startsWith ("<?xml"))
    {
        const int end = body.indexOf ("?>");
        if (end < 0)
            return true;
        body = body.substring (end + 2);
    }
    return body.contains ("<?");
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    if (hasUnsafeProcessingInstruction (text))
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return nullptr;
    return parseXmlText (decodeTextFile (bytes));
}

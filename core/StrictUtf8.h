#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** True when the bytes are well-formed UTF-8: no overlong forms (a character in
    more bytes than it needs), no surrogates, nothing above U+10FFFF, no cut
    sequence. A zero byte is a character like any other.

    JUCE's CharPointer_UTF8::isValidString accepts overlong forms; a string made
    from them keeps the raw bytes but counts its length from the characters, so
    writing it again drops bytes (a stored terminator among them). Every place
    where outside bytes become a juce::String asks this instead. */
bool isStrictUtf8 (const char* data, size_t size) noexcept;

/** The bytes as text: UTF-8 when isStrictUtf8 accepts them, else each byte as
    one Latin-1 character (so nothing is lost and the framework's decoder never
    sees malformed text). valid, when given, is cleared for the Latin-1 case. */
juce::String stringFromUtf8OrLatin1 (const char* data, size_t size, bool* valid = nullptr);

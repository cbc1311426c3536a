#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace platform
{
/** True when the bytes are well-formed UTF-8: no overlong forms (a character in
    more bytes than it needs), no surrogates, nothing above U+10FFFF, no cut
    sequence. A zero byte is a character like any other.

    JUCE's CharPointer_UTF8::isValidString accepts overlong forms; a string made
    from them keeps the raw bytes but counts its length from the characters, so
    writing it again drops bytes (a stored terminator among them), and
    String::fromUTF8 corrupts the heap on malformed text. Every place where
    outside bytes (files, folder names, /proc, the environment) become a
    juce::String asks this instead. */
bool isStrictUtf8 (const char* data, size_t size) noexcept;

/** The bytes as text: UTF-8 when isStrictUtf8 accepts them, else each byte as
    one Latin-1 character (so nothing is lost and the framework's decoder never
    sees malformed text). valid, when given, is cleared for the Latin-1 case. */
juce::String stringFromUtf8OrLatin1 (const char* data, size_t size, bool* valid = nullptr);

/** The same for a zero-terminated C string (nullptr gives an empty string). */
juce::String stringFromUtf8OrLatin1 (const char* text);

/** The bytes as text when isStrictUtf8 accepts them, else nothing: for readers
    that refuse text which is not UTF-8 rather than guess at it. This file is the
    one place that hands bytes to String::fromUTF8. */
std::optional<juce::String> strictUtf8Text (const char* data, size_t size);
} // namespace platform

#pragma once

// The one strict UTF-8 validator lives in platform (folder listings and the
// operating-system queries need it too); core's callers keep these names.
#include "platform/StrictUtf8.h"

using platform::isStrictUtf8;
using platform::stringFromUtf8OrLatin1;

/** The text with every malformed UTF-8 sequence in its bytes (a surrogate or
    a value beyond U+10FFFF that a juce_wchar carried in, a cut or overlong
    sequence) replaced by U+FFFD; valid text comes back unchanged. What is
    stored goes through it, so a stored file never holds bytes its reader
    refuses. */
juce::String withValidUtf8 (const juce::String& text);

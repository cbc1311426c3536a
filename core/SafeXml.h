#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses XML text that came from outside (project, style, palette and
    hand-over files, downloads, child sets stored as text).

    JUCE 7.0.5's parser never returns when a processing instruction follows
    text inside an element, so a crafted file could hang the program. Our files
    never hold processing instructions beyond the leading declaration: text with
    any other "<?" is refused. Returns null for text that is not well-formed.
*/
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

/** Whether the text holds a processing instruction other than a leading XML
    declaration (or a declaration that never ends): what parseXmlText refuses,
    and what JUCE's parser may never return on. */
bool hasUnsafeProcessingInstruction (const juce::String& text);

/** Reads a file as text (UTF-8, UTF-16 with a byte-order mark, else Windows-1252)
    and parses it with parseXmlText. */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** The one door for XML text that came from outside (project, style, palette,
    settings and hand-over files, downloads, child sets stored as text).

    JUCE 7.0.5's own parser expands DOCTYPE entities without limit (a hang, a
    stack overflow, or /dev/zero read forever), reads past the end of a text
    ending in "&#x", and never returns when a processing instruction follows
    text in an element; so the text is read by expat and the element tree
    built from what it reports. The tree is the one JUCE's parser gives for
    our own files: whitespace-only text between elements is dropped, other
    text kept as it stands, anything after the root element ignored.

    Refused (null): text that is not well-formed, any DOCTYPE but the one our
    property-list writer puts at the top (which is skipped unread), entity
    declarations and references other than the five predefined ones, numeric
    references to what is not a character (surrogates, beyond U+10FFFF, junk
    digits), processing instructions other than the leading declaration, and
    anything beyond the limits below. */
namespace safexml
{
/** Far beyond any file the program writes (a project's older form carries
    its whole photograph as text). */
constexpr size_t largestText = (size_t) 256 * 1024 * 1024;
/** A file read through parseXmlFile: every settings, style, palette, hand-over
    and drawing file the program writes is far smaller; photographs never go
    into such files as text. */
constexpr size_t largestFile = (size_t) 64 * 1024 * 1024;
/** JUCE frees a tree recursively: the nesting is kept well inside the stack. */
constexpr int deepestNesting = 256;
/** Elements, attributes and text pieces together. Counted as they are made, and
    a text with more element starts than this is refused before any is made. */
constexpr size_t mostNodes = 4 * 1000 * 1000;
/** JUCE looks a new attribute up among the ones before it, so many
    attributes on one element would cost time squared. */
constexpr int mostAttributes = 64;
/** JUCE keeps attribute names in one sorted pool for the whole process and
    inserts each new one in place, so a tree naming a million attributes would
    cost time squared (and keep the names); our files name a handful. */
constexpr int mostAttributeNames = 1024;

/** The nodes (elements, attributes, text pieces) read on this thread since it
    started, each counted as it is handed on: what a text cost the parser, for
    weighing against its size. */
juce::int64 nodesReadOnThisThread() noexcept;
} // namespace safexml

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

/** A reader of XML that needs no element tree: it is told, in document order,
    what parseXmlUtf8 would build, after the same checks and under the same limits. */
class SafeXmlEvents
{
public:
    virtual ~SafeXmlEvents() = default;

    /** An element opens. The tag and the attributes (name, value, ..., null) are
        checked UTF-8; a value is turned into text with attributeText. Returning
        false stops the reading, which then fails. */
    virtual bool startElement (const char* tag, const char** attributes) = 0;
    /** The innermost open element closes. */
    virtual bool endElement() = 0;
    /** A piece of text inside an element: exactly the text elements the tree holds. */
    virtual bool text (const juce::String& text) = 0;
    /** The same piece as checked UTF-8 bytes (no zero byte among them), valid only
        during the call. A text made for each of a file's millions of pieces costs
        more than the rest of its reading, so a reader that keeps bytes takes them
        here; by default they are made into text and told to text(). */
    virtual bool textBytes (const char* utf8, size_t size);
    /** Told once before any element: the text holds at most this many elements
        (within the node budget), so a reader can make room for what it keeps at once. */
    virtual void elementsAtMost (size_t) {}

    /** An attribute value as the tree would hold it. */
    juce::String attributeText (const char* value) const;
    /** Checked UTF-8 as the tree would hold it. */
    juce::String decoded (const char* data, size_t size) const;

private:
    friend class SafeXmlEventSource;
    bool controlMarks = false;
};

/** Reads the UTF-8 bytes as parseXmlUtf8 does, telling the events; true when
    parseXmlUtf8 would have returned a tree and no event stopped the reading. */
bool readXmlEvents (const char* data, size_t size, SafeXmlEvents& events);
/** The same under a tighter node limit (elements, attributes and text pieces
    together), for a kind of file that is known to stay small. */
bool readXmlEvents (const char* data, size_t size, SafeXmlEvents& events, size_t mostNodes);
/** The same for text. */
bool readXmlEvents (const juce::String& text, SafeXmlEvents& events);

/** The same for UTF-8 bytes (an encoding the text declares is not used). */
std::unique_ptr<juce::XmlElement> parseXmlUtf8 (const char* data, size_t size);

/** Whether the text holds a processing instruction other than a leading XML
    declaration (or a declaration that never ends). */
bool hasUnsafeProcessingInstruction (const juce::String& text);

/** Reads a file as text (UTF-8, UTF-16 with a byte-order mark, else Windows-1252)
    and parses it as parseXmlText does. */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

/** Reads a file as parseXmlFile does, telling the events. */
bool readXmlFileEvents (const juce::File& file, SafeXmlEvents& events);

#include "core/SafeXml.h"

#include "core/ByteRun.h"
#include "core/StrictUtf8.h"

// Debian's expat is built with DTD support; its header declares the
// amplification limits only when told so.
#ifndef XML_DTD
 #define XML_DTD 1
#endif
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// The one DOCTYPE the program writes (property-list documents); it names no
// internal subset, and the DTD it points to is never fetched.
constexpr const char* plistDoctypeName = "plist";
constexpr const char* plistPublicId = "-//Apple//DTD PLIST 1.0//EN";
constexpr const char* plistSystemId = "http://www.apple.com/DTDs/PropertyList-1.0.dtd";

/* The framework's writer stores control characters (other than tab and line
   breaks) as numeric references such as "&#27;", which XML 1.0 and expat
   refuse; its parser read them. So our files keep loading, such references
   are carried through expat as private-use characters U+F0000 + code and
   turned back when the text is handed over. Text that holds those
   characters itself is left to expat as it stands. */
constexpr unsigned char controlMarkLead[] = { 0xf3, 0xb0, 0x80 };
constexpr size_t controlMarkSize = 4;

bool isRefusedControl (long code) noexcept
{
    return code >= 1 && code < 0x20 && code != '\t' && code != '\n' && code != '\r';
}

/** The code of a numeric reference "&#...;" starting at text[0], or -1; its length in length. */
long numericReference (const char* text, size_t available, size_t& length) noexcept
{
    if (available < 4 || text[0] != '&' || text[1] != '#')
        return -1;
    const bool hex = text[2] == 'x';
    size_t i = hex ? 3 : 2;
    long code = 0;
    const size_t firstDigit = i;
    // Two digits say all a control code needs; anything longer is not one.
    for (; i < available && i < firstDigit + 3; ++i)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i])
                              : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + digit;
    }
    if (i == firstDigit || i >= available || text[i] != ';')
        return -1;
    length = i + 1;
    return code;
}

/** The text with each control-character reference replaced by its mark;
    empty when there is none to replace (or marks are already present). */
std::string withControlMarks (const char* data, size_t size)
{
    if (memmem (data, size, controlMarkLead, sizeof (controlMarkLead)) != nullptr)
        return {};

    std::string marked;
    size_t copied = 0;
    for (const char* amp = static_cast<const char*> (std::memchr (data, '&', size)); amp != nullptr;)
    {
        const auto at = (size_t) (amp - data);
        size_t length = 0;
        const auto code = numericReference (amp, size - at, length);
        if (! isRefusedControl (code))
            length = 1;
        else
        {
            if (marked.empty())
                marked.reserve (size);
            marked.append (data + copied, at - copied);
            marked.append (reinterpret_cast<const char*> (controlMarkLead), sizeof (controlMarkLead));
            marked.push_back ((char) (0x80 + code));
            copied = at + length;
        }
        const auto next = at + length;
        amp = next < size ? static_cast<const char*> (std::memchr (data + next, '&', size - next)) : nullptr;
    }
    if (copied == 0)
        return {};
    marked.append (data + copied, size - copied);
    return marked;
}

/** Turns marks back into the control characters they stand for, in place;
    the text's new size. */
size_t removeControlMarks (char* text, size_t size)
{
    size_t out = 0;
    for (size_t i = 0; i < size;)
    {
        if (i + controlMarkSize <= size && std::memcmp (text + i, controlMarkLead, sizeof (controlMarkLead)) == 0)
        {
            text[out++] = (char) ((unsigned char) text[i + 3] - 0x80);
            i += controlMarkSize;
        }
        else
            text[out++] = text[i++];
    }
    return out;
}

thread_local juce::int64 nodesReadOnThread = 0;

/** Builds the juce::XmlElement tree from the events. */
class TreeBuilder : public SafeXmlEvents
{
public:
    std::unique_ptr<juce::XmlElement> takeResult() { return std::move (root); }

    bool startElement (const char* tag, const char** attributes) override
    {
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (tag));
        for (auto** a = attributes; a[0] != nullptr; a += 2)
        {
            const auto* id = identifierFor (a[0]);
            if (id == nullptr)
                return false;
            element->setAttribute (*id, attributeText (a[1]));
        }
        open.push_back ({ std::move (element), children.size() });
        return true;
    }

    bool endElement() override
    {
        auto closed = std::move (open.back());
        open.pop_back();

        // Appending walks the child list each time; prepending from the back keeps it linear.
        for (auto i = children.size(); i-- > closed.firstChild;)
            closed.element->prependChildElement (children[i].release());
        children.resize (closed.firstChild);

        if (open.empty())
            root = std::move (closed.element);
        else
            children.push_back (std::move (closed.element));
        return true;
    }

    bool text (const juce::String& value) override
    {
        children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (value)));
        return true;
    }

private:
    /** An element being read; its children so far are children[firstChild...]. */
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        size_t firstChild;
    };

    /** Identifiers live in the framework's global pool (a lock and a search
        each, and an insertion in place for a new name); a document repeats a
        few names many times. Null once it has named too many. */
    const juce::Identifier* identifierFor (const char* name)
    {
        if (const auto known = identifiers.find (name); known != identifiers.end())
            return &known->second;
        if (identifiers.size() >= (size_t) safexml::mostAttributeNames)
            return nullptr;
        return &identifiers.emplace (name, juce::Identifier (juce::String::fromUTF8 (name))).first->second;
    }

    std::vector<OpenElement> open;
    // The finished children of every open element, the innermost one's last.
    std::vector<std::unique_ptr<juce::XmlElement>> children;
    std::unique_ptr<juce::XmlElement> root;
    std::unordered_map<std::string, juce::Identifier> identifiers;
};

struct ParserDeleter
{
    void operator() (XML_Parser p) const noexcept { XML_ParserFree (p); }
};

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

/** Checks what expat reports and hands it on as events. */
class SafeXmlEventSource
{
public:
    SafeXmlEventSource (XML_Parser p, bool marked, SafeXmlEvents& e, size_t nodeLimit)
        : parser (p), events (e), mostNodes (nodeLimit)
    {
        events.controlMarks = marked;
    }

    // The thread's count is a thread-local, which costs a lookup each time: it
    // takes the reading's nodes once, at the end.
    ~SafeXmlEventSource() { nodesReadOnThread += (juce::int64) nodeCount; }

    bool succeeded() const noexcept { return finished && ! refused; }

    static void XMLCALL onStartElement (void* data, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<SafeXmlEventSource*> (data)->startElement (name, attributes);
    }

    static void XMLCALL onEndElement (void* data, const XML_Char*)
    {
        static_cast<SafeXmlEventSource*> (data)->endElement();
    }

    static void XMLCALL onCharacters (void* data, const XML_Char* text, int length)
    {
        auto& self = *static_cast<SafeXmlEventSource*> (data);
        if (self.active() && self.depth > 0)
            self.text.append (text, (size_t) length);
    }

    static void XMLCALL onStartCdata (void* data)
    {
        auto& self = *static_cast<SafeXmlEventSource*> (data);
        if (self.active())
            self.flushText();
    }

    static void XMLCALL onEndCdata (void* data)
    {
        // JUCE's parser makes each CDATA section a text element of its own, kept even when blank.
        auto& self = *static_cast<SafeXmlEventSource*> (data);
        if (self.active())
            self.addText (true);
    }

    static void XMLCALL onProcessingInstruction (void* data, const XML_Char*, const XML_Char*)
    {
        static_cast<SafeXmlEventSource*> (data)->refuse();
    }

    static void XMLCALL onStartDoctype (void* data, const XML_Char* name, const XML_Char* systemId,
                                        const XML_Char* publicId, int hasInternalSubset)
    {
        const auto same = [] (const XML_Char* a, const char* b) { return a != nullptr && std::strcmp (a, b) == 0; };
        if (hasInternalSubset != 0 || ! same (name, plistDoctypeName) || ! same (publicId, plistPublicId)
            || ! same (systemId, plistSystemId))
            static_cast<SafeXmlEventSource*> (data)->refuse();
    }

    static void XMLCALL onEntityDeclaration (void* data, const XML_Char*, int, const XML_Char*, int,
                                             const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<SafeXmlEventSource*> (data)->refuse();
    }

    static void XMLCALL onSkippedEntity (void* data, const XML_Char*, int)
    {
        static_cast<SafeXmlEventSource*> (data)->refuse();
    }

    static int XMLCALL onExternalEntity (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        return XML_STATUS_ERROR;
    }

private:
    // Expat may still report an event or two after it was told to stop.
    bool active() const noexcept { return ! refused && ! finished; }

    void refuse()
    {
        if (! refused)
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }
    }

    bool count (size_t nodes)
    {
        nodeCount += nodes;
        if (nodeCount > mostNodes)
            refuse();
        return ! refused;
    }

    /** Expat hands over only well-formed UTF-8, but JUCE's decoder must never
        see anything else, so it is checked again at the door. */
    bool checked (const char* data, size_t size)
    {
        if (size > (size_t) std::numeric_limits<int>::max() || ! isStrictUtf8 (data, size))
        {
            refuse();
            return false;
        }
        return true;
    }

    void startElement (const XML_Char* name, const XML_Char** attributes)
    {
        if (! active())
            return;
        flushText();
        if (refused || depth >= safexml::deepestNesting || ! count (1))
            return refuse();
        if (! checked (name, std::strlen (name)))
            return;

        int attributeCount = 0;
        for (auto** a = attributes; a[0] != nullptr; a += 2)
        {
            if (++attributeCount > safexml::mostAttributes || ! count (1))
                return refuse();
            if (! checked (a[0], std::strlen (a[0])) || ! checked (a[1], std::strlen (a[1])))
                return;
        }
        if (! events.startElement (name, attributes))
            return refuse();
        ++depth;
    }

    void endElement()
    {
        if (! active() || depth == 0)
            return;
        flushText();
        if (refused)
            return;
        if (! events.endElement())
            return refuse();
        if (--depth == 0)
        {
            finished = true;
            // JUCE's parser ignores whatever follows the root element.
            XML_StopParser (parser, XML_FALSE);
        }
    }

    /** Character data between tags (comments leave it in one piece) becomes
        one text piece, unless it is only whitespace. */
    void flushText()
    {
        // Most elements follow another element, with no text between them.
        if (text.size() != 0)
            addText (false);
    }

    void addText (bool evenIfBlank)
    {
        const auto size = text.size();
        if (depth == 0 || (size == 0 && ! evenIfBlank))
        {
            text.clear();
            return;
        }
        // The blank space that lays out a file's elements is dropped without being decoded;
        // a text holding a visible ASCII character is not blank, so the decoded text need
        // not be searched again.
        auto* bytes = text.data();
        bool layoutOnly = true, visible = false;
        for (size_t i = 0; i < size && ! visible; ++i)
        {
            const auto c = (unsigned char) bytes[i];
            visible = c > ' ' && c < 0x7f;
            layoutOnly = layoutOnly && (c == ' ' || c == '\n' || c == '\t' || c == '\r');
        }
        if (! evenIfBlank && layoutOnly)
        {
            text.clear();
            return;
        }
        if (! checked (bytes, size))
            return;
        // The bytes stay where they are until the next character event.
        text.clear();
        auto length = size;
        if (events.controlMarks && std::memchr (bytes, (char) controlMarkLead[0], size) != nullptr)
            length = removeControlMarks (bytes, size);
        if (! evenIfBlank && ! visible
            && ! juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length)).containsNonWhitespaceChars())
            return;
        if (count (1) && ! events.textBytes (bytes, length))
            refuse();
    }

    XML_Parser parser;
    SafeXmlEvents& events;
    const size_t mostNodes;
    int depth = 0;
    ByteRun text;
    size_t nodeCount = 0;
    bool refused = false, finished = false;
};

juce::int64 safexml::nodesReadOnThisThread() noexcept
{
    return nodesReadOnThread;
}

juce::String SafeXmlEvents::decoded (const char* data, size_t size) const
{
    if (controlMarks && std::memchr (data, (char) controlMarkLead[0], size) != nullptr)
    {
        std::string unmarked (data, size);
        unmarked.resize (removeControlMarks (unmarked.data(), unmarked.size()));
        return juce::String::fromUTF8 (unmarked.data(), (int) unmarked.size());
    }
    // Checked already (every text and attribute is, at the door): no second validity scan.
    return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + size));
}

bool SafeXmlEvents::textBytes (const char* utf8, size_t size)
{
    return text (juce::String (juce::CharPointer_UTF8 (utf8), juce::CharPointer_UTF8 (utf8 + size)));
}

juce::String SafeXmlEvents::attributeText (const char* value) const
{
    return decoded (value, std::strlen (value));
}

/** The element starts ('<' not followed by '/') in the text, counted up to one
    beyond the node budget: a text with more is refused in one quick pass rather
    than after millions of elements were built and freed again. */
size_t countElementStarts (const char* data, size_t size, size_t mostNodes) noexcept
{
    size_t starts = 0;
    for (const char* p = data; p != nullptr;)
    {
        const auto left = size - (size_t) (p - data);
        p = static_cast<const char*> (std::memchr (p, '<', left));
        if (p == nullptr)
            break;
        ++p;
        if ((size_t) (p - data) < size && *p != '/' && ++starts > mostNodes)
            break;
    }
    return starts;
}

bool readXmlEvents (const char* data, size_t size, SafeXmlEvents& events)
{
    return readXmlEvents (data, size, events, safexml::mostNodes);
}

bool readXmlEvents (const char* data, size_t size, SafeXmlEvents& events, size_t mostNodes)
{
    mostNodes = std::min (mostNodes, safexml::mostNodes);
    if (data == nullptr || size > safexml::largestText)
        return false;
    const auto elementStarts = countElementStarts (data, size, mostNodes);
    if (elementStarts > mostNodes)
        return false;
    events.elementsAtMost (elementStarts);

    // JUCE's parser allows blank space before the declaration; expat does not.
    while (size > 0 && (*data == ' ' || *data == '\t' || *data == '\r' || *data == '\n'))
    {
        ++data;
        --size;
    }
    if (size == 0)
        return false;

    const auto marked = withControlMarks (data, size);
    if (! marked.empty())
    {
        data = marked.data();
        size = marked.size();
    }

    // The bytes are UTF-8 whatever the text says: files in other encodings were decoded already.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return false;
    auto* p = parser.get();

    SafeXmlEventSource source (p, ! marked.empty(), events, mostNodes);
    XML_SetUserData (p, &source);
    XML_SetElementHandler (p, SafeXmlEventSource::onStartElement, SafeXmlEventSource::onEndElement);
    XML_SetCharacterDataHandler (p, SafeXmlEventSource::onCharacters);
    XML_SetCdataSectionHandler (p, SafeXmlEventSource::onStartCdata, SafeXmlEventSource::onEndCdata);
    XML_SetProcessingInstructionHandler (p, SafeXmlEventSource::onProcessingInstruction);
    XML_SetStartDoctypeDeclHandler (p, SafeXmlEventSource::onStartDoctype);
    XML_SetEntityDeclHandler (p, SafeXmlEventSource::onEntityDeclaration);
    XML_SetSkippedEntityHandler (p, SafeXmlEventSource::onSkippedEntity);
    XML_SetExternalEntityRefHandler (p, SafeXmlEventSource::onExternalEntity);
    XML_SetParamEntityParsing (p, XML_PARAM_ENTITY_PARSING_NEVER);
#ifdef XML_DTD
    // Entity declarations are refused before use; this stays as a second wall.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification (p, 2.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold (p, 1024 * 1024);
#endif

    XML_Parse (p, data, (int) size, XML_TRUE);
    return source.succeeded();
}

bool readXmlEvents (const juce::String& text, SafeXmlEvents& events)
{
    // A juce::String holds no zero byte; strlen is much faster than counting its characters.
    const auto* bytes = text.toRawUTF8();
    return readXmlEvents (bytes, std::strlen (bytes), events);
}

std::unique_ptr<juce::XmlElement> parseXmlUtf8 (const char* data, size_t size)
{
    TreeBuilder builder;
    if (! readXmlEvents (data, size, builder))
        return nullptr;
    return builder.takeResult();
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    // A juce::String holds no zero byte; strlen is much faster than counting its characters.
    const auto* bytes = text.toRawUTF8();
    return parseXmlUtf8 (bytes, std::strlen (bytes));
}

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

bool readXmlFileEvents (const juce::File& file, SafeXmlEvents& events)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) safexml::largestFile)
        return false;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;

    // Strict UTF-8, the common case, goes to the parser without a copy.
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    constexpr size_t utf8MarkSize = 3;
    const bool utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                                     || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));
    if (! utf16 && size >= utf8MarkSize && juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += utf8MarkSize;
        size -= utf8MarkSize;
    }
    if (! utf16 && isStrictUtf8 (data, size) && std::memchr (data, 0, size) == nullptr)
        return readXmlEvents (data, size, events);
    return readXmlEvents (decodeTextFile (bytes), events);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    TreeBuilder builder;
    if (! readXmlFileEvents (file, builder))
        return nullptr;
    return builder.takeResult();
}

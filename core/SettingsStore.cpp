#include "core/SettingsStore.h"

#include "core/SafeXml.h"
#include "core/StrictUtf8.h"
#include "platform/FileReplace.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The framework's properties layout.
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

juce::String quoted (const juce::File& f) { return "\"" + f.getFullPathName() + "\""; }

/** Whether the framework writes a character of element text as it stands. */
bool writtenAsItStands (uint32_t c)
{
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alphanumeric || (c != 0 && c < 128 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", (int) c) != nullptr);
}

/** Appends text escaped as the framework's XML writer escapes it. */
void appendEscaped (std::string& out, const juce::String& text, bool changeNewLines)
{
    for (auto t = text.getCharPointer();;)
    {
        const auto c = (uint32_t) t.getAndAdvance();
        if (c == 0)
            return;
        if (writtenAsItStands (c))
        {
            out += (char) c;
            continue;
        }
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '>': out += "&gt;"; break;
            case '<': out += "&lt;"; break;
            case '\n':
            case '\r':
                if (! changeNewLines)
                {
                    out += (char) c;
                    break;
                }
                [[fallthrough]];
            default:
                out += "&#" + std::to_string (c) + ";";
                break;
        }
    }
}

/** The values of a settings file read without building its element tree. A
    value held as a child element, as older builds stored it, keeps its first
    child written as the framework's single-line XML text, straight from the
    reader's events. Tags match in any case, as the framework's reader matched
    them, and names and attributes with theirs. */
class ValuesReader : public SafeXmlEvents
{
public:
    juce::StringArray names, texts;

    bool startElement (const char* tag, const char** attributes) override
    {
        ++depth;
        if (depth == 1 && ! juce::String (tag).equalsIgnoreCase (fileTag))
            return false;
        if (depth == 2)
        {
            inValue = juce::String (tag).equalsIgnoreCase (valueTag);
            if (inValue)
            {
                name = {};
                valueText = {};
                child = FirstChild::none;
                written.clear();
                open.clear();
                for (auto** a = attributes; a[0] != nullptr; a += 2)
                {
                    if (std::strcmp (a[0], nameAttribute) == 0)
                        name = attributeText (a[1]);
                    else if (std::strcmp (a[0], valueAttribute) == 0)
                        valueText = attributeText (a[1]);
                }
            }
        }
        else if (depth >= 3 && inValue)
        {
            if (! open.empty())
            {
                startContent();
                openElement (tag, attributes);
            }
            else if (depth == 3 && child == FirstChild::none)
            {
                child = FirstChild::element;
                openElement (tag, attributes);
            }
        }
        return true;
    }

    bool endElement() override
    {
        if (depth >= 3 && ! open.empty())
        {
            if (open.back().hasContent)
                written.append ("</").append (open.back().tag).append (">");
            else
                written += "/>";
            open.pop_back();
        }
        if (depth == 2 && inValue && name.isNotEmpty())
        {
            names.add (name);
            texts.add (child != FirstChild::none ? stringFromUtf8OrLatin1 (written.data(), written.size()) : valueText);
        }
        if (depth == 2)
            inValue = false;
        --depth;
        return true;
    }

    bool text (const juce::String& piece) override
    {
        if (! open.empty())
        {
            startContent();
            appendEscaped (written, piece, false);
        }
        else if (depth == 2 && inValue && child == FirstChild::none)
        {
            child = FirstChild::text;
            appendEscaped (written, piece, false);
        }
        return true;
    }

    void elementsAtMost (size_t elements) override
    {
        names.ensureStorageAllocated ((int) elements);
        texts.ensureStorageAllocated ((int) elements);
    }

private:
    void openElement (const char* tag, const char** attributes)
    {
        written.append ("<").append (tag);
        for (auto** a = attributes; a[0] != nullptr; a += 2)
        {
            written.append (" ").append (a[0]).append ("=\"");
            appendEscaped (written, attributeText (a[1]), true);
            written += '"';
        }
        open.push_back ({ tag, false });
    }

    /** The innermost open element gets content: its start tag is closed. */
    void startContent()
    {
        if (! open.back().hasContent)
        {
            written += '>';
            open.back().hasContent = true;
        }
    }

    enum class FirstChild { none, text, element };

    /** An element of a value's first child whose end has not come yet. */
    struct OpenElement
    {
        std::string tag;
        bool hasContent;
    };

    int depth = 0;
    bool inValue = false;
    juce::String name, valueText;
    FirstChild child = FirstChild::none;
    std::string written;
    std::vector<OpenElement> open;
};
} // namespace

SettingsStore::SettingsStore (const juce::File& fileToUse, const Options& o)
    : file (fileToUse), options (o)
{
    SxPropertyValues values;
    loaded = file == juce::File() || readFile (file, values);
    if (loaded)
    {
        swapPairsWith (values); // what was read is not a change to save
        return;
    }

    const auto prefix = "Corvella Pro: the settings file " + quoted (file) + " could not be read";
    if (options.doNotSave)
    {
        // A run that only reads (beside a window the user works in) leaves the file alone.
        std::cerr << (prefix + "; the default settings are used.").toStdString() << std::endl;
        return;
    }

    const auto aside = file.getSiblingFile (file.getFileName() + ".damaged").getNonexistentSibling (false);
    if (file.moveFileTo (aside))
    {
        damaged = aside;
        std::cerr << (prefix + " and was moved to " + quoted (aside) + "; the default settings are used.").toStdString()
                  << std::endl;
    }
    else
    {
        // Neither read nor moved: this run keeps its settings in memory rather than write over it.
        options.doNotSave = true;
        std::cerr << (prefix + "; the default settings are used and not saved.").toStdString() << std::endl;
    }
}

SettingsStore::~SettingsStore()
{
    stopTimer();
    saveIfNeeded();
}

bool SettingsStore::readFile (const juce::File& source, SxPropertyValues& values)
{
    values.clear();
    if (! source.exists())
        return true;
    if (source.isDirectory() || source.getSize() > largestFile)
        return false;

    juce::MemoryBlock bytes;
    if (! source.loadFileAsData (bytes))
        return false;
    if (bytes.isEmpty())
        return true;

    // The file is written as UTF-8; anything else is not a settings file of ours.
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    constexpr size_t utf8MarkSize = 3;
    if (size >= utf8MarkSize && juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += utf8MarkSize;
        size -= utf8MarkSize;
    }
    if (! isStrictUtf8 (data, size))
        return false;

    // One reader for every file: nothing it refuses goes on to the whole element tree.
    ValuesReader reader;
    if (! readXmlEvents (data, size, reader, (size_t) mostNodes))
        return false;
    values.setPairs (reader.names, reader.texts);
    return true;
}

bool SettingsStore::fitsReadLimits (const juce::String& fileText, int values)
{
    // The root, and each value's element with its two attributes.
    return (juce::int64) fileText.getNumBytesAsUTF8() <= largestFile && 1 + 3 * (juce::int64) values <= mostNodes;
}

juce::String SettingsStore::createFileText() const
{
    const auto values = getAllProperties();

    juce::XmlElement doc (fileTag);
    // Appending walks the list of children, so the list is built from its end.
    for (int i = values.size(); --i >= 0;)
    {
        auto* e = new juce::XmlElement (valueTag);
        // Text the file's reader refuses (a lone surrogate) would cost every setting next time.
        e->setAttribute (nameAttribute, withValidUtf8 (values.getAllKeys()[i]));
        e->setAttribute (valueAttribute, withValidUtf8 (values.getAllValues()[i]));
        doc.prependChildElement (e);
    }
    // The framework's default text format, as the files were always written.
    return doc.toString();
}

bool SettingsStore::needsToBeSaved() const
{
    const juce::ScopedLock lock (getLock());
    return needsWriting;
}

void SettingsStore::setNeedsToBeSaved (bool needsToBeSaved)
{
    const juce::ScopedLock lock (getLock());
    needsWriting = needsToBeSaved;
}

bool SettingsStore::saveIfNeeded()
{
    const juce::ScopedLock lock (getLock());
    return ! needsWriting || save();
}

juce::Result SettingsStore::getLastWriteResult() const
{
    const juce::ScopedLock lock (getLock());
    return lastWrite;
}

bool SettingsStore::save()
{
    const juce::ScopedLock lock (getLock());
    stopTimer();

    if (options.doNotSave || file == juce::File() || file.isDirectory())
        return false;
    // A folder made is not yet a file written: the failure reported stays reported.
    if (const auto folder = platform::createFolder (file.getParentDirectory()); folder.failed())
        return wrote (folder);
    lastWrite = juce::Result::ok();

    const auto text = createFileText();
    // A file the reader would set aside costs every setting at the next start: the
    // old file stays, and these values live on in memory.
    if (! fitsReadLimits (text, size()))
        return false;
    if (! wrote (platform::replaceFileWithData (file, text.toRawUTF8(), text.getNumBytesAsUTF8())))
        return false;
    needsWriting = false;
    return true;
}

bool SettingsStore::wrote (juce::Result result)
{
    lastWrite = result;
    if (result.wasOk())
    {
        lastReported.clear();
        return true;
    }
    // Every change restarts the timer: a disk that stays full would otherwise be
    // reported again a few seconds after each one.
    if (result.getErrorMessage() != lastReported)
    {
        lastReported = result.getErrorMessage();
        if (options.onWriteFailed)
            options.onWriteFailed (result);
    }
    return false;
}

void SettingsStore::propertyChanged()
{
    {
        const juce::ScopedLock lock (getLock());
        needsWriting = true;
    }
    if (options.millisecondsBeforeSaving > 0)
        startTimer (options.millisecondsBeforeSaving);
    else if (options.millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void SettingsStore::timerCallback()
{
    saveIfNeeded();
}

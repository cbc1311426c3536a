/*
 * Turns server text, stored property files and pictures into checked values for the online
 * services, and writes them back to disk. Lists are split into lines, addresses reduced to names
 * and numbers, and names tested before they become file names. Property sets travel through XML,
 * and pictures through JPEG in base-64 text. Bad input is answered with false, an empty string or
 * a null image, so callers test the result and need no exception handling for it.
 */
#include "app/services/ServiceFiles.h"

#include "core/SafeXml.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/JpegImageFormat.h"
#include "platform/FileReplace.h"
#include "platform/FolderListing.h"
#include "platform/StrictUtf8.h"

#include <algorithm>

namespace servicefiles
{
namespace
{
constexpr int longestName = 100;
constexpr float storedPictureQuality = 0.8f;
constexpr int xmlLineWidth = 60;
/** Far beyond any JPEG of a news or notification picture. */
constexpr juce::int64 largestStoredPicture = 32 * 1024 * 1024;
} // namespace

bool isSafeName (const juce::String& name)
{
    // The length is tested as well as the characters, because callers add an extension to the name
    // and use the result as a file name.
    if (name.isEmpty() || name.length() > longestName)
        return false;
    for (auto c : name)
    {
        // The dot is not accepted, so the extension comes from the caller alone, as in name +
        // ".newsObject".
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
        if (! ok)
            return false;
    }
    return true;
}

juce::StringArray splitListLines (const juce::String& text)
{
    // Each line is made once from its span: a string appended to character by
    // character copies all it holds each time.
    juce::StringArray lines;
    auto start = text.getCharPointer();
    auto finish = [&] (juce::String::CharPointerType end) {
        // Adds the span only when it holds something. For "a\r\nb" the CR closes "a", the LF finds
        // start equal to end and adds nothing, and the call after the loop adds "b".
        if (end != start)
            lines.add (juce::String (start, end));
    };
    auto p = text.getCharPointer();
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '\n' || c == '\r')
        {
            finish (p); // CR LF gives an empty line between them, which is skipped
            start = p + 1;
        }
    }
    // The last line may have no line break after it.
    finish (p);
    return lines;
}

juce::String nameFromUrl (const juce::String& url)
{
    const auto segment = url.fromLastOccurrenceOf ("/", false, false);
    // Only the last dot counts: "x/b.tar.gz" gives "b.tar", which isSafeName() then refuses.
    // Without any '/' the whole text is the segment.
    const int dot = segment.lastIndexOfChar ('.');
    return dot >= 0 ? segment.substring (0, dot) : segment;
}

int leadingNumber (const juce::String& name)
{
    // Digits beyond what an int holds are not a number we use; stop before overflowing.
    constexpr int longestDigits = 9;
    // "12abc" gives 1, then 12, and stops at 'a'. Of "1234567890" only the first nine digits are
    // used, giving 123456789; the largest nine-digit value, 999999999, still fits an int.
    int value = 0, digits = 0;
    for (auto c : name)
    {
        if (c < '0' || c > '9' || digits == longestDigits)
            break;
        value = value * 10 + (int) (c - '0');
        ++digits;
    }
    return value;
}

juce::StringArray splitEntries (const juce::String& list)
{
    // Every comma separates two entries, so "a,", ",a" and "a,,b" carry an empty
    // one (which matches every product); only an empty list has no entries.
    juce::StringArray entries;
    if (list.isEmpty())
        return entries;
    int start = 0;
    for (;;)
    {
        const int comma = list.indexOfChar (start, ',');
        // For "a, b" the comma at 1 ends the first entry, start becomes 2, and the rest " b" is
        // trimmed to "b". With no further comma the entry runs to the end of the list.
        entries.add (list.substring (start, comma < 0 ? list.length() : comma).trim());
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return entries;
}

bool containsAnyEntry (const juce::String& productId, const juce::StringArray& entries)
{
    const auto product = productId.toLowerCase().trim();
    // This is a substring test, not equality: the entry "pro" matches the product "MyPro2". With
    // no entries at all the answer is false.
    for (const auto& e : entries)
        if (product.contains (e.toLowerCase().trim()))
            return true;
    return false;
}

juce::String textFromBody (const std::string& body)
{
    // Invalid bytes and an empty body give the same empty string, so a caller can't tell them
    // apart.
    auto text = platform::strictUtf8Text (body.data(), body.size());
    return text ? *text : juce::String();
}

bool readPropertySet (const juce::String& xmlText, SxPropertyValues& set)
{
    // Cleared before parsing, so that a failure can't leave values from an earlier use of the set.
    set.clear();
    auto xml = parseXmlText (xmlText);
    if (xml == nullptr)
        return false;
    set.restoreFromXml (*xml);
    return true;
}

bool readPropertySetFile (const juce::File& file, SxPropertyValues& set)
{
    set.clear();
    // A missing file is reported like an unreadable one. Callers that ignore the result, such as
    // SxNewsController::countUnread(), simply go on with an empty set.
    if (! file.existsAsFile())
        return false;
    auto xml = parseXmlFile (file);
    if (xml == nullptr)
        return false;
    set.restoreFromXml (*xml);
    return true;
}

juce::Result writePropertySetFile (const juce::File& file, const SxPropertyValues& set)
{
    auto xml = set.createXml ("PROPERTIES");
    if (xml == nullptr)
        return juce::Result::fail ("The settings could not be put into XML.");
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = xmlLineWidth;
    const auto text = xml->toString (format);
    // The folder has to exist before the replacement is written; a failure here is returned with
    // the folder's path.
    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("The folder " + file.getParentDirectory().getFullPathName() + " could not be created.");
    const auto bytes = text.toStdString();
    return platform::replaceFileWithData (file, bytes.data(), bytes.size());
}

juce::String encodePicture (const juce::Image& picture)
{
    if (! picture.isValid() || picture.getWidth() <= 0 || picture.getHeight() <= 0)
        return {};
    JpegImageFormat jpeg;
    jpeg.setQuality (storedPictureQuality);
    juce::MemoryOutputStream out;
    if (! jpeg.writeImageToStream (picture, out))
        return {};
    // JUCE's own text form, "<byte count>.<digits>", not standard base-64. decodePicture() relies
    // on that leading count.
    return out.getMemoryBlock().toBase64Encoding();
}

juce::Image decodePicture (const juce::String& text)
{
    // The text starts with the byte count, which JUCE allocates before it reads
    // a digit: a stored count is checked first.
    const auto count = text.upToFirstOccurrenceOf (".", false, false);
    // At most nine digits are read as a number, then compared with the limit of 33554432 bytes:
    // "33554432." passes and "33554433." is refused before any memory is set aside.
    if (count.isEmpty() || ! count.containsOnly ("0123456789") || count.length() > 9
        || count.getLargeIntValue() > largestStoredPicture)
        return {};
    juce::MemoryBlock bytes;
    if (! bytes.fromBase64Encoding (text))
        return {};
    return imageformats::loadFrom (bytes.getData(), bytes.getSize());
}

juce::Image decodePictureBytes (const std::string& bytes)
{
    if (bytes.empty())
        return {};
    return imageformats::loadFrom (bytes.data(), bytes.size());
}

std::vector<juce::File> listFilesSorted (const juce::File& folder, const juce::String& wildcard)
{
    std::vector<juce::File> files;
    // The match is case-sensitive: "*.newsObject" doesn't find "12.NEWSOBJECT".
    for (auto& f : platform::listFiles (folder, {}))
        if (f.getFileName().matchesWildcard (wildcard, false))
            files.push_back (f);
    // Names are compared as text, so "10.newsObject" comes before "9.newsObject". Callers that
    // need numeric order sort again, as SxNewsController does by newsID.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return files;
}
} // namespace servicefiles

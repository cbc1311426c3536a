#include "workspace/browser/StyleOrder.h"

#include "core/StrictUtf8.h"

#include <string>

namespace styleorder
{
namespace
{
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Compares two digit runs by value without converting them (runs may exceed
// every integer type): leading zeros skipped, then the longer run is larger,
// then the first differing digit decides.
int compareDigitRuns (juce::String::CharPointerType& a, juce::String::CharPointerType& b)
{
    while (*a == '0' && isDigit (a[1])) ++a;
    while (*b == '0' && isDigit (b[1])) ++b;

    int lengthA = 0, lengthB = 0, firstDifference = 0;
    for (;;)
    {
        const bool digitA = isDigit (*a), digitB = isDigit (*b);
        if (! digitA && ! digitB)
            break;
        if (digitA && digitB && firstDifference == 0)
            firstDifference = (int) *a - (int) *b;
        if (digitA) { ++a; ++lengthA; }
        if (digitB) { ++b; ++lengthB; }
    }
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    return firstDifference < 0 ? -1 : (firstDifference > 0 ? 1 : 0);
}

juce::juce_wchar lowered (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::toLowerCase (c);
}

juce::juce_wchar asItStands (juce::juce_wchar c) noexcept
{
    return c;
}

// Digits have no case, so the digit runs compare as they stand.
template <juce::juce_wchar (*caseOf) (juce::juce_wchar) noexcept>
int compareIn (const juce::String& first, const juce::String& second)
{
    auto a = first.getCharPointer(), b = second.getCharPointer();

    for (;;)
    {
        if (a.isEmpty() || b.isEmpty())
            return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;

        const bool digitA = isDigit (*a), digitB = isDigit (*b);
        if (digitA && digitB)
        {
            if (const int order = compareDigitRuns (a, b))
                return order;
            continue;
        }
        if (digitA != digitB)
            return digitA ? -1 : 1;
        const auto ca = caseOf (*a), cb = caseOf (*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++a;
        ++b;
    }
}

/** Text gathered as bytes becomes a string once, when whole: a juce::String
    grown a character at a time finds its end and is copied again at each step,
    which costs the square of its length. */
juce::String fromBytes (const std::string& bytes)
{
    return stringFromUtf8OrLatin1 (bytes.data(), bytes.size());
}
} // namespace

int compareNames (const juce::String& a, const juce::String& b)
{
    // Lowered as they are compared: no copies, and the first difference ends it.
    return compareIn<lowered> (a, b);
}

void sortFiles (juce::Array<juce::File>& files)
{
    // Each name is lowered once, not once per comparison.
    std::vector<std::pair<juce::String, juce::File>> keyed;
    keyed.reserve ((size_t) files.size());
    for (const auto& file : files)
        keyed.emplace_back (file.getFileName().toLowerCase(), file);
    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& x, const auto& y)
                      { return compareIn<asItStands> (x.first, y.first) < 0; });
    files.clearQuick();
    for (const auto& entry : keyed)
        files.add (entry.second);
}

juce::StringArray parseFavourites (const juce::String& text)
{
    juce::StringArray names;
    // Split, not cut out by search: a favourite whose name contains an earlier
    // one must come back whole. The marks are ASCII, which no byte of a longer
    // UTF-8 character is, so the bytes are split as they stand.
    std::string name;
    const auto trimmed = text.trim();
    const auto* bytes = trimmed.toRawUTF8();
    for (size_t i = 0, size = trimmed.getNumBytesAsUTF8(); i < size; ++i)
    {
        const char c = bytes[i];
        if (c == '\\' && i + 1 < size)
            name += bytes[++i];
        else if (c == ';')
        {
            if (! name.empty())
                names.add (fromBytes (name));
            name.clear();
        }
        else
            name += c;
    }
    return names;
}

juce::String formatFavourites (const juce::StringArray& names)
{
    std::string text;
    for (const auto& name : names)
    {
        if (juce::CharacterFunctions::isWhitespace (name[0]))
            text += '\\';
        for (const char* p = name.toRawUTF8(); *p != 0; ++p)
        {
            if (*p == ';' || *p == '\\')
                text += '\\';
            text += *p;
        }
        text += ';';
    }
    return fromBytes (text);
}
} // namespace styleorder

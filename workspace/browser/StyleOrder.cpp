#include "workspace/browser/StyleOrder.h"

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

// Both names already in lower case.
int compareLowered (const juce::String& lowerA, const juce::String& lowerB)
{
    auto a = lowerA.getCharPointer(), b = lowerB.getCharPointer();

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
        if (*a != *b)
            return *a < *b ? -1 : 1;
        ++a;
        ++b;
    }
}
} // namespace

int compareNames (const juce::String& a, const juce::String& b)
{
    return compareLowered (a.toLowerCase(), b.toLowerCase());
}

void sortFiles (juce::Array<juce::File>& files)
{
    // Each name is lowered once, not once per comparison.
    std::vector<std::pair<juce::String, juce::File>> keyed;
    keyed.reserve ((size_t) files.size());
    for (const auto& file : files)
        keyed.emplace_back (file.getFileName().toLowerCase(), file);
    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& x, const auto& y)
                      { return compareLowered (x.first, y.first) < 0; });
    files.clearQuick();
    for (const auto& entry : keyed)
        files.add (entry.second);
}

juce::StringArray parseFavourites (const juce::String& text)
{
    juce::StringArray names;
    // Split, not cut out by search: a favourite whose name contains an earlier
    // one must come back whole.
    juce::String name;
    const auto trimmed = text.trim();
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c == '\\' && ! p.isEmpty())
            name << p.getAndAdvance();
        else if (c == ';')
        {
            if (name.isNotEmpty())
                names.add (name);
            name.clear();
        }
        else
            name << c;
    }
    return names;
}

juce::String formatFavourites (const juce::StringArray& names)
{
    juce::String text;
    for (const auto& name : names)
    {
        bool first = true;
        for (auto p = name.getCharPointer(); ! p.isEmpty(); first = false)
        {
            const auto c = p.getAndAdvance();
            if (c == ';' || c == '\\' || (first && juce::CharacterFunctions::isWhitespace (c)))
                text << '\\';
            text << c;
        }
        text << ";";
    }
    return text;
}
} // namespace styleorder

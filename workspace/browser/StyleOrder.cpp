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
} // namespace

int compareNames (const juce::String& nameA, const juce::String& nameB)
{
    const auto lowerA = nameA.toLowerCase(), lowerB = nameB.toLowerCase();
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

void sortFiles (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& x, const juce::File& y)
                      { return compareNames (x.getFileName(), y.getFileName()) < 0; });
}

juce::StringArray parseFavourites (const juce::String& text)
{
    juce::StringArray names;
    auto rest = text.trim();
    // Split, not cut out by search: a favourite whose name contains an earlier
    // one must come back whole.
    while (rest.containsChar (';'))
    {
        const auto name = rest.upToFirstOccurrenceOf (";", false, false);
        rest = rest.fromFirstOccurrenceOf (";", false, false);
        if (name.isNotEmpty())
            names.add (name);
    }
    return names;
}

juce::String formatFavourites (const juce::StringArray& names)
{
    juce::String text;
    for (const auto& name : names)
        text << name << ";";
    return text;
}
} // namespace styleorder

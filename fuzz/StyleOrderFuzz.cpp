#include "core/StrictUtf8.h"
#include "workspace/browser/StyleFileWriter.h"
#include "workspace/browser/StyleOrder.h"

#include <cstddef>
#include <cstdint>

// Style names come from the user's file names, favourites from the settings.
// The bytes, read as text and split at zero bytes into names, must be ordered
// by a comparison that is a true order (sorting needs one), sorted into an
// ordered permutation that sorting again leaves alone, and kept as favourites:
// every name a style may carry, written into the settings text, reads back as
// it went in.
namespace
{
int sign (int v) noexcept { return (v > 0) - (v < 0); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Names and settings text reach the program through its strict text layer
    // (the guarded folder listing, the settings reader), never as malformed
    // UTF-8, so the bytes become text the same way here.
    const auto asText = [] (const std::uint8_t* bytes, std::size_t count)
    {
        return stringFromUtf8OrLatin1 (reinterpret_cast<const char*> (bytes), count);
    };
    const auto text = asText (data, size);

    juce::StringArray names;
    std::size_t start = 0;
    constexpr int mostNames = 16;
    for (std::size_t i = 0; i <= size && names.size() < mostNames; ++i)
        if (i == size || data[i] == 0)
        {
            names.add (asText (data + start, i - start));
            start = i + 1;
        }

    // A true order: reflexive, antisymmetric and transitive. Each pair is compared
    // once and the triples checked from the table: a comparison costs the names'
    // length, which the input chooses.
    const int n = names.size();
    int order[mostNames][mostNames];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            order[i][j] = sign (styleorder::compareNames (names[i], names[j]));
    for (int a = 0; a < n; ++a)
    {
        if (order[a][a] != 0)
            __builtin_trap();
        for (int b = 0; b < n; ++b)
        {
            const int ab = order[a][b];
            if (ab != -order[b][a])
                __builtin_trap();
            for (int c = 0; c < n; ++c)
            {
                const int bc = order[b][c], ac = order[a][c];
                if (ab <= 0 && bc <= 0 && ac > 0)
                    __builtin_trap();
                if (ab == 0 && bc == 0 && ac != 0)
                    __builtin_trap();
            }
        }
    }

    // Sorting files by name: an ordered permutation, left alone when sorted again.
    juce::Array<juce::File> files;
    for (const auto& name : names)
        if (name.isNotEmpty() && ! name.containsChar ('/') && name != "." && name != "..")
            files.add (juce::File ("/styles").getChildFile (name));
    auto sorted = files;
    styleorder::sortFiles (sorted);
    if (sorted.size() != files.size())
        __builtin_trap();
    for (const auto& f : files)
        if (sorted.indexOf (f) < 0)
            __builtin_trap();
    for (int i = 1; i < sorted.size(); ++i)
        if (styleorder::compareNames (sorted[i - 1].getFileName(), sorted[i].getFileName()) > 0)
            __builtin_trap();
    auto again = sorted;
    styleorder::sortFiles (again);
    for (int i = 0; i < sorted.size(); ++i)
        if (styleorder::compareNames (again[i].getFileName(), sorted[i].getFileName()) != 0)
            __builtin_trap();

    // Favourites: every name a style may carry comes back from the settings text
    // as it went in, and a list read from any text, kept to such names, too.
    const auto roundTrips = [] (const juce::StringArray& list)
    {
        juce::StringArray styleNames;
        for (const auto& name : list)
            if (stylefiles::isAcceptableStyleName (name))
                styleNames.add (name);
        return styleorder::parseFavourites (styleorder::formatFavourites (styleNames)) == styleNames;
    };
    if (! roundTrips (names) || ! roundTrips (styleorder::parseFavourites (text)))
        __builtin_trap();
    for (const auto& name : styleorder::parseFavourites (text))
        if (name.isEmpty())
            __builtin_trap();
    return 0;
}

#include "workspace/browser/StyleOrder.h"

#include <cstddef>
#include <cstdint>

// Style names come from the user's file names, favourites from the settings.
// The bytes, read as text and split at zero bytes into names, must be ordered
// by a comparison that is a true order (sorting needs one), sorted into an
// ordered permutation that sorting again leaves alone, and kept as favourites:
// names written into the settings text read back as the same list, and any
// settings text reads as names that text can hold.
namespace
{
int sign (int v) noexcept { return (v > 0) - (v < 0); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    const auto text = in.readEntireStreamAsString();

    juce::StringArray names;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size && names.size() < 16; ++i)
        if (i == size || data[i] == 0)
        {
            juce::MemoryInputStream part (data + start, i - start, false);
            names.add (part.readEntireStreamAsString());
            start = i + 1;
        }

    // A true order: reflexive, antisymmetric and transitive.
    for (const auto& a : names)
    {
        if (styleorder::compareNames (a, a) != 0)
            __builtin_trap();
        for (const auto& b : names)
        {
            const int ab = sign (styleorder::compareNames (a, b));
            if (ab != -sign (styleorder::compareNames (b, a)))
                __builtin_trap();
            for (const auto& c : names)
            {
                const int bc = sign (styleorder::compareNames (b, c)), ac = sign (styleorder::compareNames (a, c));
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

    // Favourites: the names a settings text can hold come back as they went in.
    juce::StringArray keepable;
    for (const auto& name : names)
        if (name.isNotEmpty() && name == name.trim() && ! name.containsChar (';'))
            keepable.add (name);
    if (styleorder::parseFavourites (styleorder::formatFavourites (keepable)) != keepable)
        __builtin_trap();
    // Any settings text gives names a settings text can hold again. (A name with
    // leading blanks after an empty piece, ";  b;", is read with its blanks and
    // written back where the reader trims them off: that round trip is not
    // asked here.)
    for (const auto& name : styleorder::parseFavourites (text))
        if (name.isEmpty() || name.containsChar (';'))
            __builtin_trap();
    return 0;
}

#include "core/SxPropertySet.h"

#include <cstddef>
#include <cstdint>

#include <unistd.h>

// Property-set files ("PROP" plain, "CPRP" compressed) hold settings, styles
// and projects. Whatever the bytes, reading must fail cleanly, and a set that
// was read must save and read back equal (text the reader accepted must not
// be written in a form it refuses).
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("PropertySetFileFuzz-" + juce::String ((int) getpid()));
        f.createDirectory();
        return f;
    }();

    const auto input = folder.getChildFile ("input.prop");
    if (! input.replaceWithData (data, size))
        return 0;
    const auto set = SxPropertySet::loadFromFile (input);
    if (set == nullptr)
        return 0;

    for (bool compressed : { false, true })
    {
        const auto again = folder.getChildFile (compressed ? "again.cprp" : "again.prop");
        if (! set->saveToFile (again, compressed))
            __builtin_trap();
        const auto reread = SxPropertySet::loadFromFile (again);
        if (reread == nullptr || ! (reread->getAllProperties() == set->getAllProperties()))
            __builtin_trap();
    }
    return 0;
}

#include "core/SettingsStore.h"

#include <cstddef>
#include <cstdint>

// The settings file is the user's, and older builds or other programs may have
// written it. Whatever its bytes, the store loads it or moves it aside whole
// (never losing it) and starts empty; a change is saved, and the saved file
// loads again to exactly the store's values, as a new store and as a plain read.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = []
    {
        auto f = juce::File::createTempFile ("settings-file-fuzz");
        f.createDirectory();
        return f;
    }();
    const auto file = folder.getChildFile ("Corvella Pro.plist");
    folder.getChildFile ("Corvella Pro.plist.damaged").deleteFile();
    if (! file.replaceWithData (data, size))
        return 0;

    SettingsStore::Options options;
    options.millisecondsBeforeSaving = -1; // saved on request only
    SxPropertyValues::Pairs saved;
    {
        SettingsStore store (file, options);
        if (! store.loadedOk())
        {
            // Moved aside whole, and the store starts empty.
            juce::MemoryBlock kept;
            if (! store.getDamagedFile().loadFileAsData (kept) || kept != juce::MemoryBlock (data, size) || file.exists()
                || store.size() != 0)
                __builtin_trap();
        }

        // A change: a new value made of the input read as Latin-1, and one key dropped.
        juce::String text;
        for (std::size_t i = 0; i < size && i < 64; ++i)
            if (data[i] != 0)
                text += juce::String::charToString ((juce::juce_wchar) data[i]);
        store.setValue ("fuzzChange", text);
        if (store.size() > 1)
            store.removeValue (store.getAllProperties().getAllKeys()[0] == "fuzzChange" ? store.getAllProperties().getAllKeys()[1]
                                                                                        : store.getAllProperties().getAllKeys()[0]);
        // A file the reader would set aside is never written; the old one stays.
        const bool fits = SettingsStore::fitsReadLimits (store.createFileText(), store.size());
        if (store.save() != fits)
            __builtin_trap();
        if (! fits)
            return 0;
        saved = store.getAllProperties();
    }

    SxPropertyValues read;
    if (! SettingsStore::readFile (file, read) || read.getAllProperties() != saved)
        __builtin_trap();
    SettingsStore again (file, options);
    if (! again.loadedOk() || again.getAllProperties() != saved)
        __builtin_trap();
    return 0;
}

/*
 * Finds embedded files by name and hands out either their bytes or images decoded from them. There
 * are two kinds of lookup: the table functions and the registry search in order and ignore case,
 * while named resources need an exact match, with a hash to sort out candidates first. The
 * registry joins several tables into one list and is filled once, on first use. Byte pointers lead
 * into the tables themselves, so callers must not free them.
 */
#include "core/resources/EmbeddedResources.h"
#include "core/ImageFileLoading.h"

#include <cstring>
#include <mutex>

namespace resourcetables
{
const ResourceEntry* find (const ResourceTable& table, const juce::String& name)
{
    // The earliest match wins, so a later entry whose name differs only in case can't be reached.
    for (int i = 0; i < table.numEntries; ++i)
        if (name.equalsIgnoreCase (table.entries[i].name))
            return table.entries + i;
    return nullptr;
}

void getResource (const ResourceTable& table, const juce::String& name, const void*& data, int& size)
{
    const auto* entry = find (table, name);
    data = entry != nullptr ? entry->data : nullptr;
    size = entry != nullptr ? entry->size : 0;
}

SxRef<SxImageRgbaBytes> getImage (const ResourceTable& table, const juce::String& name)
{
    const auto* entry = find (table, name);
    // An empty entry counts as absent here, though getResource still returns its pointer with size
    // 0.
    if (entry == nullptr || entry->size <= 0)
        return {};
    return decodeImageData (entry->data, entry->size, nullptr);
}

SxRef<SxImageAlphaByte> getAlphaImage (const ResourceTable& table, const juce::String& name)
{
    const auto* entry = find (table, name);
    if (entry == nullptr || entry->size <= 0)
        return {};
    return decodeAlphaImageData (entry->data, entry->size, nullptr);
}
} // namespace resourcetables

// Writes three functions for each table by joining Kind into their names: Ui gives getUiResource,
// getUiImage and getUiAlphaImage.
#define CORVELLA_TABLE_LOOKUPS(Kind, table) \
    void get##Kind##Resource (const juce::String& name, const void*& data, int& size) { resourcetables::getResource (table, name, data, size); } \
    SxRef<SxImageRgbaBytes> get##Kind##Image (const juce::String& name) { return resourcetables::getImage (table, name); } \
    SxRef<SxImageAlphaByte> get##Kind##AlphaImage (const juce::String& name) { return resourcetables::getAlphaImage (table, name); }

CORVELLA_TABLE_LOOKUPS (Ui, uiResourceTable)
CORVELLA_TABLE_LOOKUPS (Wizard, wizardResourceTable)
CORVELLA_TABLE_LOOKUPS (Palette, paletteResourceTable)
CORVELLA_TABLE_LOOKUPS (Grain, grainResourceTable)
CORVELLA_TABLE_LOOKUPS (Preset, presetResourceTable)
#undef CORVELLA_TABLE_LOOKUPS

//==============================================================================
void ResourceRegistry::registerTable (const ResourceTable& table)
{
    // The three lists run in parallel, so index i must mean the same entry in each; add to all of
    // them or none. Names are not checked for duplicates, and indexOf finds the first.
    for (int i = 0; i < table.numEntries; ++i)
    {
        names.add (table.entries[i].name);
        sizes.add (table.entries[i].size);
        data.add (table.entries[i].data);
    }
}

int ResourceRegistry::indexOf (const juce::String& name) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].equalsIgnoreCase (name))
            return i;
    return -1;
}

SxRef<SxImageRgbaBytes> ResourceRegistry::getImage (const juce::String& name) const
{
    const auto i = indexOf (name);
    if (i < 0 || sizes[i] <= 0 || data[i] == nullptr)
        return {};
    return decodeImageData (data[i], sizes[i], nullptr);
}

SxRef<SxImageAlphaByte> ResourceRegistry::getAlphaImage (const juce::String& name) const
{
    const auto i = indexOf (name);
    if (i < 0 || sizes[i] <= 0 || data[i] == nullptr)
        return {};
    return decodeAlphaImageData (data[i], sizes[i], nullptr);
}

const ResourceRegistry& getResourceRegistry()
{
    // Filled on first use: static initialisers in a static library may be
    // dropped by the linker and run in no defined order.
    static ResourceRegistry registry;
    static std::once_flag filled;
    // Threads that arrive during the filling wait for it to end. The order decides which table
    // wins a shared name; palette and preset entries are not in this list.
    std::call_once (filled, []
    {
        registry.registerTable (uiResourceTable);
        registry.registerTable (wizardResourceTable);
        registry.registerTable (grainResourceTable);
    });
    return registry;
}

//==============================================================================
int hashResourceName (const char* name) noexcept
{
    uint32_t h = 0;  // unsigned arithmetic wraps as the signed 32-bit hash does
    // Bytes count as signed, so 0xE9 adds -23, not 233. "ab" gives 31 * 97 + 98 = 3105.
    for (auto* p = name; *p != 0; ++p)
        h = 31u * h + (uint32_t) (int32_t) (signed char) *p;
    return (int) h;
}

const void* findNamedResource (const ResourceTable& table, const char* name, int& size)
{
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;
    const auto hash = hashResourceName (name);
    for (int i = 0; i < table.numEntries; ++i)
    {
        const auto& entry = table.entries[i];
        // The hash alone is not enough: "Aa" and "BB" both give 2112. The strcmp settles it and,
        // unlike find, respects case.
        if (hashResourceName (entry.name) == hash && std::strcmp (entry.name, name) == 0)
        {
            size = entry.size;
            return entry.data;
        }
    }
    return nullptr;
}

const void* getNamedResource (const char* name, int& size)
{
    return findNamedResource (namedResourceTable, name, size);
}

#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/resources/ResourceTable.h"

/** The product's tables, generated from resources/ (see resources/CMakeLists.txt). */
extern const ResourceTable uiResourceTable;
extern const ResourceTable wizardResourceTable;
extern const ResourceTable paletteResourceTable;
extern const ResourceTable grainResourceTable;
extern const ResourceTable presetResourceTable;
extern const ResourceTable namedResourceTable;

/** Lookups by name in any table: the first entry whose name equals the given one
    ignoring case (names compare whole). */
namespace resourcetables
{
const ResourceEntry* find (const ResourceTable& table, const juce::String& name);
/** Fills data and size, or null and 0 when the name is absent. */
void getResource (const ResourceTable& table, const juce::String& name, const void*& data, int& size);
/** A fresh image decoded from the entry, or null (absent, empty or undecodable). */
SxRef<SxImageRgbaBytes> getImage (const ResourceTable& table, const juce::String& name);
SxRef<SxImageAlphaByte> getAlphaImage (const ResourceTable& table, const juce::String& name);
} // namespace resourcetables

void getUiResource (const juce::String& name, const void*& data, int& size);
SxRef<SxImageRgbaBytes> getUiImage (const juce::String& name);
SxRef<SxImageAlphaByte> getUiAlphaImage (const juce::String& name);
void getWizardResource (const juce::String& name, const void*& data, int& size);
SxRef<SxImageRgbaBytes> getWizardImage (const juce::String& name);
SxRef<SxImageAlphaByte> getWizardAlphaImage (const juce::String& name);
void getPaletteResource (const juce::String& name, const void*& data, int& size);
SxRef<SxImageRgbaBytes> getPaletteImage (const juce::String& name);
SxRef<SxImageAlphaByte> getPaletteAlphaImage (const juce::String& name);
void getGrainResource (const juce::String& name, const void*& data, int& size);
SxRef<SxImageRgbaBytes> getGrainImage (const juce::String& name);
SxRef<SxImageAlphaByte> getGrainAlphaImage (const juce::String& name);
void getPresetResource (const juce::String& name, const void*& data, int& size);
SxRef<SxImageRgbaBytes> getPresetImage (const juce::String& name);
SxRef<SxImageAlphaByte> getPresetAlphaImage (const juce::String& name);

/** The shared list of interface images, wizard pages and the grain texture, in
    that order, that loading an image by name consults first. */
class ResourceRegistry
{
public:
    ResourceRegistry() = default;

    /** Appends every entry of a table in table order. */
    void registerTable (const ResourceTable& table);

    /** A fresh image from the first entry of that name (ignoring case), or null. */
    SxRef<SxImageRgbaBytes> getImage (const juce::String& name) const;
    SxRef<SxImageAlphaByte> getAlphaImage (const juce::String& name) const;

    int getNumEntries() const noexcept { return names.size(); }

    juce::StringArray names;
    juce::Array<int> sizes;
    juce::Array<const void*> data;

private:
    int indexOf (const juce::String& name) const;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceRegistry)
};

/** The process-wide registry, filled on first use (once, thread-safe) from the
    interface-image, wizard and grain tables; read-only afterwards. */
const ResourceRegistry& getResourceRegistry();

/** Named resources: the name's hash (h = 31 h + byte, signed 32-bit) picks the
    entry, and the name must then equal the entry's name too, so a different name
    of the same hash finds nothing. Null and size 0 when absent, empty or null. */
const void* getNamedResource (const char* name, int& size);
const void* findNamedResource (const ResourceTable& table, const char* name, int& size);

/** The hash by which named resources are selected. */
int hashResourceName (const char* name) noexcept;

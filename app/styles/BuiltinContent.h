#pragma once

#include "core/resources/ResourceTable.h"

#include <juce_core/juce_core.h>

/** The factory styles and palettes carried inside the application, written
    into the user's folders where the style browser and the palette list read
    them like any user file. Every file goes through a temporary file and a
    rename, so an interrupted install never leaves half a style; files of
    other names in the folders are left alone. */
namespace builtincontent
{
struct InstallReport
{
    int filesWritten = 0;
    /** Names of the files that could not be written. */
    juce::StringArray failures;

    bool ok() const noexcept { return failures.isEmpty(); }
    void add (const InstallReport& other);
};

/** "<app data>/EffectPresets" and "<app data>/ColorPalettes". */
juce::File getEffectPresetFolder();
juce::File getColorPaletteFolder();

/** Writes every entry of the table into the folder under its name. */
InstallReport writeTable (const ResourceTable& table, const juce::File& folder);

/** The built-in styles, then the palettes, when the style folder does not
    exist yet or force is set; otherwise nothing (neither is written). */
InstallReport installEffectPresets (bool force);

/** Every built-in palette, overwriting palettes of those names. */
InstallReport installColorPalettes();

/** The text that tells the user which files failed (empty when none did). */
juce::String describeFailures (const InstallReport& report);
} // namespace builtincontent

#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The user's settings file: XML in the framework's properties format, saved
    3000 ms after the last change, kept for the whole run.

    JUCE loads the file with its XML parser, which hangs on a processing
    instruction after element text and corrupts the heap on malformed UTF-8
    (and takes the binary path for a "PROP" header); so the file is checked
    first, and one it refuses is moved aside with one line on standard error,
    leaving the defaults. JUCE's save parses every value as XML too, so a value
    that could hang that parser is never kept. Pending changes are saved when
    the object goes (at quit), not lost in the last three seconds. */
class AppSettings
{
public:
    /** With savesChanges false (a batch run, which may run beside a window
        the user works in) the file is only read: changes stay in memory and
        a refused file is left where it is. */
    explicit AppSettings (const juce::File& file, bool savesChanges = true);
    ~AppSettings();

    /** "<application data>/Corvella Pro/Corvella Pro.plist". */
    static juce::File defaultFile();

    juce::PropertiesFile& getUserSettings() noexcept;

    /** Where a refused file was moved to; a non-existent file when none was. */
    const juce::File& getSetAsideFile() const noexcept { return setAside; }

    /** Whether JUCE may open the file: missing, empty, or strict UTF-8 XML of
        the properties format that our guarded parser accepts. */
    static bool isSafeToOpen (const juce::File& file);

    /** Whether JUCE's save could hang on this value (a processing instruction
        anywhere but a leading declaration). */
    static bool couldHangXmlParser (const juce::String& value);

    static constexpr int saveDelayMs = 3000;

private:
    class GuardedPropertiesFile;
    juce::File setAside;
    std::unique_ptr<GuardedPropertiesFile> properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSettings)
};

#pragma once

#include "core/SettingsStore.h"

#include <memory>

/** The user's settings file, "<application data>/Corvella Pro/Corvella Pro.plist",
    kept for the whole run: saved 3000 ms after the last change and when the
    object goes (at quit), so the last three seconds are not lost.

    The store reads the file through the guarded XML reader and never parses a
    value as XML; a file it cannot read is moved aside as "<name>.damaged"
    with one line on standard error, leaving the defaults.

    A write that fails is told once for each new reason, in one alert
    ("Could Not Save Settings") shown from the message loop, never from inside
    the save (a timer's callback, a window's teardown). Once the object is
    going (at quit) nothing is shown: a failure not yet shown, or one met by the
    last save, is one line on standard error. */
class AppSettings
{
public:
    /** With savesChanges false (a batch run, which may run beside a window
        the user works in) the file is only read: changes stay in memory and
        a damaged file is left where it is. */
    explicit AppSettings (const juce::File& file, bool savesChanges = true);
    ~AppSettings();

    /** "<application data>/Corvella Pro/Corvella Pro.plist". */
    static juce::File defaultFile();

    SettingsStore& getUserSettings() noexcept { return *properties; }

    /** Where a damaged file was moved to; a non-existent file when none was. */
    const juce::File& getSetAsideFile() const noexcept { return properties->getDamagedFile(); }

    static constexpr int saveDelayMs = 3000;
    static constexpr const char* saveFailedTitle = "Could Not Save Settings";

private:
    /** Shared with the alerts posted to the message loop, which may outlive this object. */
    struct FailureNotice;
    std::shared_ptr<FailureNotice> notice;
    std::unique_ptr<SettingsStore> properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSettings)
};

#pragma once

#include "core/SxPropertyValues.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

/** The user's settings: text values under text keys, kept in an XML file of
    the framework's properties layout (a "PROPERTIES" root holding
    <VALUE name="..." val="..."/> elements), which older builds wrote through
    the framework's properties class and still read.

    The framework's class parses every value as XML when it saves (a value
    holding entity declarations hangs every save) and reads the file with its
    own parser; here values are only ever text, the file is read through
    core/SafeXml and written through a temporary file and a rename.

    A file that exists but does not load (not strict UTF-8, not XML of this
    layout, larger or of more nodes than any settings file) is moved aside with a ".damaged"
    suffix, never deleted, and the store starts empty, saying so in one line
    on standard error. A store that does not save leaves such a file where it
    is; one whose file could not be moved keeps its changes in memory.

    Getters and setters are those of the framework's property set (keys
    compared with their case), so call sites read as they did with the
    framework's class; reading and saving cost time in proportion to the
    values, however many a file holds. */
class SettingsStore : public SxPropertyValues, private juce::Timer
{
public:
    struct Options
    {
        /** After a change the file is saved this much later (restarted by
            each change); 0 saves at once, a negative value only on request
            and when the store goes. */
        int millisecondsBeforeSaving = 3000;
        /** A read-only store: changes stay in memory. */
        bool doNotSave = false;
        /** Told why a write of the file failed (getLastWriteResult), once for
            each new reason: a save that fails again the same way says nothing
            more, until a write has succeeded. Called on the saving thread
            (the timer's is the message thread) and from the destructor, so it
            must not wait for a person. */
        std::function<void (const juce::Result&)> onWriteFailed;
    };

    SettingsStore (const juce::File& file, const Options& options);
    /** Saves what is pending. */
    ~SettingsStore() override;

    const juce::File& getFile() const noexcept { return file; }

    /** Where a damaged file was moved to; a non-existent file when none was. */
    const juce::File& getDamagedFile() const noexcept { return damaged; }

    /** False when the file existed but did not load. */
    bool loadedOk() const noexcept { return loaded; }

    bool needsToBeSaved() const;
    void setNeedsToBeSaved (bool needsToBeSaved);

    /** Saves when something changed since the last save; true when nothing
        needed saving or the save succeeded. */
    bool saveIfNeeded();

    /** Writes the file now; false when the store does not save, the write failed,
        or the file would be beyond what readFile takes (the old file stays). */
    bool save();

    /** Why the last write of the file failed (worded as platform::cannotWrite
        words it), or ok when it was written or never tried. */
    juce::Result getLastWriteResult() const;

    /** The file's text for these values: the layout today's and older builds read. */
    juce::String createFileText() const;

    /** Reads a settings file's values; false (and nothing read) when it does
        not load. A missing or empty file loads as no values. */
    static bool readFile (const juce::File& file, SxPropertyValues& values);

    /** The program writes some 35 values of at most a path's length each (a few
        kilobytes, the style favourites a line of names); a file beyond these
        limits is not ours and is set aside unread, so a start never pays for
        reading one. The size allows thousands of favourite styles. */
    static constexpr juce::int64 largestFile = 1024 * 1024;
    /** Elements, attributes and text pieces: each value is three (its element and
        two attributes), so this holds ten times the values the program writes. */
    static constexpr int mostNodes = 1024;

    /** Whether a file of this text (as createFileText makes it for this many
        values) is within what readFile takes. */
    static bool fitsReadLimits (const juce::String& fileText, int values);

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    bool wrote (juce::Result result);

    juce::File file, damaged;
    Options options;
    bool loaded = true;
    bool needsWriting = false;
    juce::Result lastWrite = juce::Result::ok();
    juce::String lastReported;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsStore)
};

#pragma once

#include "core/SxPropertyValues.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Told when the colour history changes. edited is true after a user's add,
    remove or clear, false after a list was read from a project. */
class ColorHistoryChangedCallback
{
public:
    virtual ~ColorHistoryChangedCallback() = default;
    virtual void colourHistoryChanged (std::vector<juce::uint32> colours, bool edited) {}
};

/** The recently used colours (packed colour words, alpha in the low byte),
    newest first, mirrored in the history file after every change and stored in
    every project. A zero word marks an empty slot.

    The main component carries one as a base; message thread only. */
class ColorHistoryAddon
{
public:
    ColorHistoryAddon();
    ~ColorHistoryAddon();

    static constexpr int capacity = 27;

    /** A project or history holding more than this many colours is refused as damaged. */
    static constexpr int maximumStoredColours = 4096;

    /** Replaces the one callback (null removes it). */
    void setCallback (ColorHistoryChangedCallback* callback);
    /** Removes the callback only when it is still the caller's own, so that a
        widget going away cannot unhook its successor. */
    void clearCallback (ColorHistoryChangedCallback* owner);
    ColorHistoryChangedCallback* getCallback() const noexcept { return callback; }

    std::vector<juce::uint32> getColours() const { return colours; }

    /** Puts a colour not yet listed first, trims to the capacity, saves and notifies. */
    void addColour (juce::uint32 colour);
    /** Removes every listed copy (walking once), appending a zero entry for each. */
    void removeColour (juce::uint32 colour);
    /** capacity zero entries; notifies, then saves. */
    void clear();
    /** Takes any list (a loaded palette) and saves it; no notification. */
    void setColours (std::vector<juce::uint32> newColours);

    /** The project form: "totalColors", then "ColorRed0", "ColorGreen0", … */
    void writeToPropertySet (SxPropertyValues& set) const;
    /** Reads the project form (missing count 27, missing components 0), notifies
        with edited false and saves. A count beyond maximumStoredColours (or
        negative) is refused and the history stays as it was; false then. */
    bool readFromPropertySet (const SxPropertyValues& set);

    /** Appends capacity entries from the history file; a missing or unreadable
        file reads as zero entries. Neither saves nor notifies. */
    void load();
    /** Writes the list to the history file; false when the write failed. */
    bool save();

    /** "<application data>/Color History.plist". */
    static juce::File getHistoryFile();

private:
    void notify (bool edited);

    ColorHistoryChangedCallback* callback = nullptr;
    std::vector<juce::uint32> colours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorHistoryAddon)
};

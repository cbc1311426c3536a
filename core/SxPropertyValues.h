#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

/** Text values under text keys, in the order the keys were first set, keys
    compared with their case: the framework's property set, with the same
    getters and setters, over storage that stays fast when a file holds many
    keys. The framework's class searches its keys one by one on every get and
    set, so filling it from a file of n keys costs n² comparisons; here the
    pairs are kept in order beside a hash index of the keys (seeded per process,
    so no file can choose keys that share one hash), and a get or set costs the
    length of its key. Removing pairs, one or a list in one pass, rebuilds the
    index and so costs every pair.

    The lock guards each get and set; several pairs changed together (filling
    from a file) are changed under one hold of it. */
class SxPropertyValues
{
public:
    SxPropertyValues();
    SxPropertyValues (const SxPropertyValues& other);
    /** Copies the pairs and tells propertyChanged, as the framework's class does. */
    SxPropertyValues& operator= (const SxPropertyValues& other);
    virtual ~SxPropertyValues();

    juce::String getValue (juce::StringRef key, const juce::String& defaultValue = {}) const noexcept;
    int getIntValue (juce::StringRef key, int defaultValue = 0) const noexcept;
    double getDoubleValue (juce::StringRef key, double defaultValue = 0.0) const noexcept;
    /** A stored value counts as true when its integer text is not 0. */
    bool getBoolValue (juce::StringRef key, bool defaultValue = false) const noexcept;
    bool containsKey (juce::StringRef key) const noexcept;
    /** getValue with an empty default. */
    juce::String operator[] (juce::StringRef key) const { return getValue (key); }

    /** Stores the value's text under the key (in place when the key exists, else
        last). An empty key is ignored. Tells propertyChanged when the text changed. */
    void setValue (juce::StringRef key, const juce::var& value);
    void removeValue (juce::StringRef key);
    /** Removes every pair whose key is listed, in one pass. */
    void removeValues (const juce::StringArray& keys);
    void clear();

    /** Sets keys[i] to values[i] for each i in order, under one hold of the lock;
        empty keys are ignored. Tells propertyChanged once when anything changed. */
    void setPairs (const juce::StringArray& keys, const juce::StringArray& values);

    /** Copies every pair of the source into this set, one set per pair. */
    void addAllPropertiesFrom (const SxPropertyValues& source);

    int size() const noexcept;
    /** The key and value of the pair at an index (empty strings out of range). */
    juce::String getKey (int index) const;
    juce::String getValueAt (int index) const;

    /** The pairs as a read-only list (a copy of the pairs taken under the lock). */
    class Pairs
    {
    public:
        Pairs() = default;
        Pairs (const Pairs&) = default;
        // A copy handed out by getAllProperties is no way to change a set: use setAllProperties.
        Pairs& operator= (const Pairs&) & = default;
        int size() const noexcept { return (int) keys.size(); }
        const juce::StringArray& getAllKeys() const noexcept { return keys; }
        const juce::StringArray& getAllValues() const noexcept { return values; }
        /** Equal when both hold the same keys with the same values, in any order. */
        bool operator== (const Pairs& other) const;
        bool operator!= (const Pairs& other) const { return ! operator== (other); }
        juce::String getDescription() const;

    private:
        friend class SxPropertyValues;
        juce::StringArray keys, values;
    };
    Pairs getAllProperties() const;

    /** Replaces every pair by those listed, in their order; a later repeat of a key
        sets that key's value in place. */
    void setAllProperties (const Pairs& pairs);

    /** The framework's XML layout of a property set: an element of the given name
        holding <VALUE name="..." val="..."/> per pair, in order. (SxPropertySet's
        own createXml and restoreFromXml write and read the property list instead.) */
    std::unique_ptr<juce::XmlElement> createXml (const juce::String& nodeName) const;
    /** Replaces the pairs with the VALUE elements (both attributes present) of that layout. */
    void restoreFromXml (const juce::XmlElement& xml);

    /** Equal when both hold the same keys with the same values, in any order. */
    bool hasSamePairs (const SxPropertyValues& other) const;

    const juce::CriticalSection& getLock() const noexcept { return lock; }

protected:
    /** Called after a change (not while the lock is held by the change itself). */
    virtual void propertyChanged() {}

    /** Sets a pair without telling propertyChanged; the caller holds the lock.
        Returns true when the text changed. */
    bool setPairLocked (const juce::String& key, const juce::String& value);

    /** Makes room for this many pairs in all, so that filling grows nothing. */
    void reservePairs (int count);

    /** Exchanges the pairs with another set's, telling neither. */
    void swapPairsWith (SxPropertyValues& other);

private:
    /** The hash index of the keys: each pair's hash (in pair order) and an open
        table of slots, each holding the pair's index beside the high half of its
        hash, so a probe compares key bytes only when the hashes agree, and growing
        the table, copying it or taking a pair out never hashes a key again. */
    class KeyIndex
    {
    public:
        static juce::uint64 hashOf (std::string_view key) noexcept;
        /** The index of the pair whose key (in keys) is the one given, or -1. */
        int find (std::string_view key, juce::uint64 hash, const juce::StringArray& keys) const noexcept;
        /** Indexes the next pair, whose key is not indexed yet. */
        void add (juce::uint64 hash);
        /** Makes room for this many pairs in all, so filling grows nothing. */
        void reserve (size_t pairs);
        /** Forgets the pairs whose flag is set; the others keep their order. */
        void removeFlagged (const std::vector<bool>& removed);
        void clear() noexcept;
        void swap (KeyIndex& other) noexcept;

    private:
        void rebuild (size_t slotCount);
        void place (juce::uint64 hash, size_t pairIndex) noexcept;

        std::vector<juce::uint64> hashes;
        std::vector<juce::uint64> slots; // 0 when free, else the hash's high half | (pair index + 1)
    };

    int indexOfLocked (juce::StringRef key) const noexcept;

    juce::CriticalSection lock;
    juce::StringArray keys, values;
    KeyIndex index;

    JUCE_LEAK_DETECTOR (SxPropertyValues)
};

/* Typed setters and readers of property-set values. Values are always text,
   and these texts are a stored format: integers in decimal, floats (widened to
   double) in the general format with 6 significant digits, booleans "1"/"0",
   colours as four integer entries. JUCE 7's own var-to-text differs, and the C
   library's %g follows the locale, so numbers go through formatSxNumber. */

/** Locale-independent "%g" text of a double with 6 significant digits
    (0.5, 0.333333, 1.5e+06, -1e-07, inf, nan). */
juce::String formatSxNumber (double value);

void setStringProperty (SxPropertyValues& set, const juce::String& key, const juce::String& value);
void setIntProperty (SxPropertyValues& set, const juce::String& key, int value);
void setFloatProperty (SxPropertyValues& set, const juce::String& key, float value);
void setBoolProperty (SxPropertyValues& set, const juce::String& key, bool value);

/** Stores the red, green, blue and alpha bytes of a packed colour word under
    key + ".r", ".g", ".b" and ".a". */
void setColourProperty (SxPropertyValues& set, const juce::String& key, juce::uint32 colour);

/** The packed colour stored by setColourProperty; each missing channel takes the
    default's byte, each stored integer is cut to its low byte. */
juce::uint32 getColourProperty (const SxPropertyValues& set, const juce::String& key, juce::uint32 defaultColour);

#pragma once

#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

#include <memory>

/** A small typed property list held as a "dict" element whose children
    alternate between a "key" element and a value element ("string",
    "integer", "float" or "bool"); pair i is child 2i and child 2i + 1.

    Text from outside is parsed by parseXmlText/parseXmlFile (the framework's
    own parser can hang on crafted text). Getters never look at the value
    element's name: its text is converted by the getter's type. Setting a key
    again appends a second pair; lookups by key find the first.
*/
class SxPlistDocument
{
public:
    SxPlistDocument();
    ~SxPlistDocument();

    /** Takes the text's "dict" element, or the first "dict" child of its element
        (a standard list with a plist element around the dict). False, keeping the
        current contents, when the text is not XML or holds no dict. */
    bool loadFromText (const juce::String& text);

    /** Remembers the path and loads the file as loadFromText; false, keeping the
        current contents, when the file is missing or unreadable. */
    bool loadFromFile (const juce::String& path);

    /** Writes the XML declaration, the property-list document type and the dict
        through a temporary file that then replaces the target. False when the
        file could not be written (the old one is kept). */
    bool saveToFile (const juce::String& path) const;

    bool isLoaded() const noexcept { return root != nullptr; }

    void setString (const juce::String& key, const juce::String& value);
    void setInteger (const juce::String& key, int value);
    void setFloat (const juce::String& key, float value);
    void setBool (const juce::String& key, bool value);

    /** The value of pair index, or the type's default (empty, 0, false) when
        there is no such pair. */
    juce::String getStringAt (int index) const;
    int getIntegerAt (int index) const;
    float getFloatAt (int index) const;
    /** "0"/"1", or "true"/"false" in any letter case; any other text is false. */
    bool getBoolAt (int index) const;

    /** The value of the first pair whose key element's text equals key (exact,
        case-sensitive), or the type's default. */
    juce::String getString (const juce::String& key) const;
    int getInteger (const juce::String& key) const;
    float getFloat (const juce::String& key) const;
    /** Pairs whose value is no bool text are passed over for a later pair of the key. */
    bool getBool (const juce::String& key) const;

    juce::String getFilePath() const { return filePath; }

private:
    void append (const juce::String& key, const juce::String& valueTag, const juce::String& valueText);
    const juce::XmlElement* valueAt (int index) const;
    const juce::XmlElement* valueOf (const juce::String& key, int firstPair, int& pairFound) const;
    bool adopt (std::unique_ptr<juce::XmlElement> parsed);

    std::unique_ptr<juce::XmlElement> root;
    juce::String filePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPlistDocument)
};

/** The property set stored as XML text under key, or an empty set when the key
    is missing or its text is not a property list. */
SxPropertySet readNestedPropertySet (const SxPropertyValues& source, const juce::String& key);

/** Stores the set's XML property list (one line, with the declaration) under key. */
bool writeNestedPropertySet (const SxPropertySet& set, SxPropertyValues& target, const juce::String& key);

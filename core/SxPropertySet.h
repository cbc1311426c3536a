#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertyValues.h"

#include <juce_core/juce_core.h>

#include "core/SxKeyHash.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

/** The container through which everything is saved: ordered text key/value
    pairs (SxPropertyValues, keys case-sensitive) that also holds shared
    images and alpha images under paths, and named child sets in memory.

    Persistent forms (their bytes are a format of the whole system):
    - XML property list: <plist><dict> then <key>k</key><string>v</string> per
      pair, in order; images travel as compressed text entries.
    - Stream form: int32 LE pair count, then per pair the key and the value as
      UTF-8, each followed by one zero byte. Pairs only.
    - File form: a 4-byte tag "PROP" (stream form follows) or "CPRP" (one zlib
      stream of the stream form follows).
    Child sets are never written; files store nested sets as XML text under a
    key (setChildSetProperty).

    The lock guards each get and set, the whole of restoreFromXml and of
    readFromStream's filling, and the tree building of createXml. Filling from
    any form costs time in proportion to the pairs read. Image arrays, child sets, copying and the
    stream forms take no lock: keep such use on one thread.
*/
class SafeXmlEvents;
class StoredImageBudget;

class SxPropertySet : public SxPropertyValues
{
public:
    SxPropertySet();
    /** Pairs are copied; images are shared (retained); child sets are deep copies;
        the stored-image budget of the read the set came from is shared. */
    SxPropertySet (const SxPropertySet& other);
    SxPropertySet& operator= (const SxPropertySet& other);
    ~SxPropertySet() override;

    //==============================================================================
    /** Retains and adds the image unless its path is already in use. */
    void addImage (SxImageRgbaBytes* image, const juce::String& path);
    /** The image under the path, or null; the set keeps its reference. */
    SxImageRgbaBytes* getImage (const juce::String& path) const;
    /** Removes and releases the image when the set holds it. */
    void removeImage (SxImageRgbaBytes* image);

    void addAlphaImage (SxImageAlphaByte* image, const juce::String& path);
    SxImageAlphaByte* getAlphaImage (const juce::String& path) const;
    void removeAlphaImage (SxImageAlphaByte* image);

    /** Adds a copy under the name unless a child of that name exists. */
    void addChildSet (const SxPropertySet& set, const juce::String& name);
    /** A copy of the named child, or an empty set. */
    SxPropertySet getChildSet (const juce::String& name) const;

    int getNumImages() const noexcept { return (int) images.size(); }
    int getNumAlphaImages() const noexcept { return (int) alphaImages.size(); }
    int getNumChildSets() const noexcept { return (int) childSets.size(); }
    juce::String getImagePath (int index) const { return imagePaths[index]; }
    juce::String getAlphaImagePath (int index) const { return alphaImagePaths[index]; }

    //==============================================================================
    /** The XML property list (root "plist" whatever name is passed), or null when
        an image cannot be stored (larger than the record's 16-bit sizes). */
    std::unique_ptr<juce::XmlElement> createXml (const juce::String& ignoredRootName = {}) const;

    /** Replaces the pairs with those of the list and adds the images it carries.
        Image counts are bounded by the entries present, and by the stored-image
        budget of the file being read, which the set keeps from then on (see
        StoredImageBudget): the images of one list inflate to one picture's bytes
        at most, and a list read with no file's budget restores none. */
    void restoreFromXml (const juce::XmlElement& root, std::shared_ptr<StoredImageBudget> budget = {});

    /** Reads the XML text (as parseXmlText does) and restores from it as
        restoreFromXml would, without building the element tree. False, with
        the set untouched, when the text is not XML. */
    bool restoreFromXmlText (const juce::String& text, std::shared_ptr<StoredImageBudget> budget = {});
    /** The same for a file, read as parseXmlFile reads it. */
    bool restoreFromXmlFile (const juce::File& file, std::shared_ptr<StoredImageBudget> budget = {});

    /** The stored-image budget of the read this set came from, which the images
        under its keys and the child sets read out of it draw on; null when it
        was read with none or made in memory. */
    const std::shared_ptr<StoredImageBudget>& getStoredImageBudget() const noexcept { return storedImageBudget; }

    /** Writes the stream form; false when a write failed. */
    bool writeToStream (juce::OutputStream& out) const;

    /** Far more pairs than any file this program writes holds (a project of many
        layers has a few thousand); a stream form announcing more is refused unread. */
    static constexpr int maxStoredPairs = 4 * 1024 * 1024;

    /** Adds the pairs of a stream form (an existing key takes the new value in
        place). True only when every announced record was read whole; pairs read
        before a truncation stay. The source is left right after the last byte
        read, so data stored after a set can be read next. The set keeps the
        budget for the images under its keys, as restoreFromXml does. */
    bool readFromStream (juce::InputStream& in, std::shared_ptr<StoredImageBudget> budget = {});

    /** The stream form as a block. */
    juce::MemoryBlock writeToMemory() const;

    /** Writes the file form through a temporary file beside the target, which
        replaces the target only when everything was written. */
    bool saveToFile (const juce::File& file, bool compressed) const;

    /** The most a compressed file form may inflate to: far more than any set of
        settings, and a set that carries a photograph is never stored this way. */
    static constexpr juce::int64 maxInflatedFileBytes = 16 * 1024 * 1024;

    /** Reads the file form; null when the file cannot be opened, has another tag,
        or does not hold a complete set (a compressed one inflating past
        maxInflatedFileBytes does not). */
    static std::unique_ptr<SxPropertySet> loadFromFile (const juce::File& file);

private:
    void copyContentsFrom (const SxPropertySet& other);
    void restoreImages();
    /** Replaces the pairs with the entries' texts taken two by two. */
    void restoreFromTexts (const juce::StringArray& texts, std::shared_ptr<StoredImageBudget> budget);
    /** Replaces the pairs with keys[i] = values[i] (a later repeat of a key sets it
        in place, a pair without a name is dropped), keeps the budget and takes the
        images out of the pairs under it. */
    void restoreFromPairs (const juce::StringArray& keys, const juce::StringArray& values,
                           std::shared_ptr<StoredImageBudget> budget);
    /** Restores from a list read as events by readEvents, as restoreFromXml would
        from its tree (which is never built); false when the text is not XML. */
    bool restoreFromList (const std::function<bool (SafeXmlEvents&)>& readEvents, std::shared_ptr<StoredImageBudget> budget);

    /** Unique names in order, each found at once: a file can hold thousands of
        images, and a search among the paths before each would cost their square. */
    class NameList
    {
    public:
        /** Appends the name unless it is present; false when it was. */
        bool add (const juce::String& name);
        int indexOf (const juce::String& name) const;
        void remove (int index);
        void clear();
        int size() const noexcept { return names.size(); }
        /** Empty out of range. */
        juce::String operator[] (int index) const { return names[index]; }

    private:
        juce::StringArray names;
        std::unordered_map<juce::String, int, SxStringHash, SxStringEqual> indexes;
    };

    std::vector<SxRef<SxImageRgbaBytes>> images;
    NameList imagePaths;
    std::vector<SxRef<SxImageAlphaByte>> alphaImages;
    NameList alphaImagePaths;
    std::vector<SxPropertySet> childSets;
    NameList childSetNames;
    std::shared_ptr<StoredImageBudget> storedImageBudget;

    JUCE_LEAK_DETECTOR (SxPropertySet)
};

/** Stores an XML element under the key as one line of text with the UTF-8 header
    (JUCE's own setValue with an element leaves the header out). */
void setXmlProperty (SxPropertyValues& set, const juce::String& key, const juce::XmlElement& xml);

/** Stores the child's XML property list under the key; false when it has no XML form. */
bool setChildSetProperty (SxPropertyValues& set, const juce::String& key, const SxPropertySet& child);

/** The stored-image budget the pairs were read under: an SxPropertySet's, null
    for pairs kept any other way. */
const std::shared_ptr<StoredImageBudget>& storedImageBudgetOf (const SxPropertyValues& set) noexcept;

/** The set stored under the key, or an empty set when it is missing or not XML.
    Read out of an SxPropertySet, it draws on that set's stored-image budget. */
SxPropertySet getChildSetProperty (const SxPropertyValues& set, const juce::String& key);

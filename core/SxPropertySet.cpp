#include "core/SxPropertySet.h"

#include "core/ByteRun.h"
#include "core/SafeXml.h"
#include "core/StrictUtf8.h"
#include "core/SxImageRecords.h"
#include "core/imageformats/ImageMetadata.h"

#include <cstring>
#include <string>

namespace
{
const juce::String imageCountKey ("propertyImageCount");
const juce::String imagePrefix ("propertyImage");
const juce::String imagePathPrefix ("propertyPath");
const juce::String alphaCountKey ("propertyAlphaImageCount");
const juce::String alphaPrefix ("propertyAlphaImage");
const juce::String alphaPathPrefix ("propertyAlphaPath");

template <class ImageType>
int indexOfPointer (const std::vector<SxRef<ImageType>>& list, const ImageType* image)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == image)
            return (int) i;
    return -1;
}
} // namespace

bool SxPropertySet::NameList::add (const juce::String& name)
{
    if (! indexes.try_emplace (name, names.size()).second)
        return false;
    names.add (name);
    return true;
}

int SxPropertySet::NameList::indexOf (const juce::String& name) const
{
    const auto found = indexes.find (name);
    return found != indexes.end() ? found->second : -1;
}

void SxPropertySet::NameList::remove (int index)
{
    // The names after it move up one place (as the arrays beside them do).
    indexes.erase (names[index]);
    names.remove (index);
    for (int i = index; i < names.size(); ++i)
        indexes[names.getReference (i)] = i;
}

void SxPropertySet::NameList::clear()
{
    names.clear();
    indexes.clear();
}

//==============================================================================
SxPropertySet::SxPropertySet() = default;

SxPropertySet::SxPropertySet (const SxPropertySet& other) : SxPropertyValues (other)
{
    copyContentsFrom (other);
}

SxPropertySet& SxPropertySet::operator= (const SxPropertySet& other)
{
    if (&other == this)
        return *this;

    images.clear();
    imagePaths.clear();
    alphaImages.clear();
    alphaImagePaths.clear();
    childSets.clear();
    childSetNames.clear();
    storedImageBudget.reset();
    copyContentsFrom (other);

    SxPropertyValues::operator= (other); // tells propertyChanged
    return *this;
}

SxPropertySet::~SxPropertySet() = default;

void SxPropertySet::copyContentsFrom (const SxPropertySet& other)
{
    images = other.images; // each copy of a holder retains its image
    imagePaths = other.imagePaths;
    alphaImages = other.alphaImages;
    alphaImagePaths = other.alphaImagePaths;
    childSets = other.childSets;
    childSetNames = other.childSetNames;
    storedImageBudget = other.storedImageBudget;
}

//==============================================================================
void SxPropertySet::addImage (SxImageRgbaBytes* image, const juce::String& path)
{
    if (image != nullptr && imagePaths.add (path))
        images.push_back (SxRef<SxImageRgbaBytes>::share (image));
}

SxImageRgbaBytes* SxPropertySet::getImage (const juce::String& path) const
{
    const int index = imagePaths.indexOf (path);
    return index >= 0 ? images[(size_t) index].get() : nullptr;
}

void SxPropertySet::removeImage (SxImageRgbaBytes* image)
{
    const int index = indexOfPointer (images, image);
    if (index < 0)
        return;
    images.erase (images.begin() + index);
    imagePaths.remove (index);
}

void SxPropertySet::addAlphaImage (SxImageAlphaByte* image, const juce::String& path)
{
    if (image != nullptr && alphaImagePaths.add (path))
        alphaImages.push_back (SxRef<SxImageAlphaByte>::share (image));
}

SxImageAlphaByte* SxPropertySet::getAlphaImage (const juce::String& path) const
{
    const int index = alphaImagePaths.indexOf (path);
    return index >= 0 ? alphaImages[(size_t) index].get() : nullptr;
}

void SxPropertySet::removeAlphaImage (SxImageAlphaByte* image)
{
    const int index = indexOfPointer (alphaImages, image);
    if (index < 0)
        return;
    alphaImages.erase (alphaImages.begin() + index);
    alphaImagePaths.remove (index);
}

void SxPropertySet::addChildSet (const SxPropertySet& set, const juce::String& name)
{
    if (childSetNames.add (name))
        childSets.push_back (set);
}

SxPropertySet SxPropertySet::getChildSet (const juce::String& name) const
{
    const int index = childSetNames.indexOf (name);
    return index >= 0 ? childSets[(size_t) index] : SxPropertySet();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SxPropertySet::createXml (const juce::String&) const
{
    // The images are compressed into a private copy, so the set itself is
    // neither changed nor locked meanwhile.
    SxPropertySet copy (*this);

    setIntProperty (copy, imageCountKey, (int) images.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        const auto index = juce::String ((int) i);
        if (! images[i]->saveToPropertySet (copy, imagePrefix + index, false))
            return nullptr;
        setStringProperty (copy, imagePathPrefix + index, imagePaths[(int) i]);
    }

    setIntProperty (copy, alphaCountKey, (int) alphaImages.size());
    for (size_t i = 0; i < alphaImages.size(); ++i)
    {
        const auto index = juce::String ((int) i);
        if (! alphaImages[i]->saveToPropertySet (copy, alphaPrefix + index, false))
            return nullptr;
        setStringProperty (copy, alphaPathPrefix + index, alphaImagePaths[(int) i]);
    }

    auto root = std::make_unique<juce::XmlElement> ("plist");
    auto* dict = root->createNewChildElement ("dict");

    // Appending walks the list of children, so the list is built from its end.
    const auto pairs = copy.getAllProperties();
    for (int i = pairs.size(); --i >= 0;)
    {
        auto* value = new juce::XmlElement ("string");
        value->addTextElement (withValidUtf8 (pairs.getAllValues()[i]));
        dict->prependChildElement (value);
        auto* key = new juce::XmlElement ("key");
        key->addTextElement (withValidUtf8 (pairs.getAllKeys()[i]));
        dict->prependChildElement (key);
    }
    return root;
}

namespace
{
/** The texts of a property list's entries as restoreFromXml takes them from the
    tree (the children of the root's first child, each as all the text it holds,
    elements inside it too), read without building the tree, and paired up on the
    way: keys[i] and values[i] are entries 2i and 2i + 1. */
class ListReader : public SafeXmlEvents
{
public:
    juce::StringArray keys, values;

    bool startElement (const char*, const char**) override
    {
        ++depth;
        if (depth == 2 && ! rootChildSeen)
        {
            rootChildSeen = true;
            inList = true;
        }
        else if (inList && depth == 3)
            entry.clear();
        return true;
    }

    bool endElement() override
    {
        if (inList && depth == 3)
            addEntry (juce::String (juce::CharPointer_UTF8 (entry.data()), juce::CharPointer_UTF8 (entry.data() + entry.size())));
        else if (depth == 2)
            inList = false;
        --depth;
        return true;
    }

    bool text (const juce::String& piece) override
    {
        if (depth == 1)
            rootChildSeen = true; // a text first: the list is that text, which holds no entries
        else if (inList && depth == 2)
            addEntry (piece);
        return true;
    }

    bool textBytes (const char* utf8, size_t size) override
    {
        // An entry's text is all the text inside it, however deep. The pieces (each
        // checked UTF-8 already) are gathered as bytes and made into one string at
        // the entry's end: a string appended to piece by piece copies all it holds
        // each time, and a string made for each piece costs more than its reading.
        if (inList && depth >= 3)
        {
            entry.append (utf8, size);
            return true;
        }
        return SafeXmlEvents::textBytes (utf8, size);
    }

    void elementsAtMost (size_t elements) override
    {
        // Each entry is an element (or a text, which sits between elements).
        const auto pairs = (int) (elements / 2 + 1);
        keys.ensureStorageAllocated (pairs);
        values.ensureStorageAllocated (pairs);
    }

    /** A last entry without its partner is a key with an empty value. */
    void finish()
    {
        if (keys.size() > values.size())
            values.add ({});
    }

private:
    void addEntry (const juce::String& text)
    {
        if (keys.size() == values.size())
            keys.add (text);
        else
            values.add (text);
    }

private:
    int depth = 0;
    bool rootChildSeen = false, inList = false;
    ByteRun entry;
};
} // namespace

void SxPropertySet::restoreFromXml (const juce::XmlElement& root, std::shared_ptr<StoredImageBudget> budget)
{
    juce::StringArray texts;
    if (auto* list = root.getFirstChildElement())
    {
        // An element holding one piece of text (every key and value a set writes) shares that
        // text; anything else is gathered as before.
        for (auto* child : list->getChildIterator())
        {
            const auto* only = child->getFirstChildElement();
            if (only != nullptr && only->isTextElement() && only->getNextElement() == nullptr)
                texts.add (only->getText());
            else
                texts.add (child->getAllSubText());
        }
    }
    restoreFromTexts (texts, std::move (budget));
}

bool SxPropertySet::restoreFromXmlText (const juce::String& text, std::shared_ptr<StoredImageBudget> budget)
{
    // A juce::String holds no zero byte; strlen is much faster than counting its characters.
    const auto* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    return restoreFromList ([&] (SafeXmlEvents& events) { return readXmlEvents (bytes, size, events); }, std::move (budget));
}

bool SxPropertySet::restoreFromXmlFile (const juce::File& file, std::shared_ptr<StoredImageBudget> budget)
{
    return restoreFromList ([&] (SafeXmlEvents& events) { return readXmlFileEvents (file, events); }, std::move (budget));
}

bool SxPropertySet::restoreFromList (const std::function<bool (SafeXmlEvents&)>& readEvents,
                                     std::shared_ptr<StoredImageBudget> budget)
{
    ListReader reader;
    if (! readEvents (reader))
        return false;
    reader.finish();
    restoreFromPairs (reader.keys, reader.values, std::move (budget));
    return true;
}

void SxPropertySet::restoreFromTexts (const juce::StringArray& texts, std::shared_ptr<StoredImageBudget> budget)
{
    // Entries pair up in order (tags are not examined), a last odd one gets an empty value.
    // A pair without a name is dropped, as setValue drops it and the stream form cannot carry it.
    juce::StringArray keys, values;
    keys.ensureStorageAllocated ((texts.size() + 1) / 2);
    values.ensureStorageAllocated ((texts.size() + 1) / 2);
    for (int i = 0; i < texts.size(); i += 2)
    {
        keys.add (texts[i]);
        values.add (i + 1 < texts.size() ? texts[i + 1] : juce::String());
    }
    restoreFromPairs (keys, values, std::move (budget));
}

void SxPropertySet::restoreFromPairs (const juce::StringArray& keys, const juce::StringArray& values,
                                      std::shared_ptr<StoredImageBudget> budget)
{
    // Filled apart (its index sized once for all the pairs), then taken over whole.
    SxPropertyValues read;
    read.setPairs (keys, values);

    const juce::ScopedLock lock (getLock());
    clear();
    swapPairsWith (read);

    storedImageBudget = std::move (budget);
    restoreImages();

    if (size() > 0)
        propertyChanged();
}

void SxPropertySet::restoreImages()
{
    // Each image needs at least its data entry, so no count can exceed the pairs present.
    const int pairCount = size();
    // The path entries go in one pass: removing them one by one costs the pairs after each.
    juce::StringArray pathKeys;
    // Read with no file's budget, a list restores none of its images. With one,
    // a few records can each claim a picture at the cap: together they keep to
    // one picture, or to the tighter budget of the file being read.
    if (storedImageBudget == nullptr)
        return;
    auto& budget = *storedImageBudget;
    storedimagebudget::ListCharge charge { &budget, imagemetadata::getDecodeBudgetBytes() };

    const int imageCount = juce::jlimit (0, pairCount, getIntValue (imageCountKey));
    for (int i = 0; i < imageCount && budget.takeSetImage(); ++i)
    {
        const auto index = juce::String (i);
        auto image = storedimagebudget::loadListImage (*this, imagePrefix + index, charge);
        const auto pathKey = imagePathPrefix + index;
        if (image != nullptr)
            addImage (image.get(), getValue (pathKey));
        pathKeys.add (pathKey);
    }

    const int alphaCount = juce::jlimit (0, pairCount, getIntValue (alphaCountKey));
    for (int i = 0; i < alphaCount && budget.takeSetImage(); ++i)
    {
        const auto index = juce::String (i);
        auto image = storedimagebudget::loadListAlphaImage (*this, alphaPrefix + index, charge);
        const auto pathKey = alphaPathPrefix + index;
        if (image != nullptr)
            addAlphaImage (image.get(), getValue (pathKey));
        pathKeys.add (pathKey);
    }
    removeValues (pathKeys);
}

//==============================================================================
const std::shared_ptr<StoredImageBudget>& storedImageBudgetOf (const SxPropertyValues& set) noexcept
{
    static const std::shared_ptr<StoredImageBudget> none;
    const auto* read = dynamic_cast<const SxPropertySet*> (&set);
    return read != nullptr ? read->getStoredImageBudget() : none;
}

void setXmlProperty (SxPropertyValues& set, const juce::String& key, const juce::XmlElement& xml)
{
    set.setValue (key, xml.toString (juce::XmlElement::TextFormat().singleLine()));
}

bool setChildSetProperty (SxPropertyValues& set, const juce::String& key, const SxPropertySet& child)
{
    const auto xml = child.createXml();
    if (xml == nullptr)
        return false;
    setXmlProperty (set, key, *xml);
    return true;
}

SxPropertySet getChildSetProperty (const SxPropertyValues& set, const juce::String& key)
{
    // A child read out of a file's set is part of that file's read.
    SxPropertySet child;
    child.restoreFromXmlText (set.getValue (key), storedImageBudgetOf (set));
    return child;
}

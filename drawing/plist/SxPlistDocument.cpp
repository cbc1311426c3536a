/*
 * Keeps typed key and value pairs as the flat children of one dict element and converts them to
 * and from property-list XML. Loading runs through adopt, which replaces the root only once a dict
 * is found, and the setters run through append, which adds both elements of a pair together.
 * Getters fetch the value's text through valueAt or valueOf and convert it; getBool by key does
 * its own walk so that it can pass over unreadable values. The root is set at construction and
 * never replaced by null.
 */
#include "drawing/plist/SxPlistDocument.h"

#include "core/SafeXml.h"

namespace
{
const juce::String dictTag ("dict");
const juce::String keyTag ("key");
constexpr int wrapColumn = 60;

// Three outcomes, so that getBool can tell a stored false from text that is no truth value at all.
enum class BoolText { falseText, trueText, other };

// The text is compared whole and untrimmed: "TRUE" reads as true, while " 1" and "01" give other.
BoolText readBoolText (const juce::String& text)
{
    if (text == "0" || text.equalsIgnoreCase ("false"))
        return BoolText::falseText;
    if (text == "1" || text.equalsIgnoreCase ("true"))
        return BoolText::trueText;
    return BoolText::other;
}

// Turns a missing element into empty text, from which the numeric getters get 0 and getBoolAt gets
// false.
juce::String textOf (const juce::XmlElement* element)
{
    return element != nullptr ? element->getAllSubText() : juce::String();
}
} // namespace

SxPlistDocument::SxPlistDocument() : root (std::make_unique<juce::XmlElement> (dictTag)) {}

SxPlistDocument::~SxPlistDocument() = default;

bool SxPlistDocument::adopt (std::unique_ptr<juce::XmlElement> parsed)
{
    if (parsed == nullptr)
        return false;
    if (parsed->hasTagName (dictTag))
    {
        root = std::move (parsed);
        return true;
    }
    if (auto* dict = parsed->getChildByName (dictTag))
    {
        // Copied, because the child belongs to parsed, which is destroyed on return. Only direct
        // children are searched for the dict.
        root = std::make_unique<juce::XmlElement> (*dict);
        return true;
    }
    return false;
}

bool SxPlistDocument::loadFromText (const juce::String& text)
{
    return adopt (parseXmlText (text));
}

bool SxPlistDocument::loadFromFile (const juce::String& path)
{
    // Stored before the file is looked at, so after a failed load getFilePath gives the new path
    // while the contents are still the former ones.
    filePath = path;
    const juce::File file (path);
    return file.existsAsFile() && adopt (parseXmlFile (file));
}

// Leaves the remembered path alone: getFilePath goes on naming the last file given to
// loadFromFile.
bool SxPlistDocument::saveToFile (const juce::String& path) const
{
    juce::XmlElement::TextFormat format;
    format.dtd = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
    format.lineWrapLength = wrapColumn;
    // The framework writes a temporary file beside the target and moves it over.
    return root->writeTo (juce::File (path), format);
}

// The order matters: lookups tell keys from values by position alone, so a key must be followed
// directly by its one value.
void SxPlistDocument::append (const juce::String& key, const juce::String& valueTag, const juce::String& valueText)
{
    root->createNewChildElement (keyTag)->addTextElement (key);
    root->createNewChildElement (valueTag)->addTextElement (valueText);
}

void SxPlistDocument::setString (const juce::String& key, const juce::String& value) { append (key, "string", value); }
void SxPlistDocument::setInteger (const juce::String& key, int value) { append (key, "integer", juce::String (value)); }
void SxPlistDocument::setFloat (const juce::String& key, float value) { append (key, "float", juce::String (value)); }
void SxPlistDocument::setBool (const juce::String& key, bool value) { append (key, "bool", value ? "1" : "0"); }

// The halving drops a last key without a value: with 5 children there are 2 pairs, index 1 gives
// child 3 and index 2 gives null.
const juce::XmlElement* SxPlistDocument::valueAt (int index) const
{
    if (index < 0 || index >= root->getNumChildElements() / 2)
        return nullptr;
    return root->getChildElement (2 * index + 1);
}

// Finds the first match at or after firstPair and puts its index into pairFound; on a miss
// pairFound is the number of complete pairs. With keys a, b, a and firstPair 1, "a" is found at
// pair 2, while "c" gives null and 3.
const juce::XmlElement* SxPlistDocument::valueOf (const juce::String& key, int firstPair, int& pairFound) const
{
    // One walk along the children: a long list is scanned once, not once per pair.
    int pair = 0;
    for (auto* keyElement = root->getFirstChildElement(); keyElement != nullptr; ++pair)
    {
        auto* value = keyElement->getNextElement();
        if (value == nullptr)
            break;
        if (pair >= firstPair && keyElement->getAllSubText() == key)
        {
            pairFound = pair;
            return value;
        }
        keyElement = value->getNextElement();
    }
    pairFound = pair;
    return nullptr;
}

juce::String SxPlistDocument::getStringAt (int index) const { return textOf (valueAt (index)); }
int SxPlistDocument::getIntegerAt (int index) const { return textOf (valueAt (index)).getIntValue(); }
float SxPlistDocument::getFloatAt (int index) const { return (float) textOf (valueAt (index)).getDoubleValue(); }

bool SxPlistDocument::getBoolAt (int index) const
{
    return readBoolText (textOf (valueAt (index))) == BoolText::trueText;
}

juce::String SxPlistDocument::getString (const juce::String& key) const
{
    int pair = 0;
    // The search needs somewhere to put the pair index; it is not used here.
    return textOf (valueOf (key, 0, pair));
}

// Text that does not start with a number gives 0, the same as a missing key, so callers cannot
// tell the two apart.
int SxPlistDocument::getInteger (const juce::String& key) const { return getString (key).getIntValue(); }
float SxPlistDocument::getFloat (const juce::String& key) const { return (float) getString (key).getDoubleValue(); }

// With the pairs flag = "maybe" and flag = "1" this gives true, although getString returns "maybe"
// for the same key.
bool SxPlistDocument::getBool (const juce::String& key) const
{
    // One walk along the children: a search from the first pair after each
    // match would cost the square of a list that repeats the key.
    for (auto* keyElement = root != nullptr ? root->getFirstChildElement() : nullptr; keyElement != nullptr;)
    {
        auto* value = keyElement->getNextElement();
        if (value == nullptr)
            break;
        if (keyElement->getAllSubText() == key)
        {
            const auto reading = readBoolText (value->getAllSubText());
            if (reading != BoolText::other)
                return reading == BoolText::trueText;
        }
        keyElement = value->getNextElement();
    }
    return false;
}

SxPropertySet readNestedPropertySet (const SxPropertyValues& source, const juce::String& key)
{
    return getChildSetProperty (source, key);
}

bool writeNestedPropertySet (const SxPropertySet& set, SxPropertyValues& target, const juce::String& key)
{
    return setChildSetProperty (target, key, set);
}

/*
 * Keeps a list of recent colours, newest first, and mirrors it to a property list file in the app
 * data folder. Changes made through the methods here are saved at once, and most are also
 * announced to the single registered callback with a flag telling edits from a list read out of a
 * property set. The file and the property set use different keys: "red0" in the one, "ColorRed0"
 * in the other.
 */
#include "workspace/colours/ColorHistoryAddon.h"

#include "core/AppServices.h"
#include "core/SafeXml.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "workspace/colours/ColourFiles.h"

#include <algorithm>

namespace
{
// The history file holds four short entries per colour; anything far larger is not ours.
constexpr juce::int64 maximumHistoryFileBytes = 1 << 20;

juce::uint32 readColour (const SxPropertyValues& set, int index, int missing)
{
    // The index is appended to each key, so colour 2 takes its red from "ColorRed2"; a channel
    // without a key gets the missing value.
    const auto n = juce::String (index);
    const auto channel = [&] (const char* key) { return (juce::uint8) set.getIntValue (key + n, missing); };
    return makeSxColour (channel ("ColorAlpha"), channel ("ColorRed"), channel ("ColorGreen"), channel ("ColorBlue"));
}
} // namespace

ColorHistoryAddon::ColorHistoryAddon() = default;
ColorHistoryAddon::~ColorHistoryAddon() = default;

void ColorHistoryAddon::setCallback (ColorHistoryChangedCallback* newCallback) { callback = newCallback; }

void ColorHistoryAddon::clearCallback (ColorHistoryChangedCallback* owner)
{
    // Only the current owner is detached, so a late call from an earlier one does not cut off its
    // successor.
    if (callback == owner)
        callback = nullptr;
}

void ColorHistoryAddon::notify (bool edited)
{
    if (callback != nullptr)
        callback->colourHistoryChanged (colours, edited);
}

void ColorHistoryAddon::addColour (juce::uint32 colour)
{
    // A colour already listed keeps its place; it is not moved to the front.
    if (std::find (colours.begin(), colours.end(), colour) != colours.end())
        return;

    colours.insert (colours.begin(), colour);

    // The oldest entries sit at the end and are the ones dropped.
    if (colours.size() > (size_t) capacity)
        colours.resize ((size_t) capacity);

    save();
    notify (true);
}

void ColorHistoryAddon::removeColour (juce::uint32 colour)
{
    if (std::find (colours.begin(), colours.end(), colour) == colours.end())
        return;

    // One walk by index: the entry that slides into a removed one's place is
    // not looked at, so of two equal neighbours only the first goes.
    for (size_t i = 0; i < colours.size(); ++i)
    {
        if (colours[i] == colour)
        {
            colours.erase (colours.begin() + (std::ptrdiff_t) i);
            // A zero fills the freed slot so the list keeps its length: A, B, C without B becomes
            // A, C, 0.
            colours.push_back (0);
        }
    }

    save();
    notify (true);
}

void ColorHistoryAddon::clear()
{
    // Cleared means a full row of zero entries, not an empty list.
    colours.assign ((size_t) capacity, 0u);
    notify (true);
    save();
}

void ColorHistoryAddon::setColours (std::vector<juce::uint32> newColours)
{
    // No callback follows here, unlike the other changes; a caller that shows the list must
    // refresh it itself.
    colours = std::move (newColours);
    save();
}

void ColorHistoryAddon::writeToPropertySet (SxPropertyValues& set) const
{
    writeColourList (set, colours);
}

bool ColorHistoryAddon::readFromPropertySet (const SxPropertyValues& set)
{
    const int count = set.getIntValue ("totalColors", capacity);

    // Checked before the list is touched, so a refused count leaves the colours and the file as
    // they were, with no callback.
    if (count < 0 || count > maximumStoredColours)
        return false;

    colours.clear();
    colours.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
        colours.push_back (readColour (set, i, 0));

    notify (false);
    save();
    return true;
}

juce::File ColorHistoryAddon::getHistoryFile()
{
    return AppServices::get().getAppDataFolder().getChildFile ("Color History.plist");
}

void ColorHistoryAddon::load()
{
    SxPropertyValues values;
    const auto file = getHistoryFile();

    if (file.existsAsFile() && file.getSize() <= maximumHistoryFileBytes)
        if (auto xml = parseXmlFile (file))
            values = readPropertiesXml (*xml);

    // A missing key or an unreadable file gives 0. Only the low eight bits of a number are kept,
    // so 300 would read as 44.
    const auto component = [&values] (const char* key, int i)
    { return (juce::uint8) values.getValue (key + juce::String (i), "0").getIntValue(); };

    for (int i = 0; i < capacity; ++i)
        colours.push_back (makeSxColour (component ("alpha", i), component ("red", i),
                                         component ("green", i), component ("blue", i)));
}

bool ColorHistoryAddon::save()
{
    const auto file = getHistoryFile();
    SxPropertyValues values;

    // Keys of indices beyond the list stay as the file has them.
    if (file.existsAsFile() && file.getSize() <= maximumHistoryFileBytes)
        if (auto xml = parseXmlFile (file))
            values = readPropertiesXml (*xml);

    // Each colour is spread over four decimal entries under its index, the form that load reads
    // back.
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const auto n = juce::String ((int) i);
        const auto c = colours[i];
        values.setValue ("red" + n, juce::String ((int) sxRed (c)));
        values.setValue ("green" + n, juce::String ((int) sxGreen (c)));
        values.setValue ("blue" + n, juce::String ((int) sxBlue (c)));
        values.setValue ("alpha" + n, juce::String ((int) sxAlpha (c)));
    }

    return writeTextReplacing (file, writePropertiesXml (values));
}

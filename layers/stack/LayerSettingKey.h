#pragma once

#include "core/SxPropertyValues.h"

#include <juce_core/juce_core.h>

#include <cstddef>

namespace juce { class Slider; }

/* A layer's settings are a plain struct of values (no widgets, no pointers),
   and one table of keys says how each value is stored: the key text, which
   member of the struct it is, its kind, the range its widget offers, the value
   read when the key is missing and how a stored value is read back. Saving,
   loading and the widgets' ranges all come from that table, so a key's text,
   order and rules are written down once.

   The stored keys are a contract with every saved project and style: the table
   lists them in the order they are written, and each key keeps the reading its
   files have always had (some are kept to their range, others are taken as
   stored and only refused when not finite). The missing-key value is separate
   from the member's initial value on purpose: a new layer and a layer loaded
   from a set without the key may start differently. */

/** What a setting holds. */
enum class LayerSettingKind
{
    number,     // float, stored in the property sets' number text
    integer,    // int, stored in decimal
    colourByte, // one channel (0..255) of a packed colour word, stored in decimal
    flag,       // bool, stored as "1" or "0"
    text        // juce::String, stored as it is
};

/** How a stored number is read back. */
enum class StoredValueRule
{
    /** The parsed value as it stands (text that is not a number reads as 0). */
    asStored,
    /** As stored, but the missing-key value when the key is missing or the value is
        not finite or beyond a float (a damaged file must not feed NaN to the pixel loops). */
    finiteOrDefault,
    /** Kept to minimum..maximum; a missing key or a value that is not a number gives
        the missing-key value. */
    clamped
};

/** The channels of a packed colour word (see core/SxPixelHelpers.h). */
enum class ColourChannel { alpha = 0, red = 8, green = 16, blue = 24 };

/** One key of a layer's settings table over the settings struct Settings. Make
    them with the functions below; exactly one member pointer is set, the one of
    the entry's kind. */
template <class Settings>
struct LayerSettingKey
{
    const char* key = "";
    LayerSettingKind kind = LayerSettingKind::number;
    StoredValueRule rule = StoredValueRule::asStored;
    /** The range the setting's widget offers (clamped reads keep to it too). */
    double minimum = 0.0, maximum = 1.0;
    /** What a missing key reads as (numbers, integers, bytes and flags). */
    double missing = 0.0;
    /** What a missing key reads as (text). */
    const char* missingText = "";

    float Settings::* number = nullptr;
    int Settings::* integer = nullptr;
    juce::uint32 Settings::* colour = nullptr;
    ColourChannel channel = ColourChannel::alpha;
    bool Settings::* flag = nullptr;
    juce::String Settings::* text = nullptr;
};

template <class Settings>
constexpr LayerSettingKey<Settings> numberSetting (const char* key, float Settings::* member, StoredValueRule rule,
                                                   float minimum, float maximum, float missing)
{
    LayerSettingKey<Settings> entry;
    entry.key = key;
    entry.kind = LayerSettingKind::number;
    entry.rule = rule;
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.missing = missing;
    entry.number = member;
    return entry;
}

template <class Settings>
constexpr LayerSettingKey<Settings> integerSetting (const char* key, int Settings::* member, StoredValueRule rule,
                                                    int minimum, int maximum, int missing)
{
    LayerSettingKey<Settings> entry;
    entry.key = key;
    entry.kind = LayerSettingKind::integer;
    entry.rule = rule;
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.missing = missing;
    entry.integer = member;
    return entry;
}

/** One channel of a colour word: stored as its byte in decimal, read back cut to
    0..255 (truncated), the missing-key value when missing or not finite. */
template <class Settings>
constexpr LayerSettingKey<Settings> colourByteSetting (const char* key, juce::uint32 Settings::* member,
                                                       ColourChannel channel, int missing = 0)
{
    LayerSettingKey<Settings> entry;
    entry.key = key;
    entry.kind = LayerSettingKind::colourByte;
    entry.rule = StoredValueRule::clamped;
    entry.minimum = 0.0;
    entry.maximum = 255.0;
    entry.missing = missing;
    entry.colour = member;
    entry.channel = channel;
    return entry;
}

template <class Settings>
constexpr LayerSettingKey<Settings> flagSetting (const char* key, bool Settings::* member, bool missing)
{
    LayerSettingKey<Settings> entry;
    entry.key = key;
    entry.kind = LayerSettingKind::flag;
    entry.missing = missing ? 1.0 : 0.0;
    entry.flag = member;
    return entry;
}

template <class Settings>
constexpr LayerSettingKey<Settings> textSetting (const char* key, juce::String Settings::* member, const char* missing = "")
{
    LayerSettingKey<Settings> entry;
    entry.key = key;
    entry.kind = LayerSettingKind::text;
    entry.missingText = missing;
    entry.text = member;
    return entry;
}

//==============================================================================
/** The reading rules, one per kind; the table functions below use them and so
    can a layer's code for a key it keeps outside its table. */
namespace layersettings
{
float readNumber (const SxPropertyValues& set, const juce::String& key, StoredValueRule rule,
                  double minimum, double maximum, float missing);
int readInteger (const SxPropertyValues& set, const juce::String& key, StoredValueRule rule,
                 int minimum, int maximum, int missing);
juce::uint8 readColourByte (const SxPropertyValues& set, const juce::String& key, int missing);

/** Gives the widget the range of its setting, keeping its step. */
void applyRange (juce::Slider& slider, double minimum, double maximum);

void writeNumber (SxPropertyValues& set, const juce::String& key, float value);
void writeInteger (SxPropertyValues& set, const juce::String& key, int value);
void writeFlag (SxPropertyValues& set, const juce::String& key, bool value);
void writeText (SxPropertyValues& set, const juce::String& key, const juce::String& value);

constexpr juce::uint8 channelOf (juce::uint32 colour, ColourChannel channel) noexcept
{
    return (juce::uint8) (colour >> (int) channel);
}

constexpr juce::uint32 withChannel (juce::uint32 colour, ColourChannel channel, juce::uint8 value) noexcept
{
    const int shift = (int) channel;
    return (colour & ~((juce::uint32) 0xff << shift)) | ((juce::uint32) value << shift);
}
} // namespace layersettings

//==============================================================================
/** Writes every key of the table, in the table's order. */
template <class Table, class Settings>
void saveSettings (const Table& table, const Settings& settings, SxPropertyValues& set)
{
    using namespace layersettings;

    for (const auto& entry : table)
    {
        switch (entry.kind)
        {
            case LayerSettingKind::number:     writeNumber (set, entry.key, settings.*(entry.number)); break;
            case LayerSettingKind::integer:    writeInteger (set, entry.key, settings.*(entry.integer)); break;
            case LayerSettingKind::colourByte: writeInteger (set, entry.key, channelOf (settings.*(entry.colour), entry.channel)); break;
            case LayerSettingKind::flag:       writeFlag (set, entry.key, settings.*(entry.flag)); break;
            case LayerSettingKind::text:       writeText (set, entry.key, settings.*(entry.text)); break;
        }
    }
}

/** Reads every key of the table into settings by its rule (missing keys take
    their missing-key values). */
template <class Table, class Settings>
void loadSettings (const Table& table, Settings& settings, const SxPropertyValues& set)
{
    using namespace layersettings;

    for (const auto& entry : table)
    {
        switch (entry.kind)
        {
            case LayerSettingKind::number:
                settings.*(entry.number) = readNumber (set, entry.key, entry.rule, entry.minimum, entry.maximum, (float) entry.missing);
                break;
            case LayerSettingKind::integer:
                settings.*(entry.integer) = readInteger (set, entry.key, entry.rule, (int) entry.minimum, (int) entry.maximum,
                                                         (int) entry.missing);
                break;
            case LayerSettingKind::colourByte:
                settings.*(entry.colour) = withChannel (settings.*(entry.colour), entry.channel,
                                                        readColourByte (set, entry.key, (int) entry.missing));
                break;
            case LayerSettingKind::flag:
                settings.*(entry.flag) = set.getIntValue (entry.key, entry.missing != 0.0 ? 1 : 0) != 0;
                break;
            case LayerSettingKind::text:
                settings.*(entry.text) = set.getValue (entry.key, entry.missingText);
                break;
        }
    }
}

/** Copies the members the table lists from one settings struct to another, as a
    save and load would carry them when every value is within its reading. */
template <class Table, class Settings>
void copySettings (const Table& table, const Settings& from, Settings& to)
{
    for (const auto& entry : table)
    {
        switch (entry.kind)
        {
            case LayerSettingKind::number:     to.*(entry.number) = from.*(entry.number); break;
            case LayerSettingKind::integer:    to.*(entry.integer) = from.*(entry.integer); break;
            case LayerSettingKind::colourByte:
                to.*(entry.colour) = layersettings::withChannel (to.*(entry.colour), entry.channel,
                                                                 layersettings::channelOf (from.*(entry.colour), entry.channel));
                break;
            case LayerSettingKind::flag:       to.*(entry.flag) = from.*(entry.flag); break;
            case LayerSettingKind::text:       to.*(entry.text) = from.*(entry.text); break;
        }
    }
}

/** The entry of the table with that key text, or null. */
template <class Table>
auto findSetting (const Table& table, const char* key) -> decltype (&*std::begin (table))
{
    for (const auto& entry : table)
        if (juce::String (entry.key) == key)
            return &entry;

    return nullptr;
}

/** The entry of the table for that number member (a widget's range comes from it), or null. */
template <class Table, class Settings>
auto findSetting (const Table& table, float Settings::* member) -> decltype (&*std::begin (table))
{
    for (const auto& entry : table)
        if (entry.kind == LayerSettingKind::number && entry.number == member)
            return &entry;

    return nullptr;
}

#pragma once

#include "core/SxPropertySet.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerSettingKey.h"

#include <initializer_list>
#include <utility>

namespace settingstest
{
/** Settings whose every tabled value differs from start's: numbers step through
    their range by 64ths (exact in binary and short in text), integers take the end
    of their range farther from start's value, colour bytes and text their own. */
template <class Settings, class Table>
Settings distinctSettings (const Table& table, Settings start)
{
    int i = 0;
    for (const auto& entry : table)
    {
        switch (entry.kind)
        {
            case LayerSettingKind::number:
            {
                auto value = (float) (entry.minimum + (entry.maximum - entry.minimum) * (double) (8 + 3 * i) / 64.0);
                if (value == start.*(entry.number))
                    value = (float) (entry.minimum + (entry.maximum - entry.minimum) * 63.0 / 64.0);
                start.*(entry.number) = value;
                break;
            }
            case LayerSettingKind::integer:
            {
                auto& value = start.*(entry.integer);
                value = value == (int) entry.maximum ? (int) entry.minimum : (int) entry.maximum;
                break;
            }
            case LayerSettingKind::colourByte:
                start.*(entry.colour) = layersettings::withChannel (start.*(entry.colour), entry.channel,
                                                                   (juce::uint8) (40 + 17 * i));
                break;
            case LayerSettingKind::flag:
                start.*(entry.flag) = ! (start.*(entry.flag));
                break;
            case LayerSettingKind::text:
                start.*(entry.text) = start.*(entry.text) + "-changed";
                break;
        }
        ++i;
    }
    return start;
}

/** What the layer saves, through its own saveToPropertySet. */
inline SxPropertySet savedSet (Layer& layer)
{
    SxPropertySet set;
    layer.saveToPropertySet (set, nullptr);
    return set;
}

/** A property set of the given key and text pairs, in order. */
inline SxPropertySet setOf (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    SxPropertySet set;
    for (const auto& [key, value] : pairs)
        set.setValue (key, value);
    return set;
}

/** The set's keys in order. */
inline juce::StringArray keysOf (SxPropertyValues& set) { return set.getAllProperties().getAllKeys(); }

/** The whole stream form of the set: keys, values and order. */
inline juce::MemoryBlock bytesOf (const SxPropertySet& set) { return set.writeToMemory(); }
} // namespace settingstest

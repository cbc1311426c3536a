#pragma once

#include "ManyKeys.h"
#include "core/SettingsStore.h"

#include <functional>
#include <string>

namespace testsupport
{
/** The most values a settings file holds (each is three nodes, and the root one). */
constexpr int mostSettingsValues = (SettingsStore::mostNodes - 1) / 3;
/** The length of each value's text that brings a file of mostSettingsValues values to the size limit. */
constexpr size_t longestSettingsValues = (size_t) SettingsStore::largestFile / mostSettingsValues - 64;

/** A settings file of the given values under the given root tag, a value a line. */
inline std::string settingsText (const std::string& root, int values, const std::function<std::string (int)>& value)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";
    for (int i = 0; i < values; ++i)
        text += "  " + value (i) + "\n";
    return text + "</" + root + ">\n";
}

/** Value i as a store writes it: its key manyKeysName (i), its text so many 'v's. */
inline std::string plainSettingsValue (int i, size_t length = 3)
{
    return "<VALUE name=\"" + manyKeysName (i).toStdString() + "\" val=\"" + std::string (length, 'v') + "\"/>";
}

/** A settings file of so many plain values of the given length. */
inline std::string settingsText (const std::string& root, int values, size_t length)
{
    return settingsText (root, values, [length] (int i) { return plainSettingsValue (i, length); });
}
} // namespace testsupport

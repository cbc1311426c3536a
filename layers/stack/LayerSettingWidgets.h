#pragma once

#include "kit/sliders/SxSlider.h"
#include "layers/stack/LayerSettingKey.h"

/** Binds a kit slider row to a number of a layer's settings struct and gives it
    the range of that number's entry in the table, so the range is written once. */
template <class Settings, class Table>
void bindSettingSlider (SxSlider& row, Settings& settings, const Table& table, float Settings::* member)
{
    row.bindValue (&(settings.*member));
    const auto* entry = findSetting (table, member);
    jassert (entry != nullptr); // every widget's value is a stored setting

    if (entry != nullptr)
        layersettings::applyRange (*row.getSlider(), entry->minimum, entry->maximum);
}

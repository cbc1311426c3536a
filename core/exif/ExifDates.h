#pragma once

#include <juce_core/juce_core.h>

#include <ctime>
#include <optional>

/** Reads an EXIF date into a calendar time (local time). The text is year, month and
    day separated by any one character each, one more character, then hour:minute and
    an optional :second, as in "2024:03:05 10:20:30". A text whose first number is at
    most 12, whose third is above 2000 and whose third character is a full stop is read
    month first ("03.05.2024 10:20:30"). Fewer than five numbers, and a date or time
    that doesn't exist (month 13, day 0, 30 February, hour 25), give nothing rather
    than a time rolled over into another date. */
std::optional<std::time_t> exifDateToCalendar (const juce::String& text);

/** A calendar time as EXIF writes dates: "YYYY:MM:DD HH:MM:SS", local time. */
juce::String formatFileTime (std::time_t time);

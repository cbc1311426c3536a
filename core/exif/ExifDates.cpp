/*
 * Turns EXIF date text into local calendar time and back. Parsing collects up to six numbers,
 * decides which of them is the year, checks each field against the calendar and only then calls
 * mktime, which would otherwise roll an impossible date over into another one.
 */
#include "core/exif/ExifDates.h"

#include <string>

namespace
{
// Like scanf's %d, but a number too long for the calendar stops being read as one,
// where scanf's behaviour on overflow is undefined.
bool readNumber (const std::string& s, size_t& pos, int& value)
{
    while (pos < s.size() && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) s[pos]))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        negative = s[pos++] == '-';
    constexpr int maxDigits = 6;
    int digits = 0;
    long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
    {
        if (++digits > maxDigits)
            return false;
        v = v * 10 + (s[pos++] - '0');
    }
    if (digits == 0)
        return false;
    // Reached only with one to six digits, so v can't overflow, and a failed read leaves value as
    // it was.
    value = (int) (negative ? -v : v);
    return true;
}

bool isLeapYear (int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth (int year, int month) noexcept
{
    constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month must be 1 to 12, as it indexes the table; the caller tests that earlier in the
    // same condition.
    return month == 2 && isLeapYear (year) ? 29 : days[month - 1];
}
} // namespace

std::optional<std::time_t> exifDateToCalendar (const juce::String& text)
{
    const auto s = text.toStdString();
    size_t pos = 0;
    int numbers[6] = {};
    int count = 0;

    // year sep month sep day sep hour ':' minute ':' second
    for (int i = 0; i < 6; ++i)
    {
        if (! readNumber (s, pos, numbers[i]))
            break;
        ++count;
        if (i == 5)
            break;
        if (i < 3)
        {
            if (pos >= s.size())
                break;
            ++pos;  // any one character
        }
        else
        {
            if (pos >= s.size() || s[pos] != ':')
                break;
            ++pos;
        }
    }

    constexpr int minimumNumbers = 5;
    // Seconds may be missing or unreadable; they then count as 0.
    if (count < minimumNumbers)
        return std::nullopt;

    int year = numbers[0], month = numbers[1], day = numbers[2];
    constexpr int dayFirstYearAbove = 2000;
    // "03.05.2024" gives 3, 5 and 2024 with a full stop at index 2, so it becomes month 3, day 5.
    if (numbers[0] <= 12 && numbers[2] > dayFirstYearAbove && s.size() > 2 && s[2] == '.')
    {
        month = numbers[0];
        day = numbers[1];
        year = numbers[2];
    }
    const int hour = numbers[3], minute = numbers[4], second = count > 5 ? numbers[5] : 0;

    constexpr int lastYear = 9999;
    if (year < 1 || year > lastYear || month < 1 || month > 12 || day < 1 || day > daysInMonth (year, month)
        || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;

    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    tm.tm_wday = -1;  // mktime sets it on success: -1 is also a valid time, a second before 1970
    const auto t = std::mktime (&tm);
    if (tm.tm_wday < 0)
        return std::nullopt;
    return t;
}

juce::String formatFileTime (std::time_t time)
{
    std::tm tm {};
    // A time that can't be broken into fields gives an empty string.
    if (localtime_r (&time, &tm) == nullptr)
        return {};
    char text[32];
    const auto n = std::strftime (text, sizeof (text), "%Y:%m:%d %H:%M:%S", &tm);
    return juce::String (text, n);
}

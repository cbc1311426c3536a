/*
 * Tests the conversion between Exif date text and calendar time, and the file helpers that rename
 * companions of a photograph and build folder paths. Dates are compared as local time, with the
 * expected value computed by the same C library, so the results do not depend on the machine's
 * time zone. The file tests work in temporary folders and check what is on disk afterwards as well
 * as the returned value.
 */
#include "core/exif/ExifDates.h"
#include "core/exif/ExifFileNames.h"
#include "../support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// mktime silently carries impossible fields over, turning 30 February into a day in March, so the
// arguments must form a real date. It also means that a parser cannot leave the range checks to
// mktime.
std::time_t localTime (int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm {};
    // The C structure counts years from 1900 and months from 0, so March 2024 is stored as 124 and
    // 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets the library work out whether summer time applies on that date. Zero
    // would shift summer dates by an hour where clocks change.
    tm.tm_isdst = -1;
    return std::mktime (&tm);
}
} // namespace

TEST (ExifDates, ReadsDatesAndRefusesWhatIsNoDate)
{
    // Rows that expect a refusal give only the text and false. The remaining numbers are then zero
    // and are not looked at.
    struct Case { const char* text; bool valid; int year, month, day, hour, minute, second; };
    const Case cases[] = {
        { "2024:03:05 10:20:30", true, 2024, 3, 5, 10, 20, 30 },
        { "03.05.2024 10:20:30", true, 2024, 3, 5, 10, 20, 30 },   // month first
        { "2024-03-05T10:20:30", true, 2024, 3, 5, 10, 20, 30 },   // any one separator in the date
        { "2024:03:05 10:20", true, 2024, 3, 5, 10, 20, 0 },       // five numbers are enough
        { "2024:02:29 23:59:59", true, 2024, 2, 29, 23, 59, 59 },
        { "12.31.1999 00:00:00", false },    // month-first only for years after 2000: day 1999
        { "2024:03:05 10", false },          // four numbers
        { "2024:03:05", false },
        { "", false },
        { "2024:13:05 10:20:30", false },    // month 13
        { "2024:03:00 10:20:30", false },    // day 0
        { "2024:03:05 25:20:30", false },    // hour 25
        { "2024:03:05 10:60:30", false },
        { "2024:03:05 10:20:61", false },
        { "2023:02:29 10:20:30", false },    // no 29 February that year
        { "2024:04:31 10:20:30", false },
        { "0000:00:00 00:00:00", false },    // what cameras write for "no date"
        { "99999999999:03:05 10:20:30", false },
        { "2024:03:05 10-20-30", false },    // the time needs its colons
    };
    for (const auto& c : cases)
    {
        const auto t = exifDateToCalendar (c.text);
        // An ASSERT, because the value is dereferenced below and must exist by then.
        ASSERT_EQ (t.has_value(), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ (*t, localTime (c.year, c.month, c.day, c.hour, c.minute, c.second)) << c.text;
        }
    }
}

TEST (ExifDates, FormatsFileTimes)
{
    const auto t = localTime (2024, 3, 5, 7, 8, 9);
    // Single digits are padded with zeros, which keeps the text at the fixed width of an Exif
    // date.
    EXPECT_EQ (formatFileTime (t), "2024:03:05 07:08:09");
    // The formatted text must be readable by the parser and give back the same second.
    EXPECT_EQ (exifDateToCalendar (formatFileTime (t)), t);
    const auto late = localTime (1999, 12, 31, 23, 59, 58);
    EXPECT_EQ (formatFileTime (late), "1999:12:31 23:59:58");
}

TEST (ExifFileNames, RenamesNamesakesOnly)
{
    testsupport::TempFolder folder;
    // Each file contains its own original name, so after a rename the content tells where a file
    // came from.
    for (auto name : { "photo.jpg", "photo.wav", "photo.thm", "photos.wav", "other.wav", "new.thm" })
        ASSERT_TRUE (folder.file (name).replaceWithText (name));

    // Of the two companions only photo.wav moves. photo.thm would have to overwrite new.thm, so it
    // stays and is not counted.
    EXPECT_EQ (renameSameNamedFiles (folder.file ("photo.jpg"), "new"), 1);
    EXPECT_EQ (folder.file ("new.wav").loadFileAsString(), "photo.wav");
    EXPECT_EQ (folder.file ("new.thm").loadFileAsString(), "new.thm") << "a file already there is left alone";
    EXPECT_TRUE (folder.file ("photo.thm").exists());
    EXPECT_TRUE (folder.file ("photo.jpg").exists()) << "the photograph itself is not renamed here";
    EXPECT_TRUE (folder.file ("photos.wav").exists());
    EXPECT_TRUE (folder.file ("other.wav").exists());

    // A stem must be a plain file name, so that a rename cannot leave the photograph's folder.
    // photo.thm still has the matching name at this point, which means that each 0 comes from the
    // refused stem and not from a lack of candidates.
    for (auto stem : { "", "..", ".", "../escaped", "sub/new" })
        EXPECT_EQ (renameSameNamedFiles (folder.file ("photo.jpg"), stem), 0) << stem;
    EXPECT_TRUE (folder.file ("photo.thm").exists());
}

TEST (ExifFileNames, FoldersAndPaths)
{
    testsupport::TempFolder folder;
    const auto deep = appendPathComponent (folder.path(), "a/b/c");
    EXPECT_EQ (deep, folder.path().getChildFile ("a").getChildFile ("b").getChildFile ("c"));
    // None of a, b and c exists yet, so one call has to create the parents too. Calling it again
    // on an existing folder counts as success.
    ASSERT_TRUE (createFolderPath (deep).wasOk());
    EXPECT_TRUE (deep.isDirectory());
    EXPECT_TRUE (createFolderPath (deep).wasOk()) << "already there";

    const auto file = folder.file ("file.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));
    // A regular file in the way is an error, both as the folder itself and as one of its parents.
    EXPECT_TRUE (createFolderPath (file).failed());
    EXPECT_TRUE (createFolderPath (file.getChildFile ("below")).failed());

    // An absolute component replaces the base folder and is not appended to it, so callers cannot
    // count on the result lying inside the base.
    EXPECT_EQ (appendPathComponent (folder.path(), "/elsewhere/x.jpg"), juce::File ("/elsewhere/x.jpg"));
    EXPECT_EQ (appendPathComponent (folder.path(), "x.jpg"), folder.file ("x.jpg"));
}

#include "platform/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace platform
{
bool isStrictUtf8 (const char* text, size_t length) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (size_t i = 0; i < length;)
    {
        const unsigned char lead = bytes[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        juce::uint32 code = 0, smallest = 0;

        if ((lead & 0xe0) == 0xc0)      { extra = 1; code = lead & 0x1fu; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; code = lead & 0x0fu; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; code = lead & 0x07u; smallest = 0x10000; }
        else
            return false;

        if (length - i <= (size_t) extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = bytes[i + (size_t) k];

            if ((next & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

std::vector<juce::File> listFiles (const juce::File& folder, const juce::StringArray& extensions)
{
    std::vector<juce::File> result;
    const auto folderPath = folder.getFullPathName();

    if (folderPath.isEmpty())
        return result;

    DIR* dir = ::opendir (folderPath.toRawUTF8());

    if (dir == nullptr)
        return result;

    while (const dirent* entry = ::readdir (dir))
    {
        const char* rawName = entry->d_name;
        const auto nameLength = std::strlen (rawName);

        if (nameLength == 0 || ! isStrictUtf8 (rawName, nameLength))
            continue;

        const auto name = juce::String::fromUTF8 (rawName, (int) nameLength);
        const auto child = folder.getChildFile (name);

        struct stat info {};

        if (::stat (child.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        if (! extensions.isEmpty())
        {
            const auto extension = child.getFileExtension().fromFirstOccurrenceOf (".", false, false);

            if (! extensions.contains (extension, true))
                continue;
        }

        result.push_back (child);
    }

    ::closedir (dir);
    return result;
}
} // namespace platform

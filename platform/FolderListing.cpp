#include "platform/FolderListing.h"

#include "platform/StrictUtf8.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace platform
{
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

        const auto text = nameLength > 0 ? strictUtf8Text (rawName, nameLength) : std::nullopt;
        if (! text)
            continue;

        const auto& name = *text;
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

std::vector<juce::File> listFolders (const juce::File& folder)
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

        if (std::strcmp (rawName, ".") == 0 || std::strcmp (rawName, "..") == 0)
            continue;

        const auto text = nameLength > 0 ? strictUtf8Text (rawName, nameLength) : std::nullopt;
        if (! text)
            continue;

        const auto child = folder.getChildFile (*text);
        struct stat info {};

        if (::stat (child.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
            result.push_back (child);
    }

    ::closedir (dir);
    return result;
}
} // namespace platform

/*
 * Lists a folder's direct children with readdir, turning a raw name into a juce::String only after
 * strictUtf8Text has accepted it. Both public functions run the same template loop and differ only
 * in the predicate that judges each child's stat result. Nothing is sorted, and an empty path or a
 * failed opendir gives an empty list.
 */
#include "platform/FolderListing.h"

#include "platform/StrictUtf8.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace platform
{
namespace
{
/** The entries directly inside folder whose names are valid UTF-8 (not "."
    or "..") and whose status keep accepts. */
template <typename Keep>
std::vector<juce::File> listChildren (const juce::File& folder, Keep keep)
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
        // d_name belongs to the directory stream and may be overwritten by the next readdir, so
        // the name is converted within this pass.
        const char* rawName = entry->d_name;
        const auto nameLength = std::strlen (rawName);

        if (std::strcmp (rawName, ".") == 0 || std::strcmp (rawName, "..") == 0)
            continue;

        const auto text = nameLength > 0 ? strictUtf8Text (rawName, nameLength) : std::nullopt;
        if (! text)
            continue;

        const auto child = folder.getChildFile (*text);
        struct stat info {};

        // stat follows links: a link to a plain file counts as one, while a dangling link or an
        // entry deleted since readdir fails here and is dropped.
        if (::stat (child.getFullPathName().toRawUTF8(), &info) == 0 && keep (child, info))
            result.push_back (child);
    }

    ::closedir (dir);
    return result;
}
} // namespace

std::vector<juce::File> listFiles (const juce::File& folder, const juce::StringArray& extensions)
{
    return listChildren (folder, [&extensions] (const juce::File& child, const struct stat& info)
    {
        if (! S_ISREG (info.st_mode))
            return false;

        if (extensions.isEmpty())
            return true;

        // getFileExtension keeps the dot, so "a.PNG" gives ".PNG" and then "PNG", which matches
        // "png".
        const auto extension = child.getFileExtension().fromFirstOccurrenceOf (".", false, false);
        return extensions.contains (extension, true);
    });
}

std::vector<juce::File> listFolders (const juce::File& folder)
{
    return listChildren (folder, [] (const juce::File&, const struct stat& info) { return S_ISDIR (info.st_mode); });
}
} // namespace platform

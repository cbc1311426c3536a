#include "app/settings/UserDataWipe.h"

#include "platform/FolderListing.h"

#include <filesystem>

namespace userdatawipe
{
namespace
{
bool isLink (const juce::File& f)
{
    std::error_code error;
    return std::filesystem::is_symlink (f.getFullPathName().toStdString(), error);
}

// Removes the entry itself: a link (to a file or a folder) as a link, never its target.
void removeEntry (const juce::File& f)
{
    std::error_code error;
    std::filesystem::remove (f.getFullPathName().toStdString(), error);
}

void deleteVisibleFilesBelow (const juce::File& folder)
{
    for (const auto& file : platform::listFiles (folder, {}))
        if (! file.isHidden())
            removeEntry (file);
    for (const auto& sub : platform::listFolders (folder))
        if (! sub.isHidden() && ! isLink (sub))
            deleteVisibleFilesBelow (sub);
}

void deleteTree (const juce::File& folder)
{
    // remove_all takes a link away as a link and reads names as bytes.
    std::error_code error;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), error);
}
} // namespace

void clearFolder (const juce::File& folder)
{
    // The folder listings are the guarded ones: the framework's iterator
    // overflows on a file name that is not valid UTF-8.
    deleteVisibleFilesBelow (folder);
    for (const auto& sub : platform::listFolders (folder))
        if (! sub.isHidden())
            deleteTree (sub);
}
} // namespace userdatawipe

/*
 * Lists the programs of one folder that may be offered for a picture, and loads the icon kept
 * beside a program. standard() sets the folder, the allowed names and the running program; run()
 * checks the folder once, then each file by name, ownership and permissions, execute right and
 * identity. The same ownership check is applied to the icons.
 */
#include "app/share/SendToAppSearch.h"

#include "app/ProductConfig.h"
#include "core/imageformats/ImageFormats.h"
#include "platform/FolderListing.h"
#include "platform/SpecialFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace
{
bool sameFile (const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};
    // stat follows links, so two paths that reach one file compare equal. When either cannot be
    // read, the paths themselves are compared.
    if (::stat (a.getFullPathName().toRawUTF8(), &first) != 0 || ::stat (b.getFullPathName().toRawUTF8(), &second) != 0)
        return a == b;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
} // namespace

SendToAppSearch SendToAppSearch::standard()
{
    SendToAppSearch search;
    search.folder = platform::SpecialFolders::child (platform::SpecialFolders::programFiles(), "\\Vantoro Software\\");
    search.allowedNames = juce::StringArray::fromTokens (productconfig::sendToAppNames, ";", {});
    // Blanks around a semicolon in the list would otherwise stay in the names and defeat the exact
    // match in run().
    search.allowedNames.trim();
    search.allowedNames.removeEmptyStrings();
    search.ownExecutable = platform::SpecialFolders::runningExecutable();
    return search;
}

bool SendToAppSearch::isSafeFromOthers (const juce::File& path, bool folder)
{
    struct stat info {};
    // lstat: a link could be pointed elsewhere by whoever owns it.
    if (::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    if (folder ? ! S_ISDIR (info.st_mode) : ! S_ISREG (info.st_mode))
        return false;
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return false;
    // Mode 0755 passes; 0775 fails on the group's write bit and 0757 on the others'.
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::vector<juce::File> SendToAppSearch::run() const
{
    std::vector<juce::File> found;
    if (allowedNames.isEmpty() || ! isSafeFromOthers (folder, true))
        return found;

    for (const auto& file : platform::listFiles (folder, {}))
    {
        if (! allowedNames.contains (file.getFileName()))
            continue;
        if (! isSafeFromOthers (file, false) || ::access (file.getFullPathName().toRawUTF8(), X_OK) != 0)
            continue;
        if (ownExecutable != juce::File() && sameFile (file, ownExecutable))
            continue;
        found.push_back (file);
    }
    std::sort (found.begin(), found.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
    return found;
}

juce::Image SendToAppSearch::iconFor (const juce::File& program)
{
    const auto icon = program.getSiblingFile (program.getFileName() + ".png");
    // A missing icon is caught here too, as lstat fails on it; a file of exactly 1048576 bytes
    // still passes.
    if (! isSafeFromOthers (icon, false) || icon.getSize() > maxIconBytes)
        return {};
    return imageformats::loadFrom (icon);
}

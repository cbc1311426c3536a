/*
 * Renames a photograph's companion files and makes folders, reporting failure through a count or a
 * juce::Result.
 */
#include "core/exif/ExifFileNames.h"

#include "platform/FolderListing.h"

int renameSameNamedFiles (const juce::File& file, const juce::String& newStem)
{
    // A slash would move the siblings to another folder, and an empty or dot name is no usable
    // stem; 0 comes back before the folder is listed.
    if (newStem.isEmpty() || newStem == "." || newStem == ".." || newStem.containsAnyOf ("/")
        || newStem.containsChar (0))
        return 0;

    const auto stem = file.getFileNameWithoutExtension();
    int renamed = 0;
    for (const auto& sibling : platform::listFiles (file.getParentDirectory(), {}))
    {
        // For IMG_1.JPG this keeps IMG_1.WAV but drops IMG_2.WAV and the photograph itself, which
        // the caller must rename.
        if (sibling == file || sibling.getFileNameWithoutExtension() != stem
            || sibling.getFileExtension() == file.getFileExtension())
            continue;
        const auto target = sibling.getSiblingFile (newStem + sibling.getFileExtension());
        // moveFileTo would delete a file already there.
        if (target.exists())
            continue;
        if (sibling.moveFileTo (target))
            ++renamed;
    }
    return renamed;
}

juce::Result createFolderPath (const juce::File& folder)
{
    if (folder.isDirectory())
        return juce::Result::ok();
    if (folder.existsAsFile())
        return juce::Result::fail ("Not a folder: " + folder.getFullPathName());
    return folder.createDirectory();
}

juce::File appendPathComponent (const juce::File& base, const juce::String& component)
{
    return base.getChildFile (component);
}

/*
 * Puts up the open and save dialogs and turns each choice into path text, empty when nothing was
 * chosen. The save and project dialogs share runChooser, while opening an image goes through
 * chooseImageFile. A choice in either project dialog sets lastProjectFolder, which steers where
 * the next project dialog opens. The dialogs return a typed name as it is; completing its
 * extension is a separate step for the caller.
 */
#include "app/files/FileChoosers.h"

#include "kit/dialogs/ImageFileChooser.h"
#include "platform/SpecialFolders.h"
#include "platform/WorkingFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

const char* const FileChoosers::imageSavePatterns = "*.jpg;*.jpeg;*.png;*.tif";

juce::String FileChoosers::defaultSaveExtension (const juce::String& patternText)
{
    juce::StringArray patterns;
    patterns.addTokens (patternText, ";,", "\"'");
    for (auto& p : patterns)
        p = p.trim().unquoted().trim();
    // A trailing separator must not count as a second pattern: "*.cvp;" has to come down to the
    // single entry "*.cvp", which gives "cvp".
    patterns.removeEmptyStrings();
    if (patterns.size() == 1)
    {
        const auto& only = patterns[0];
        // "*.*" has nothing left once asterisks and dots are gone, so it falls through to "png".
        if (only.removeCharacters ("*.").isNotEmpty() && only.containsChar ('.'))
            return only.fromFirstOccurrenceOf (".", false, false);
    }
    return "png";
}

juce::String FileChoosers::completeExtension (const juce::String& path, const juce::String& extension)
{
    // Whatever follows the last dot of the name counts as an extension, so "photo.v2" is left as
    // it is while "photo" becomes "photo.png".
    if (path.isEmpty() || juce::File (path).getFileExtension().isNotEmpty())
        return path;
    return path + "." + extension;
}

namespace
{
enum class Mode { open, save };

juce::String runChooser (const juce::String& title, const juce::File& suggested, const juce::String& patterns, Mode mode)
{
    const platform::WorkingFolderKeeper workingFolder;
    const bool native = juce::FileChooser::isPlatformDialogAvailable();
    juce::FileChooser chooser (title, suggested, native ? caseInsensitivePatterns (patterns) : patterns, native);
    // Stays empty on cancel, and also in a build without modal loops, where no dialog is run.
    juce::String result;
   #if JUCE_MODAL_LOOPS_PERMITTED
    const bool chosen = mode == Mode::open ? chooser.browseForFileToOpen() : chooser.browseForFileToSave (true);
    if (chosen)
        result = chooser.getResult().getFullPathName();
   #endif
    return result;
}
} // namespace

juce::String NativeFileChoosers::chooseImageToOpen()
{
    const platform::WorkingFolderKeeper workingFolder;
    return chooseImageFile();
}

juce::String NativeFileChoosers::chooseImageToSave (const juce::File& suggested)
{
    return runChooser ("Save Image Location", suggested, imageSavePatterns, Mode::save);
}

juce::File FileChoosers::suggestedProjectFile (const juce::File& photo, const juce::File& lastProjectFolder,
                                             const juce::String& extension)
{
    const bool hasPhoto = photo != juce::File();
    const auto name = (hasPhoto && photo.getFileNameWithoutExtension().isNotEmpty() ? photo.getFileNameWithoutExtension()
                                                                                     : juce::String ("project"))
                      + "." + extension;
    // The remembered folder may have been removed since it was chosen, so it is checked on each
    // call before the photograph's folder is tried.
    if (lastProjectFolder != juce::File() && lastProjectFolder.isDirectory())
        return lastProjectFolder.getChildFile (name);
    if (hasPhoto && photo.getParentDirectory().isDirectory())
        return photo.getParentDirectory().getChildFile (name);
    return platform::SpecialFolders::documents().getChildFile (name);
}

juce::String NativeFileChoosers::chooseProjectToOpen (const juce::String& extension)
{
    const auto chosen = runChooser ("Open Project", lastProjectFolder, "*." + extension + ";", Mode::open);
    // A cancelled dialog keeps the folder remembered from the last real choice.
    if (chosen.isNotEmpty())
        lastProjectFolder = juce::File (chosen).getParentDirectory();
    return chosen;
}

juce::String NativeFileChoosers::chooseProjectToSave (const juce::String& extension, const juce::File& photo)
{
    const auto chosen = runChooser ("Save Project Location", suggestedProjectFile (photo, lastProjectFolder, extension),
                                    "*." + extension + ";", Mode::save);
    if (chosen.isNotEmpty())
        lastProjectFolder = juce::File (chosen).getParentDirectory();
    return chosen;
}

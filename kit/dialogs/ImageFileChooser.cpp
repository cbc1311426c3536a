/*
 * Builds the chooser with a pattern list suited to whichever dialog is available, and passes an
 * empty path on as an empty result, so the loader is not called after a cancel. The extension test
 * is separate and looks at names, not at file contents.
 */
#include "kit/dialogs/ImageFileChooser.h"
#include "core/ImageFileLoading.h"

const char* const imageFilePatterns = "*.jpg;*.jpeg;*.png;*.tiff;*.tif";

juce::String caseInsensitivePatterns (const juce::String& patterns)
{
    juce::String result;
    for (auto c : patterns)
    {
        const auto lower = juce::CharacterFunctions::toLowerCase (c), upper = juce::CharacterFunctions::toUpperCase (c);
        // A character without case, such as *, . or ;, is copied as it is, so "*.tif;" becomes
        // "*.[tT][iI][fF];".
        if (lower != upper)
            result << "[" << juce::String::charToString (lower) << juce::String::charToString (upper) << "]";
        else
            result << juce::String::charToString (c);
    }
    return result;
}

juce::String chooseImageFile()
{
    // JUCE's own dialog reads [ and ] as literal characters, so it must get the plain patterns.
    const bool native = juce::FileChooser::isPlatformDialogAvailable();
    juce::FileChooser chooser ("Image Selection", juce::File(),
                               native ? caseInsensitivePatterns (imageFilePatterns) : juce::String (imageFilePatterns),
                               native, false, nullptr);
   #if JUCE_MODAL_LOOPS_PERMITTED
    // Where modal loops are not permitted this is compiled out and the path stays empty.
    if (chooser.browseForFileToOpen())
        return chooser.getResult().getFullPathName();
   #endif
    return {};
}

SxRef<SxImageRgbaBytes> chooseAndLoadImageFile()
{
    const auto path = chooseImageFile();
    if (path.isEmpty())
        return {};
    return loadImageFile (path);
}

bool hasImageFileExtension (const juce::StringArray& fileNames)
{
    for (const auto& f : fileNames)
        for (const char* ext : { "JPG", "PNG", "JPEG", "TIF", "TIFF" })
            if (f.endsWithIgnoreCase (ext))
                return true;

    return false;
}

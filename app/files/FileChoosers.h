#pragma once

#include <juce_core/juce_core.h>

/** The application's file choosers. Each answers the chosen file's full path,
    or empty text when the user cancelled. The real ones are the platform's
    dialogs; tests put in a fake that answers from a script.

    JUCE's Linux dialog takes one pattern text, preselects no filter and adds
    no extension: so each chooser has one pattern text, and the callers that
    save complete a typed name with completeExtension. */
class FileChoosers
{
public:
    virtual ~FileChoosers() = default;

    /** "Image Selection": JPEG, PNG and TIFF files. */
    virtual juce::String chooseImageToOpen() = 0;

    /** "Save Image Location", suggesting a file; the dialog warns before overwriting. */
    virtual juce::String chooseImageToSave (const juce::File& suggested) = 0;

    /** "Open Project" for projects with the extension (without its dot). */
    virtual juce::String chooseProjectToOpen (const juce::String& extension) = 0;

    /** "Save Project Location", suggesting suggestedProjectFile for the photograph
        the work came from (none: an empty file). */
    virtual juce::String chooseProjectToSave (const juce::String& extension, const juce::File& photo) = 0;

    /** The project a save suggests: the photograph's name with the project
        extension ("project" without one), in the folder where a project was last
        chosen, else the photograph's own folder, else the documents folder. */
    static juce::File suggestedProjectFile (const juce::File& photo, const juce::File& lastProjectFolder,
                                            const juce::String& extension);

    static const char* const imageSavePatterns;

    /** The extension a save dialog would add: the one pattern's extension when
        the text holds exactly one pattern with more than asterisks and dots,
        else "png". Patterns are split at semicolons and commas. */
    static juce::String defaultSaveExtension (const juce::String& patternText);

    /** path with ".<extension>" appended when its file name has no extension. */
    static juce::String completeExtension (const juce::String& path, const juce::String& extension);
};

/** The platform's dialogs, through JUCE. JUCE changes the process's working
    folder while its dialog runs; it is put back, since relative paths on the
    command line and in hand-overs are read against it. */
class NativeFileChoosers final : public FileChoosers
{
public:
    juce::String chooseImageToOpen() override;
    juce::String chooseImageToSave (const juce::File& suggested) override;
    juce::String chooseProjectToOpen (const juce::String& extension) override;
    juce::String chooseProjectToSave (const juce::String& extension, const juce::File& photo) override;

private:
    // The project dialogs open where a project was last chosen, as the
    // desktop's own dialogs do.
    juce::File lastProjectFolder;
};

/*
 * Finds images by relative path in a folder outside the application and puts them on the picture
 * widgets. Each load goes through resolveDevelopmentImagePath, which refuses unsuitable paths, and
 * then loadDevelopmentImage, which turns every failure into an invalid image. The widgets remember
 * the path they were given but change their picture only when the load succeeds.
 */
#include "kit/buttons/SxImageComponent.h"

#include "core/ImageFileLoading.h"
#include "platform/WorkingFolder.h"

juce::File resolveDevelopmentImagePath (const juce::String& relativePath)
{
    const auto path = relativePath.replaceCharacter ('\\', '/').trimCharactersAtStart ("/");

    // The absolute test uses the original text because trimming has already removed leading
    // slashes from path. The test for two dots is a plain text search, so a name such as
    // "a..b.png" is refused too.
    if (path.isEmpty() || juce::File::isAbsolutePath (relativePath) || path.contains (".."))
        return {};

    const auto folder = juce::SystemStats::getEnvironmentVariable ("CORVELLA_IMAGE_FOLDER", {});
    const auto base = folder.isNotEmpty() ? juce::File (folder) : platform::workingFolder();
    return base.getChildFile (path);
}

juce::Image loadDevelopmentImage (const juce::String& relativePath)
{
    const auto file = resolveDevelopmentImagePath (relativePath);

    if (file == juce::File() || ! file.existsAsFile())
        return {};

    auto image = loadImageByName (file.getFullPathName());
    return image != nullptr ? image->toJuceImage() : juce::Image();
}

void setPlainImages (SxKitImageButton& button, bool keepProportions,
                     const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    button.setImages (false, true, keepProportions, normal, 1.0f, {}, over, 1.0f, {}, down, 1.0f, {}, 0.0f);
}

//==============================================================================
SxImageComponent::SxImageComponent (const juce::String& name)
{
    setName (name);
}

void SxImageComponent::setImagePath (const juce::String& relativePath)
{
    // Kept even when loading fails; the image shown before then stays.
    imagePath = relativePath;

    if (auto image = loadDevelopmentImage (relativePath); image.isValid())
        setImage (image);
}

//==============================================================================
SxImageButton::SxImageButton (const juce::String& name)
{
    setName (name);
}

void SxImageButton::setNormalImagePath (const juce::String& relativePath)
{
    normalImagePath = relativePath;
    loadImagesFromPaths();
}

void SxImageButton::setDownImagePath (const juce::String& relativePath)
{
    downImagePath = relativePath;
    loadImagesFromPaths();
}

void SxImageButton::loadImagesFromPaths()
{
    // Each path setter calls this, so the first one stops here and the second loads the pair, in
    // either order.
    if (normalImagePath.isEmpty() || downImagePath.isEmpty())
        return;

    // Both images are loaded before either is used, so the button never mixes a new image with an
    // old one.
    const auto normal = loadDevelopmentImage (normalImagePath);
    const auto down = loadDevelopmentImage (downImagePath);

    if (normal.isValid() && down.isValid())
        setPlainImages (*this, false, normal, down, down);
}

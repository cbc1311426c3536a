#pragma once

#include "kit/SxCallbacks.h"
#include "kit/buttons/SxKitImageButton.h"

/** Where the image-path helpers of the picture widgets look: the folder named by
    CORVELLA_IMAGE_FOLDER when it is set, otherwise the working folder. A
    backslash-separated relative path becomes child folders. An absolute path or
    one that climbs out of the folder ("..") is refused (empty result). */
juce::File resolveDevelopmentImagePath (const juce::String& relativePath);

/** Loads an image file through the kit's loaders; an invalid image when it fails. */
juce::Image loadDevelopmentImage (const juce::String& relativePath);

/** Shows one image; update() does nothing. */
class SxImageComponent : public juce::ImageComponent,
                         public SxUpdateComponent
{
public:
    explicit SxImageComponent (const juce::String& name);

    /** Keeps the path and shows the image loaded from it, when it loads (a
        development aid for images kept outside the application). */
    void setImagePath (const juce::String& relativePath);

    juce::String imagePath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxImageComponent)
};

/** The framework image button as a kit widget, drawn by the kit image button. */
class SxImageButton : public SxKitImageButton,
                      public SxUpdateComponent
{
public:
    explicit SxImageButton (const juce::String& name);

    void setNormalImagePath (const juce::String& relativePath);
    void setDownImagePath (const juce::String& relativePath);

    /** With both paths set and both images loading: normal = the first, over and
        down = the second, stretched over the button. Otherwise nothing changes. */
    void loadImagesFromPaths();

    juce::String normalImagePath, downImagePath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxImageButton)
};

/** Sets the three images of a kit image button at full opacity, without overlay
    colours, without resizing the button, rescaled with it. */
void setPlainImages (SxKitImageButton& button, bool keepProportions,
                     const juce::Image& normal, const juce::Image& over, const juce::Image& down);

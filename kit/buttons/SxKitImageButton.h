#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's image button. JUCE 7's ImageButton keeps its images' opacities,
    overlay colours and scaling flags private, so this class records what
    setImages() is given and draws itself:
    - an image that is not rescaled with the button is drawn at imageScale (0.5)
      of its pixel size, centred, because interface images are double resolution;
    - a rescaled image fills the button, or fits it centred when proportions are kept;
    - the drawn rectangle is the area used by the alpha hit test.
    Always set images through this class's setImages (it hides the framework's).
*/
class SxKitImageButton : public juce::ImageButton
{
public:
    explicit SxKitImageButton (const juce::String& name = {});
    ~SxKitImageButton() override;

    struct StateLook
    {
        float opacity = 1.0f;
        juce::Colour overlay;
    };

    void setImages (bool resizeButtonNowToFitThisImage,
                    bool rescaleImagesWhenButtonSizeChanges,
                    bool preserveImageProportions,
                    const juce::Image& normalImage, float imageOpacityWhenNormal, juce::Colour overlayColourWhenNormal,
                    const juce::Image& overImage, float imageOpacityWhenOver, juce::Colour overlayColourWhenOver,
                    const juce::Image& downImage, float imageOpacityWhenDown, juce::Colour overlayColourWhenDown,
                    float hitTestAlphaThreshold = 0.0f);

    /** Sets the rescale flag alone. */
    virtual void setRescaleImages (bool shouldRescale);

    bool getRescaleImages() const noexcept { return rescaleImages; }
    bool getPreserveProportions() const noexcept { return preserveProportions; }
    float getImageScale() const noexcept { return imageScale; }
    const StateLook& getNormalLook() const noexcept { return normalLook; }
    const StateLook& getOverLook() const noexcept { return overLook; }
    const StateLook& getDownLook() const noexcept { return downLook; }

    /** The image of the button's state: down when pressed or toggled on, over when highlighted. */
    juce::Image getStateImage() const;

    /** Where the current image is drawn at the button's present size. */
    juce::Rectangle<int> getImageArea();

    /** The area for an image of the given size at the button's present size. */
    virtual juce::Rectangle<int> placeImage (int imageWidth, int imageHeight) const;

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hitTest (int x, int y) override;

protected:
    /** The state's look: down when pressed or toggled on, over when highlighted, else normal. */
    const StateLook& lookFor (bool isMouseOver, bool isButtonDown) const;

    juce::Rectangle<int> imageArea;

private:
    bool rescaleImages = true, preserveProportions = true;
    // Applied to an image that the button does not rescale; never changed.
    float imageScale = 0.5f;
    StateLook normalLook, overLook, downLook;
    juce::uint8 alphaThreshold = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxKitImageButton)
};

#pragma once

#include "kit/SxCallbacks.h"

/** A stretchable text button drawn from three double-resolution slices: the
    caps at half their pixel width, the centre stretched between them. With
    alwaysActive the active slices are shown while the button is enabled. */
class SxThreeImageButton : public juce::Button,
                           public SxUpdateComponent
{
public:
    SxThreeImageButton (const juce::String& name, const juce::String& caption, bool alwaysActive);
    ~SxThreeImageButton() override;

    /** The caption label, or null without a caption. */
    virtual juce::Label* getLabel() { return captionLabel.get(); }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** Where the three slices go at the present width (left, centre, right). */
    struct SliceAreas { juce::Rectangle<int> left, centre, right; };
    SliceAreas getSliceAreas() const;

    /** Whether the slices drawn when not pressed are the active ones. */
    bool showsActiveSlices() const noexcept { return leftImage.getPixelData() == leftActiveImage.getPixelData(); }

    juce::Image leftImage, centreImage, rightImage;
    juce::Image leftActiveImage, centreActiveImage, rightActiveImage;
    bool alwaysActive;
    juce::String caption;
    std::unique_ptr<juce::Label> captionLabel;

protected:
    /** The framework's setEnabled is not virtual: the slices follow here, after the flag changed. */
    void enablementChanged() override;

private:
    void loadSlices();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxThreeImageButton)
};

/** A three-slice button with an arrow at its right end and a gold caption. */
class SxRightArrowThreeImageButton : public SxThreeImageButton
{
public:
    SxRightArrowThreeImageButton (const juce::String& name, const juce::String& caption);
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};

#pragma once

#include "kit/buttons/SxKitImageButton.h"

/** A kit image button with a caption drawn over it by a label child that the
    button owns (a framework button does not delete its children). The label
    lets clicks through to the button. */
class SxCaptionImageButton : public SxKitImageButton
{
public:
    SxCaptionImageButton (const juce::String& name, const juce::String& labelName, const juce::String& caption);
    ~SxCaptionImageButton() override;

    /** Normal at 0.9 opacity, over at 1.0 and down at 1.0; no overlay colours, the
        button not resized, images rescaled with it keeping their proportions, and
        sized to half of the normal image (interface images are double resolution). */
    void setDialogImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down);

    /** Centres the 190 x 23 caption at relative position (0.5, 0.45) of the button. */
    void resized() override;

    juce::Label& getCaptionLabel() noexcept { return *caption; }

private:
    std::unique_ptr<juce::Label> caption;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCaptionImageButton)
};

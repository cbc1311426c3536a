/*
 * Puts a caption label of fixed size on an image button and keeps it centred whenever the button
 * is resized, which includes the sizing done when its images are set.
 */
#include "kit/buttons/SxCaptionImageButton.h"

#include "kit/looks/SxKitLabels.h"

namespace
{
constexpr int captionWidth = 190, captionHeight = 23;
constexpr float captionCentreY = 0.45f;
constexpr float dialogNormalOpacity = 0.9f;
} // namespace

SxCaptionImageButton::SxCaptionImageButton (const juce::String& name, const juce::String& labelName,
                                            const juce::String& text)
    : SxKitImageButton (name),
      caption (makeKitCaptionLabel (labelName, text, juce::Justification::centred))
{
    caption->setSize (captionWidth, captionHeight);
    addAndMakeVisible (caption.get());
}

SxCaptionImageButton::~SxCaptionImageButton()
{
    // The button's child list does not own the label, so the label is taken out before the
    // unique_ptr deletes it.
    removeChildComponent (caption.get());
}

void SxCaptionImageButton::setDialogImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    setImages (false, true, true, normal, dialogNormalOpacity, {}, over, 1.0f, {}, down, 1.0f, {}, 0.0f);
    setSize (normal.getWidth() / 2, normal.getHeight() / 2);
}

void SxCaptionImageButton::resized()
{
    SxKitImageButton::resized();
    // Only the position changes here. A button of 194 x 60 puts the caption's centre at (97, 27),
    // slightly above the middle.
    caption->setCentrePosition (juce::roundToInt (getWidth() * 0.5f), juce::roundToInt (getHeight() * captionCentreY));
}

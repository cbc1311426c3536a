/*
 * Assembles the busy panel by stacking a background picture, a title and a spinning indicator. The
 * picture sets the panel's size, from which the title is placed, so it has to be loaded first.
 */
#include "kit/activity/SxActivityContainer.h"

#include "kit/layout/SxBounds.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/lists/ListImages.h"

namespace
{
const juce::Colour captionColour (250, 250, 250);
} // namespace

SxActivityContainer::SxActivityContainer() : SxComponent (juce::String())
{
    constexpr int titleWidth = 300, titleHeight = 23;
    constexpr float titleCentreShare = 0.8f;
    constexpr int indicatorX = 65, indicatorY = 15, indicatorSide = 100;

    const auto background = getListImage ("activity-window2");
    // The panel is half the picture's size: 472 x 338 gives 236 x 169. An image that is not valid
    // gives 0 x 0.
    setSize (background.getWidth() / 2, background.getHeight() / 2);

    // Added first to lie behind the others; the base destructor deletes it as an attached child.
    auto* picture = new SxImageComponent ({});
    picture->setImage (background, juce::RectanglePlacement::stretchToFit);
    picture->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (picture);
    SxBounds::set (*picture, "0, 0, left + parent.width, top + parent.height");

    titleLabel.reset (new juce::Label ("SxActivityContainerTitleLabel", {}));
    titleLabel->setColour (juce::Label::textColourId, captionColour);
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setSize (titleWidth, titleHeight);
    // At a height of 169 the title's centre is at 135.
    titleLabel->setCentrePosition (getWidth() / 2, juce::roundToInt ((float) getHeight() * titleCentreShare));
    addAndMakeVisible (titleLabel.get());

    indicator = std::make_unique<ActivityIndicator> ();
    // The indicator stretches its picture to this 100 pixel square.
    indicator->setBounds (indicatorX, indicatorY, indicatorSide, indicatorSide);
    addAndMakeVisible (indicator.get());
}

void SxActivityContainer::setTitle (const juce::String& text)
{
    titleLabel->setText (text, juce::dontSendNotification);
}

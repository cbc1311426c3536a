/*
 * Provides a menu button made of a background tile with an icon on top, and a variant that adds a
 * small number badge. The tile is invisible at rest unless highlighted, and shows under the mouse
 * or while pressed. Mouse events go to the base button first, and presses, releases and exits are
 * then reported through onPressChanged when it is set. The icon and badge let clicks through, so
 * the button itself receives them.
 */
#include "kit/buttons/SxMainMenuButton.h"

#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/layout/SxPressReporting.h"

namespace
{
void setToolImages (SxKitImageButton& b, float normalOpacity)
{
    const auto tile = kitimages::get ("butn_tool");
    const auto down = kitimages::get ("butn_tool-down");
    // normalOpacity affects the resting state only. At 0 the tile is not drawn but the whole
    // button still takes clicks, since the hit threshold is 0.
    b.setImages (false, true, true, tile, normalOpacity, {}, tile, 1.0f, {}, down, 1.0f, {}, 0.0f);
}
} // namespace

SxMainMenuButton::SxMainMenuButton (const juce::String& name, const juce::Image& icon, const juce::String& tooltip)
    : SxImageButton ({})
{
    const auto tile = kitimages::get ("butn_tool");
    // Half the pixel size, as the images are double resolution. The size must be set before the
    // icon is centred in the local bounds below.
    setSize (tile.getWidth() / 2, tile.getHeight() / 2);
    setName (name);
    setToolImages (*this, 0.0f);
    setTooltip (tooltip);

    iconComponent = std::make_unique<SxImageComponent> (juce::String());
    iconComponent->setImage (icon);
    addAndMakeVisible (iconComponent.get());
    iconComponent->setSize (icon.getWidth() / 2, icon.getHeight() / 2);
    iconComponent->setCentrePosition (getLocalBounds().getCentre());
    iconComponent->setInterceptsMouseClicks (false, false);
}

SxMainMenuButton::~SxMainMenuButton() = default;

void SxMainMenuButton::setHighlighted (bool on)
{
    // Replaces the whole image set, but only the resting opacity differs between the two cases.
    setToolImages (*this, on ? 1.0f : 0.0f);
}

void SxMainMenuButton::mouseEnter (const juce::MouseEvent& e)
{
    SxImageButton::mouseEnter (e);
}

void SxMainMenuButton::mouseDrag (const juce::MouseEvent& e)
{
    SxImageButton::mouseDrag (e);
}

void SxMainMenuButton::mouseDown (const juce::MouseEvent& e)
{
    // The base runs first, so the button's own state is already up to date when the press is
    // reported.
    SxImageButton::mouseDown (e);

    if (onPressChanged != nullptr)
        SxPressReporting::pressStarted (*this, pressed, onPressChanged);
}

void SxMainMenuButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<SxMainMenuButton> alive (this);
    SxImageButton::mouseUp (e); // a click handler may delete the button

    // alive is tested first because onPressChanged and isEnabled belong to the button, which may
    // be gone. A click handler that disables the button also stops this report.
    if (alive != nullptr && onPressChanged != nullptr && isEnabled())
        onPressChanged();
}

void SxMainMenuButton::mouseExit (const juce::MouseEvent& e)
{
    SxImageButton::mouseExit (e);

    if (onPressChanged != nullptr)
        SxPressReporting::pointerLeft (*this, pressed, onPressChanged);
}

//==============================================================================
SxNotifyButton::SxNotifyButton (const juce::String& name, const juce::Image& icon, const juce::String& tooltip)
    : SxMainMenuButton (name, icon, tooltip)
{
    constexpr float numberFontHeight = 13.0f;
    constexpr float minimumScale = 0.65f;

    badge = std::make_unique<juce::ImageComponent>();
    badge->setImage (kitimages::get ("Notify_Number_Circle"), juce::RectanglePlacement::stretchToFit);
    // Added hidden, like the label inside it; setCount shows both once the count is not zero.
    addChildComponent (badge.get());
    // In a 40 x 40 button the badge covers 23 to 39 across and 16 to 32 down, right of the centre
    // and mostly below it.
    SxBounds::set (*badge, "parent.width/2 + 3, parent.height/2 - 4, left + 16, top + 16");
    badge->setInterceptsMouseClicks (false, false);

    numberLabel = std::make_unique<juce::Label> ("numberLabel", "0");
    numberLabel->setFont (juce::Font (numberFontHeight));
    numberLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    badge->addChildComponent (numberLabel.get());
    SxBounds::set (*numberLabel, "0,0,left+parent.width, top+parent.height");
    numberLabel->setMinimumHorizontalScale (minimumScale);
    numberLabel->setInterceptsMouseClicks (false, false);
    numberLabel->setJustificationType (juce::Justification::centred);
}

SxNotifyButton::~SxNotifyButton()
{
    // The label is a child of badge, so it is destroyed and detached while its parent still
    // exists.
    numberLabel.reset();
}

void SxNotifyButton::setCount (int n)
{
    constexpr int maxShown = 9;
    // The clamped value is what is stored: 12 is kept and shown as 9, and -1 becomes 0, which
    // hides the badge.
    count = juce::jlimit (0, maxShown, n);
    numberLabel->setText (juce::String (count), juce::dontSendNotification);
    badge->setVisible (count != 0);
    // The label has its own visible flag, so showing the badge alone would leave an empty circle.
    numberLabel->setVisible (count != 0);
    repaint();
}

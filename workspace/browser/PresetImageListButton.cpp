/*
 * Shows an enlarged picture with its caption in a call-out while the pointer rests on a thumbnail,
 * and holds back clicks that the list has already used up. hoverShowing is shared by all
 * thumbnails, so at most one call-out is open; entering a thumbnail closes the previous one.
 * Leaving, an accepted release, the timer and the destructor all end in closeHover().
 */
#include "workspace/browser/PresetImageListButton.h"

#include "kit/KitShell.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxBounds.h"
#include "workspace/browser/PresetImageList.h"

namespace
{
// The thumbnail whose call-out is open; it owns the call-out.
PresetImageListButton* hoverShowing = nullptr;
} // namespace

PresetImageButtonHoverOverComponent::PresetImageButtonHoverOverComponent (const juce::String& name,
                                                                          PresetImageListButton* b)
    : button (b)
{
    setName (name);
    setSize (size, size);

    // Children are added from back to front: the fill, the picture from 22 pixels down, then the
    // caption, which reaches from 3 to 48 and so lies over the picture's top.
    auto* fill = new ColorComponent();
    fill->colour = juce::Colour (52, 52, 52);
    fill->setOpaque (true);
    fill->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (fill);
    SxBounds::set (*fill, "0, 0, left + parent.width, top + parent.height");

    auto* picture = new SxImageComponent ({});
    picture->setImage (button->getNormalImage(), juce::RectanglePlacement::stretchToFit);
    picture->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (picture);
    SxBounds::set (*picture, "0, 22, parent.width, parent.height");

    auto* label = new juce::Label ("presetHoverOverLabel", button->getCaption());
    label->setFont (juce::Font (17.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (juce::Justification::centredTop);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    SxBounds::set (*label, "(parent.width / 2) - (250 / 2), 3, left + 250, top + 45");
}

PresetImageListButton::PresetImageListButton (const juce::String& name)
    : SxScaleToFillImageButton (name, nullptr, false)
{
}

PresetImageListButton::~PresetImageListButton()
{
    closeHover();
}

// Captions exist only in horizontal strips; a vertical list falls back on the file name.
juce::String PresetImageListButton::getCaption() const
{
    return captionLabel != nullptr ? captionLabel->getText() : presetFile.getFileNameWithoutExtension();
}

SxCallOutBox* PresetImageListButton::getHoverCallOut()
{
    return hoverShowing != nullptr ? hoverShowing->hoverCallOut.get() : nullptr;
}

void PresetImageListButton::closeHover()
{
    // The shared pointer is cleared only if it is this thumbnail's, so closing one does not forget
    // another's call-out. The call-out goes before the component it was built around.
    stopTimer (hoverTimer);
    if (hoverShowing == this)
        hoverShowing = nullptr;
    hoverCallOut.reset();
    hoverComponent.reset();
}

void PresetImageListButton::mouseEnter (const juce::MouseEvent& e)
{
    SxScaleToFillImageButton::mouseEnter (e);
    auto* shell = KitShell::get();
    if (owner == nullptr || ! owner->hoverPreviews || shell == nullptr)
        return;

    if (hoverShowing != nullptr)
        hoverShowing->closeHover();

    // closeHover() discards the component, so a new hover picks up the button's current picture,
    // such as a preview rendered in the meantime.
    if (hoverComponent == nullptr)
        hoverComponent = std::make_unique<PresetImageButtonHoverOverComponent> ("hoverOverComponent", this);

    auto& main = shell->getMainComponent();
    // The call-out is placed in the main component, so the thumbnail's area is converted to its
    // coordinates.
    const auto target = main.getLocalArea (this, getLocalBounds());
    hoverCallOut = std::make_unique<SxCallOutBox> (*hoverComponent, target, &main, false);
    // A preview, not a dialog: the pointer stays with the thumbnails underneath.
    hoverCallOut->setInterceptsMouseClicks (false, false);
    hoverShowing = this;
    startTimer (hoverTimer, hoverMs);
}

void PresetImageListButton::mouseExit (const juce::MouseEvent& e)
{
    SxScaleToFillImageButton::mouseExit (e);
    closeHover();
}

void PresetImageListButton::mouseUp (const juce::MouseEvent& e)
{
    // Without the base call the button does not click. The flag is left set, because the list
    // hears this release afterwards and clears it there.
    if (owner != nullptr && owner->swallowRelease)
        return;
    closeHover();
    SxScaleToFillImageButton::mouseUp (e);
}

void PresetImageListButton::timerCallback (int timerId)
{
    // One shot: the call-out closes after hoverMs even if the pointer stays.
    stopTimer (timerId);
    if (timerId == hoverTimer)
        closeHover();
}

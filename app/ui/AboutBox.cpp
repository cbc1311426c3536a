/*
 * Builds a modal box with an icon and three text lines, and closes it on a click or Escape. show
 * creates the box, places each part with a bounds expression and takes the keyboard focus. Both
 * ways of closing end in inputReleasedWhenModal, which drops the positioners before the base class
 * closes the box.
 */
#include "app/ui/AboutBox.h"

#include "app/ui/MainLayout.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxLabel.h"
#include "kit/panels/SxRoundedComponent.h"

namespace
{
constexpr float backdropCorner = 4.5f;
constexpr float labelFontHeight = 15.0f;
const juce::Colour labelColour (250, 250, 250);
} // namespace

AboutBox::AboutBox() : SxInputCloseComponent ("aboutBox")
{
    setComponentID ("aboutBox");
    setWantsKeyboardFocus (true);
}

AboutBox* AboutBox::show (juce::Component& parent, const juce::String& appName)
{
    // The holder makes itself modal when it is made, before it is placed and filled.
    auto* box = new AboutBox();
    parent.addAndMakeVisible (box);
    // The box is 400 wide, so subtracting 200 centres it on half of the effect panel's left edge:
    // with that edge at 1000 it spans 300 to 700.
    SxBounds::set (*box, "((effectControlComponent.left) / 2) - 200, ((presetControlComponent.top) / 2) - 98, "
                         "left + 400, top + 266");

    auto* backdrop = new SxRoundedComponent ("aboutBoxRounded", backdropCorner, false, false, true, false);
    // The backdrop covers the whole box, so it lets clicks through to the box's own mouseUp; the
    // icon and the labels do the same.
    backdrop->setInterceptsMouseClicks (false, false);
    box->addAndMakeVisible (backdrop);
    SxBounds::set (*backdrop, "0, 0, left + parent.width, top + parent.height");

    auto* icon = new SxImageComponent ({});
    icon->setImage (kitimages::get ("icon_png"), juce::RectanglePlacement::stretchToFit);
    icon->setInterceptsMouseClicks (false, false);
    backdrop->addAndMakeVisible (icon);
    SxBounds::set (*icon, "34, 33, left + 130, top + 130");

    auto addLabel = [box] (const juce::String& name, const juce::String& text, int y)
    {
        auto* label = new SxLabel (name, text);
        label->setFont (juce::Font (labelFontHeight, juce::Font::plain));
        label->setColour (juce::Label::textColourId, labelColour);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        box->addAndMakeVisible (label);
        // The icon ends at 34 + 130 = 164, so 174 leaves a gap of 10 before the text.
        SxBounds::set (*label, "174, " + juce::String (y) + ", left + 190, top + 20");
    };
    addLabel ("AboutBoxNameLabel", appName + " - x64", 33);
    addLabel ("AboutBoxCompanyLabel", companyName, 61);
    addLabel ("AboutBoxVersionLabel", juce::String ("Version : ") + versionText, 89);

    // A component can take the keyboard focus only while it is showing, which fails if the parent
    // is not on screen.
    if (box->isShowing())
        box->grabKeyboardFocus();
    return box;
}

bool AboutBox::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    inputReleasedWhenModal();
    return true;
}

void AboutBox::inputReleasedWhenModal()
{
    MainLayout::dropAllPositioners (*this);
    SxInputCloseComponent::inputReleasedWhenModal();
}

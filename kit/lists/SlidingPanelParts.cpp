/*
 * Builds panel pieces as heap components, adds each to its host and then places it by a bounds
 * expression. The host has to delete its children; the returned pointers are only for further
 * set-up. Children added later paint over earlier ones, so the order of calls decides what covers
 * what. The auto-close setting goes through the shell's user settings: without a shell it reads as
 * true and storing it does nothing.
 */
#include "kit/lists/SlidingPanelParts.h"

#include "kit/KitShell.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/lists/ListImages.h"

namespace slidingpanel
{
namespace
{
const juce::Colour captionColour (250, 250, 250);
const juce::Colour checkboxCaptionColour (154, 155, 157);
const juce::Colour centreFillColour (32, 32, 32);
constexpr float closeCaptionFontHeight = 12.0f;
constexpr int closeCaptionWidth = 190, closeCaptionHeight = 23;
} // namespace

juce::Component* addImage (juce::Component& host, const juce::String& name, const juce::String& imageName,
                           const juce::String& bounds)
{
    auto* c = new SxImageComponent (name);
    // Stretching ignores the picture's proportions, so a small picture can fill a long strip.
    c->setImage (getListImage (imageName), juce::RectanglePlacement::stretchToFit);
    c->setInterceptsMouseClicks (false, false);
    host.addAndMakeVisible (c);
    // With empty bounds the component keeps its zero size until the caller places it.
    if (bounds.isNotEmpty())
        SxBounds::set (*c, bounds);
    return c;
}

juce::Component* addFill (juce::Component& host, const juce::String& name, juce::Colour colour, const juce::String& bounds)
{
    auto* c = new ColorComponent();
    c->setName (name);
    c->colour = colour;
    c->setInterceptsMouseClicks (false, false);
    host.addAndMakeVisible (c);
    // Follows the adding because expressions such as parent.width need the host.
    SxBounds::set (*c, bounds);
    return c;
}

juce::Label* addCaption (juce::Component& host, const juce::String& name, const juce::String& text, float fontHeight)
{
    auto* label = new juce::Label (name, text);
    label->setFont (juce::Font (fontHeight));
    label->setColour (juce::Label::textColourId, captionColour);
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    host.addAndMakeVisible (label);
    return label;
}

// In a host 400 by 600 with extra 20, the three strips cover y 0 to 27, 27 to 573 and 573 to 600,
// each reaching x = 420. The centre inset ends at 600 - 27 - 71 = 502, where the bottom inset
// starts. The heights 27 and 71 recur in several expressions and have to change together.
void addInsetFrame (juce::Component& host, int extra, bool solidCentre)
{
    const auto e = juce::String (extra);
    const auto addTile = [&host] (const char* l, const char* c, const char* r, const juce::String& bounds)
    {
        auto* tile = SxPanelComponent::makeTile (l, c, r);
        host.addAndMakeVisible (tile);
        SxBounds::set (*tile, bounds);
    };
    // The strips are added first so that the insets paint over them.
    addTile ("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right", "0, 0, left+parent.width + " + e + ", top+27");
    addTile ("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right",
             "0, 27, left + parent.width + " + e + ", top + parent.height - 27 - 27");
    addTile ("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right",
             "0, parent.height - 27, left + parent.width + " + e + ", top+27");

    auto* top = addImage (host, "topInsetImgComp", "ui_inset-rpanel-top", "3, 30, left+parent.width - 6, top+27");
    auto* centre = addImage (host, "centerInsetImgComp", "ui_inset-rpanel-center", "3, 27, left+parent.width - 6, parent.height - 27 - 71");
    if (solidCentre)
    {
        // An opaque component lets JUCE skip painting what lies behind it, so it has to cover its
        // whole area itself.
        top->setOpaque (true);
        centre->setOpaque (true);
        // Lies above the two insets because it is added after them. It starts at x = 4 and they
        // start at 3, so one pixel column of the centre inset stays visible on the left.
        addFill (host, {}, centreFillColour, "4, 27, left+parent.width - 7, parent.height - 27 - 71")->setOpaque (true);
    }
    addImage (host, "bottomInsetImgComp", "ui_inset-rpanel-bottom", "3, parent.height - 27 - 71, left+parent.width - 6, top+27");
}

SxKitImageButton* addCloseButton (juce::Component& host, const juce::Image& normal, const juce::Image& down,
                                  const juce::String& bounds, juce::Button::Listener* listener, float hitTestAlphaThreshold)
{
    auto* button = new CaptionedImageButton ("ImageListCancel");
    // The same picture serves the normal and the hover state. This precedes the placing because
    // the picture gives the button its first size.
    button->setImages (true, true, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {}, hitTestAlphaThreshold);
    host.addAndMakeVisible (button);
    SxBounds::set (*button, bounds);
    button->addListener (listener);

    // The caption is a child of the button, which is why the button is of the kind that deletes
    // its children. It ignores the mouse, so a click on the text still reaches the button.
    auto* label = addCaption (*button, "cancelImageListLabel", "Close", closeCaptionFontHeight);
    label->setSize (closeCaptionWidth, closeCaptionHeight);
    // Uses the button's size, so it has to follow the placing above.
    label->setCentrePosition (button->getLocalBounds().getCentre());
    return button;
}

SxCheckbox* addAutoCloseCheckbox (juce::Component& panel, SxControlChangedCallback* owner)
{
    auto* box = new SxCheckbox ("shouldCloseImageListCheckbox", "Check to Auto-Close", owner);
    panel.addAndMakeVisible (box);
    // For a panel 400 by 600 and a box 160 wide, the left edge is 200 - 80 + 4 = 124 and the top
    // is 600 - 31 + 7 = 576.
    SxBounds::set (*box, "(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14");
    box->label->setColour (juce::Label::textColourId, checkboxCaptionColour);
    box->button->setTooltip ("Checking this box turns auto-close off and keeps the content panel open. "
                             "When you are done choosing content, use the 'Close' button or click outside the panel.");
    box->setChecked (autoCloseWanted());
    return box;
}

bool autoCloseWanted()
{
    if (auto* shell = KitShell::get())
        return shell->getUserSettings().getBoolValue (autoCloseSetting, true);
    return true;
}

void storeAutoClose (bool shouldClose)
{
    if (auto* shell = KitShell::get())
    {
        shell->getUserSettings().setValue (autoCloseSetting, shouldClose);
        shell->getUserSettings().saveIfNeeded();
    }
}
} // namespace slidingpanel

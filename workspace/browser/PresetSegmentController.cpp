/*
 * Runs a row of picture tabs in which one tab at a time is held in its pressed look. Tabs are
 * first collected with their captions, then layoutButtons moves them into a container, places them
 * side by side and selects the first. A click arrives at buttonClicked, which moves the selection
 * and then tells the callback. The selected tab's real pictures are kept aside while it shows the
 * pressed one, and are put back when the selection moves on.
 */
#include "workspace/browser/PresetSegmentController.h"

#include "kit/layout/SxBounds.h"

namespace
{
constexpr float captionFontHeight = 13.0f;
constexpr int captionWidth = 190, captionHeight = 23;
// The tab's pressed look is only shown where its picture is opaque enough.
constexpr float tabHitThreshold = 0.5f;
} // namespace

PresetSegmentController::PresetSegmentController (bool isCentred) : centred (isCentred) {}

PresetSegmentController::~PresetSegmentController()
{
    // Laid-out tabs belong to the container; a scroller that views the row may
    // already have deleted it, so the tabs are not touched here.
    deleteAllChildren();
}

void PresetSegmentController::showImages (SxImageButton& tab, const juce::Image& normal, const juce::Image& over,
                                          const juce::Image& down)
{
    tab.setImages (false, true, false, normal, 1.0f, juce::Colours::transparentBlack, over, 1.0f,
                   juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, tabHitThreshold);
}

// The first tab's picture sets the width for the whole row: one 178 pixels wide makes every tab 89
// wide.
void PresetSegmentController::addButton (const juce::Image& normalImage, const juce::Image& overImage,
                                         const juce::Image& downImage, const juce::String& caption)
{
    auto* tab = unplacedTabs.add (std::make_unique<SxImageButton> ("newButton"));
    showImages (*tab, normalImage, overImage, downImage);
    buttons.add (tab);
    labels.add (caption);

    // Tab pictures are drawn at twice the tab size.
    buttonWidth = buttons.getFirst()->getNormalImage().getWidth() / 2;
    buttonHeight = getHeight();
}

juce::Label* PresetSegmentController::findCaption (juce::Component& tab)
{
    for (auto* child : tab.getChildren())
        if (child->getComponentID() == captionId)
            return dynamic_cast<juce::Label*> (child);
    return nullptr;
}

void PresetSegmentController::layoutButtons()
{
    const auto contentWidth = juce::String (buttonWidth * buttons.size());

    // The false releases the tabs without deleting them; buttons still points at them and the
    // container adopts them below.
    unplacedTabs.clearQuick (false);
    container = new ColorComponent();
    addAndMakeVisible (container);
    SxBounds::set (*container, "0, 0, left + " + contentWidth + ", top + parent.height");

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* tab = buttons[i];
        tab->setName (juce::String (i));
        tab->setBounds (buttonWidth * i, 0, buttonWidth, buttonHeight);
        tab->addListener (this);
        container->addAndMakeVisible (tab);
        tab->toFront (false);

        auto* label = captions.add (std::make_unique<juce::Label> (captionId, labels[i]));
        label->setComponentID (captionId);
        label->setFont (juce::Font (captionFontHeight));
        label->setColour (juce::Label::textColourId, normalLabelColour);
        label->setJustificationType (juce::Justification::centred);
        // Lets a click on the caption fall through to the tab beneath it.
        label->setInterceptsMouseClicks (false, false);
        label->setSize (captionWidth, captionHeight);
        tab->addAndMakeVisible (label);
        // Centring is relative to the parent, so the label must already be in the tab.
        label->setCentreRelative (0.5f, 0.5f);
    }

    if (centred)
        SxBounds::set (*container, "(parent.width / 2) - (width / 2), 0, left + " + contentWidth + ", top + parent.height");

    setSelected (0);
}

void PresetSegmentController::setSelected (int index)
{
    // juce::Array gives null for an index out of range, which also covers layoutButtons selecting
    // 0 in an empty row.
    auto* tab = buttons[index];
    if (tab == nullptr)
        return;

    // The old tab must be restored before the new one's pictures are saved. When the same tab is
    // selected again, saving first would store the pressed picture as its normal one.
    if (selectedButton != nullptr)
    {
        showImages (*selectedButton, savedNormalImage, savedOverImage, savedDownImage);
        selectedButton->addListener (this);
        if (auto* caption = findCaption (*selectedButton))
            caption->setColour (juce::Label::textColourId, normalLabelColour);
    }

    savedNormalImage = tab->getNormalImage();
    savedOverImage = tab->getOverImage();
    savedDownImage = tab->getDownImage();
    showImages (*tab, savedDownImage, savedDownImage, savedDownImage);
    if (auto* caption = findCaption (*tab))
        caption->setColour (juce::Label::textColourId, selectedLabelColour);
    // Not listening to the selected tab is what keeps it from reporting clicks; the listener is
    // added back when it loses the selection.
    tab->removeListener (this);
    selectedButton = tab;
}

void PresetSegmentController::setEnabled (bool shouldBeEnabled)
{
    juce::Component::setEnabled (shouldBeEnabled);
    enabled = shouldBeEnabled;
}

void PresetSegmentController::buttonClicked (juce::Button* button)
{
    if (! enabled)
        return;
    // Told apart by identity: a foreign button of a tab's name selects nothing.
    const int index = buttons.indexOf (dynamic_cast<SxImageButton*> (button));
    if (index < 0)
        return;
    // The selection moves first, so a callback that asks getSelectedIndex gets the new tab.
    setSelected (index);
    if (callback != nullptr)
        callback->segmentClicked (index, this, button);
}

/*
 * Joins a caption label to a SegmentController and ties the selection to an int kept elsewhere.
 * update() carries the bound value into the buttons; a user pick comes back through
 * segmentChanged(), which writes the value before telling callback. The int is held by raw
 * pointer, so it must stay alive while it is bound.
 */
#include "kit/segments/SxLabelSegmentController.h"

#include "kit/layout/SxBounds.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/lists/ListImages.h"

namespace
{
const juce::Colour captionColour (250, 250, 250);
constexpr float captionFontHeight = 12.0f;
constexpr int captionWidth = 190;
} // namespace

SxLabelSegmentController::SxLabelSegmentController (const juce::String& name, const juce::String& caption, int* bound,
                                                    bool beside, bool compact)
    : SxComponent (juce::String()), boundValue (bound), captionBeside (beside)
{
    setName (name);

    label = std::make_unique<SxLabel> ("SxLabelSegmentControllerLabel", caption);
    label->setFont (juce::Font (captionFontHeight));
    label->setColour (juce::Label::textColourId, captionColour);
    label->setBounds (0, 0, captionWidth, 20);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label.get());

    segments = std::make_unique<SegmentController> (true);
    segments->setName ("presetSegmentController");
    segments->callback = this;
    addAndMakeVisible (segments.get());
    const juce::String bottom = compact ? "22" : "27";
    if (captionBeside)
    {
        label->setTopLeftPosition (0, 3);
        // The measured width goes into the expression as a fixed number: 60 without compact gives
        // "60 + 5, 0, left + parent.width - 60 - 5, top + 27".
        const auto w = juce::String (label->getTextWidth());
        SxBounds::set (*segments, w + " + 5, 0, left + parent.width - " + w + " - 5, top + " + bottom);
    }
    else
    {
        SxBounds::set (*segments, "8, 20, left + parent.width - 8, top + " + bottom);
    }
}

void SxLabelSegmentController::setSegmentsText (const juce::String& text)
{
    auto names = juce::StringArray::fromTokens (text, ",", {});
    // This drops the tooltips too, so the segments built below all carry defaultTooltip.
    clearSegments();
    // A space rather than an empty string, since addSegments() would caption an empty name with
    // its position, here 2.
    if (names.size() < 2)
        names.add (" ");
    for (const auto& n : names)
        addSegments (n, 1);
    layoutSegments();
}

void SxLabelSegmentController::update()
{
    if (boundValue != nullptr)
    {
        selectedIndex = *boundValue;
        // Selecting this way does not report, so showing the bound value does not write it back. A
        // value outside the segments shows the last one.
        segments->setSelectedIndex (selectedIndex);
    }
    else
    {
        selectedIndex = 0;
    }
}

void SxLabelSegmentController::segmentChanged (int index, juce::Component*)
{
    selectedIndex = index;
    if (boundValue != nullptr)
        *boundValue = index;
    if (callback != nullptr)
        callback->controlChanged (this);
}

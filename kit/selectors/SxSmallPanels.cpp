/*
 * Builds four small controls from labels, images and other kit components: a captioned segment
 * switch, an activity panel, a captioned combo box and a row of dots. The switch and the combo box
 * listen to their inner control and pass changes on, the switch also copying the index to and from
 * a caller's int. The activity panel and the dots just display what they are told. The dots exist
 * only after build() has run with a width set.
 */
#include "kit/selectors/SxSmallPanels.h"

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

//==============================================================================
SxLabelSegmentController::SxLabelSegmentController (const juce::String& name, const juce::String& caption, int* bound,
                                                    bool beside, bool compact)
    : SxComponent (juce::String()), boundValue (bound), captionBeside (beside)
{
    setName (name);

    label = new SxLabel ("SxLabelSegmentControllerLabel", caption);
    label->setFont (juce::Font (captionFontHeight));
    label->setColour (juce::Label::textColourId, captionColour);
    label->setBounds (0, 0, captionWidth, 20);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    segments = new SegmentController (true);
    segments->setName ("presetSegmentController");
    segments->callback = this;
    addAndMakeVisible (segments);
    const juce::String bottom = compact ? "22" : "27";
    if (captionBeside)
    {
        label->setTopLeftPosition (0, 3);
        const auto w = juce::String (label->getTextWidth());
        // With caption text 60 px wide the segments start at 65 and end at 65 + parent.width - 60
        // - 5, the parent's right edge.
        SxBounds::set (*segments, w + " + 5, 0, left + parent.width - " + w + " - 5, top + " + bottom);
    }
    else
    {
        SxBounds::set (*segments, "8, 20, left + parent.width - 8, top + " + bottom);
    }
}

void SxLabelSegmentController::setSegmentsText (const juce::String& text)
{
    // Names are split at commas and not trimmed, so "A, B" gives a second name with a leading
    // space.
    auto names = juce::StringArray::fromTokens (text, ",", {});
    clearSegments();
    // A single name gets a blank partner; empty text yields no names and so one blank segment.
    if (names.size() < 2)
        names.add (" ");
    for (const auto& n : names)
        addSegments (n, 1);
    layoutSegments();
}

// Pulls the caller's value into the control; segmentChanged carries it the other way. With no
// bound int the index goes back to 0 and the segments are not told.
void SxLabelSegmentController::update()
{
    if (boundValue != nullptr)
    {
        selectedIndex = *boundValue;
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
    // Stored before the callback runs, so a callback that reads the int finds the new index.
    if (boundValue != nullptr)
        *boundValue = index;
    if (callback != nullptr)
        callback->controlChanged (this);
}

//==============================================================================
SxActivityContainer::SxActivityContainer() : SxComponent (juce::String())
{
    constexpr int titleWidth = 300, titleHeight = 23;
    constexpr float titleCentreShare = 0.8f;
    constexpr int indicatorX = 65, indicatorY = 15, indicatorSide = 100;

    const auto background = getListImage ("activity-window2");
    // Half the picture's pixel size. Set first, because the title's position is worked out from
    // it.
    setSize (background.getWidth() / 2, background.getHeight() / 2);

    auto* picture = new SxImageComponent ({});
    picture->setImage (background, juce::RectanglePlacement::stretchToFit);
    picture->setInterceptsMouseClicks (false, false);
    // Added first, so it lies behind the title and the indicator.
    addAndMakeVisible (picture);
    SxBounds::set (*picture, "0, 0, left + parent.width, top + parent.height");

    titleLabel = new juce::Label ("SxActivityContainerTitleLabel", {});
    titleLabel->setColour (juce::Label::textColourId, captionColour);
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setSize (titleWidth, titleHeight);
    // Centred across, with its middle four fifths of the way down: at a height of 150 that is 120.
    titleLabel->setCentrePosition (getWidth() / 2, juce::roundToInt ((float) getHeight() * titleCentreShare));
    addAndMakeVisible (titleLabel);

    indicator = new ActivityIndicator();
    indicator->setBounds (indicatorX, indicatorY, indicatorSide, indicatorSide);
    addAndMakeVisible (indicator);
}

void SxActivityContainer::setTitle (const juce::String& text)
{
    titleLabel->setText (text, juce::dontSendNotification);
}

//==============================================================================
SxLabelComboBox::SxLabelComboBox (const juce::String& name, const juce::String& caption, juce::ComboBox::Listener* o)
    : SxComponent (name), owner (o)
{
    SxBounds::set (*this, "0, 0, left + parent.width, top + 20");

    label = new SxLabel ("SxLabelSliderLabel", caption);
    label->setFont (juce::Font (captionFontHeight));
    label->setColour (juce::Label::textColourId, captionColour);
    label->setBounds (0, 1, captionWidth, 23);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    constexpr int listArgument = 120;
    // Here 120 is the largest height of the pop-up's item area, beyond which it scrolls.
    comboBox = new SxComboBox (name, listArgument, false);
    comboBox->setColour (juce::ComboBox::backgroundColourId, juce::Colour (65, 65, 65));
    addAndMakeVisible (comboBox);
    SxBounds::set (*comboBox, "0, 0, left + parent.width, top + 24");
    comboBox->addListener (this);
    // Measured after the caption got its font; the box begins 5 px past the text.
    SxBounds::set (*comboBox, juce::String (label->getTextWidth()) + " + 5, 0, left + parent.width - left, top + parent.height");
}

void SxLabelComboBox::addItem (const juce::String& text, int itemId) { comboBox->addItem (text, itemId); }
// Listeners hear of this from the message loop, not before the call returns.
void SxLabelComboBox::selectItem (int itemId) { comboBox->setSelectedId (itemId, juce::sendNotification); }
int SxLabelComboBox::getSelectedId() { return comboBox->getSelectedId(); }

void SxLabelComboBox::comboBoxChanged (juce::ComboBox* box)
{
    if (owner != nullptr)
        owner->comboBoxChanged (box);
}

//==============================================================================
SxCircleTabsComponent::SxCircleTabsComponent (int count) : SxComponent (juce::String()), tabCount (count) {}

void SxCircleTabsComponent::build()
{
    // Leaves the component without new dots until it is called again with a width.
    if (getWidth() == 0)
        return;

    tabs.clear();
    normalDot = getListImage ("swipe_dot_normal");
    activeDot = getListImage ("swipe_dot_active");
    const int dotW = activeDot.getWidth() / 2, dotH = activeDot.getHeight() / 2;
    // Each dot brings its spacing, the last one too: 3 dots 8 px wide with a spacing of 4 would
    // make 36, with the dots at 0, 12 and 24.
    const int w = tabCount * (dotW + dotSpacing), h = dotH + holderExtraHeight;

    holder = new SxComponent ("circleTabHolderComponent");
    addAndMakeVisible (holder);
    SxBounds::set (*holder, "(parent.width / 2) - " + juce::String (w / 2) + ", (parent.height / 2) - " + juce::String (h / 2)
                                + ", left + " + juce::String (w) + ", top + " + juce::String (h));

    int x = 0;
    for (int i = 0; i < tabCount; ++i)
    {
        auto* dot = new SxImageComponent ({});
        dot->setImage (i == 0 ? activeDot : normalDot, juce::RectanglePlacement::stretchToFit);
        dot->setInterceptsMouseClicks (false, false);
        holder->addAndMakeVisible (dot);
        dot->setBounds (x, 0, dotW, dotH);
        tabs.add (dot);
        x += dot->getWidth() + dotSpacing;
    }
}

void SxCircleTabsComponent::selectTab (int index)
{
    if (! juce::isPositiveAndBelow (index, tabs.size()))
        return;
    // Resets all the dots first, so the previously active one need not be remembered.
    for (auto* dot : tabs)
        dot->setImage (normalDot, juce::RectanglePlacement::stretchToFit);
    tabs[index]->setImage (activeDot, juce::RectanglePlacement::stretchToFit);
}

void SxCircleTabsComponent::setTabCount (int count)
{
    // Emptied before the children are deleted, so tabs holds no pointer to a dot that is gone. The
    // rebuild makes the first dot active again, whatever was selected.
    tabs.clear();
    tabCount = count;
    deleteAllChildren();
    holder = nullptr;
    build();
}

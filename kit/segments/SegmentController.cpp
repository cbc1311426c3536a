/*
 * Builds a row of buttons under one holder component, keeps track of the selected one and reports
 * user picks. Names and tooltips are only collected until rebuild() turns them into buttons; a
 * click then runs through buttonClicked() to setSelectedIndex() and on to callback. The button
 * list and the selected pointer merely refer to the holder's children, so both are emptied before
 * those children are deleted.
 */
#include "kit/segments/SegmentController.h"

#include "kit/layout/SxBounds.h"

juce::Label* addSegmentCaption (juce::Component& button, const juce::String& text, int fontHeight, int width)
{
    auto* label = new juce::Label ("SxSegmentButtonsLabel", text);
    label->setFont (juce::Font ((float) fontHeight));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    label->setSize (width - SegmentController::captionInset, SegmentController::captionHeight);
    // Centres on the button's present bounds, so callers size the button before adding its
    // caption.
    label->setCentrePosition (button.getLocalBounds().getCentre());
    button.addAndMakeVisible (label); // the button deletes its children
    return label;
}

SegmentController::SegmentController (bool isFullWidth) : fullWidth (isFullWidth) {}

SegmentController::~SegmentController()
{
    deleteButtons();
}

void SegmentController::addSegments (const juce::String& name, int count)
{
    // The size is read before the add, so numbering carries on from the names already there: with
    // two present, the next empty name becomes 3.
    for (int i = 0; i < count; ++i)
        names.add (name.isEmpty() ? juce::String (names.size() + 1) : name);
}

void SegmentController::addTooltip (const juce::String& text)
{
    tooltips.add (text);
}

void SegmentController::setSegmentName (int index, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (index, names.size()))
        return;
    names.set (index, name);
    deleteButtons();
    rebuild();
}

void SegmentController::deleteButtons()
{
    selected = nullptr;
    buttons.clear();
    if (holder != nullptr)
    {
        // A juce::Component does not delete its children, so resetting the holder alone would leak
        // the buttons.
        holder->deleteAllChildren();
        holder.reset();
    }
}

void SegmentController::clear()
{
    names.clear();
    tooltips.clear();
    deleteButtons();
}

void SegmentController::rebuild()
{
    // Returns before deleteButtons(), so without names a previous row stays until clear(). It also
    // keeps n above zero for the division below.
    if (names.isEmpty())
        return;

    deleteButtons();

    const int n = names.size();
    const int w = fullWidth ? getWidth() / n : (getWidth() - sideMargin) / n;

    holder = std::make_unique<juce::Component>();
    addAndMakeVisible (holder.get());
    SxBounds::set (*holder, "0, 0, parent.width, parent.height");

    int x = 0;
    for (int i = 0; i < n; ++i)
    {
        auto* button = makeSegmentButton (i, n).release();
        button->owner = this;
        holder->addAndMakeVisible (button);
        button->setTooltip (i < tooltips.size() ? tooltips[i] : defaultTooltip);
        int width = w;
        // Integer division can leave pixels over, and the last segment takes them: three
        // full-width segments in 200 pixels become 66, 66 and 68 wide.
        if (i == n - 1 && x + w < getWidth())
            width = getWidth() - x;
        button->setBounds (x, 0, width, getHeight());
        button->addListener (this);
        button->toFront (false);
        buttons.add (button);

        addSegmentCaption (*button, names[i], fontHeight, w);
        x += w;
    }
    setSelectedIndex (0);
}

void SegmentController::setSelectedIndex (int index)
{
    if (buttons.isEmpty())
        return;
    // With three segments, both -1 and 7 select index 2.
    if (index < 0 || index >= buttons.size())
        index = buttons.size() - 1;

    auto* button = buttons[index];
    if (button == selected)
        return;
    if (selected != nullptr)
    {
        selected->selected = false;
        selected->repaint();
    }
    selected = button;
    selected->selected = true;
    selected->repaint();
}

int SegmentController::getSelectedIndex() const
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->selected)
            return i;
    return -1;
}

void SegmentController::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    // The buttons ask areSegmentsEnabled() while painting, so a change of dimming needs this
    // repaint.
    for (auto* b : buttons)
        b->repaint();
}

void SegmentController::buttonClicked (juce::Button* button)
{
    if (! enabled || button == selected)
        return;
    // Told apart by identity: a foreign button of a segment's name picks nothing.
    const int index = buttons.indexOf (dynamic_cast<SxSegmentButton*> (button));
    if (index < 0)
        return;
    // The selection moves first, so the callback already gets the new index from
    // getSelectedIndex().
    setSelectedIndex (index);
    if (callback != nullptr)
        callback->segmentChanged (index, this);
}

/*
 * Builds a strip of equally wide segment buttons inside a scroller, with background pictures and
 * two arrows around it, all under one holder. addSegment() only collects names; rebuild() makes
 * the components and ends in resized(), which either centres a strip that fits or gives the
 * scroller the room between the arrows. Clicks on segments and arrows meet in buttonClicked(),
 * which selects and then reports. The component pointers and the button list do not own what they
 * refer to, so they must be dropped or replaced whenever the holder's children are deleted.
 */
#include "kit/segments/SxScrollingSegmentController.h"

#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/lists/ListImages.h"
#include "kit/segments/SegmentController.h"

SxScrollingSegmentController::SxScrollingSegmentController (bool isCentred) : centred (isCentred) {}

SxScrollingSegmentController::~SxScrollingSegmentController()
{
    buttons.clear();
    selected = nullptr;
    if (holder != nullptr)
        holder->deleteAllChildren(); // the scroller deletes the strip's buttons with it
}

void SxScrollingSegmentController::clearSegments()
{
    // Only the references go here; the components stay on the holder until the next rebuild() or
    // the destructor.
    buttons.clear();
    names.clear();
    selected = nullptr;
}

void SxScrollingSegmentController::rebuild()
{
    // The previous build's buttons leave the list before they are deleted.
    buttons.clear();
    selected = nullptr;
    if (holder != nullptr)
        holder->deleteAllChildren();
    holder.reset();
    // While these two are null, resized() and updateArrows() return at once.
    scroller = nullptr;
    strip = nullptr;

    // The height is read once per build: strip, buttons, pictures and arrows are sized from it, so
    // a new height needs another rebuild().
    const auto h = juce::String (getHeight());
    holder = std::make_unique<juce::Component>();
    addAndMakeVisible (holder.get());
    SxBounds::set (*holder, "0, 0, left + parent.width, top + parent.height");

    scroller = new SxScroller ("SxScrollingSegementControllerScroller");
    scroller->setComponentID ("PresetScrollerComponent");
    holder->addAndMakeVisible (scroller);
    scroller->addMouseListener (this, true);
    scroller->callback = this;
    scroller->setInterceptsMouseClicks (true, true);
    SxBounds::set (*scroller, "40, 0, left + parent.width-80, top + parent.height");
    scroller->setScrollBarsShown (false, true);
    scroller->setScrollBarThickness (0);
    scroller->setHorizontal (true);
    // The pictures are added to the holder later and would otherwise cover the segments.
    scroller->setAlwaysOnTop (true);

    strip = new juce::Component();
    // Six names at the default width of 50 make a strip 300 wide.
    strip->setSize (names.size() * segmentWidth, getHeight());
    scroller->setViewedComponent (strip, true);
    // Listening to nested children as well lets the scroller hear mouse events that begin on a
    // segment button.
    strip->addMouseListener (scroller, true);

    auto addPicture = [this] (const juce::String& image, const juce::String& bounds)
    {
        auto* c = new SxImageComponent ({});
        c->setImage (getListImage (image), juce::RectanglePlacement::stretchToFit);
        c->setInterceptsMouseClicks (false, false);
        holder->addAndMakeVisible (c);
        SxBounds::set (*c, bounds);
    };
    addPicture ("ui_butn-bar_shadowtop", "1, 0, left + parent.width - 2, top + 2");
    addPicture ("ui_butn-bar_shadowbottom", "1, 0 + " + h + ", left + parent.width - 2, top + 2");
    addPicture ("ui_butn-bar_preset", "1, 0, left + parent.width - 2, top + " + h);

    auto makeArrow = [this] (const juce::String& name, const juce::String& image, const juce::String& bounds)
    {
        auto* arrow = new SxImageButton (name);
        setPlainImages (*arrow, true, getListImage (image), getListImage (image + "-hover"), getListImage (image + "-down"));
        // Added without being shown; resized() decides whether the arrow is needed.
        holder->addChildComponent (arrow);
        SxBounds::set (*arrow, bounds);
        arrow->addListener (this);
        return arrow;
    };
    leftArrow = makeArrow ("leftArrowButton", "tool_arrowL", "0, 0, left + 30, top + " + h);
    rightArrow = makeArrow ("rightArrowButton", "tool_arrowR", "parent.width-30, 0, left + 30, top + " + h);

    for (int i = 0; i < names.size(); ++i)
    {
        // Ownership passes to the strip, whose deletion does not free the buttons by itself: each
        // component here relies on its parent to delete it.
        auto* button = makeSegmentButton (i, names.size()).release();
        button->owner = this;
        strip->addAndMakeVisible (button);
        button->setBounds (i * segmentWidth, 0, segmentWidth, getHeight());
        button->addListener (this);
        buttons.add (button);
        addSegmentCaption (*button, names[i], 12, segmentWidth);
    }

    if (centred)
    {
        const float half = (float) strip->getWidth() / 2.0f;
        SxBounds::set (*scroller, "(parent.width / 2) - " + juce::String (half) + ", 0, left + "
                                      + juce::String ((float) strip->getWidth()) + ", top + parent.height");
    }
    // selected is null at this point, so segment 0 is marked afresh; without names the call does
    // nothing.
    setSelectedIndex (0);
    // Called by hand because a rebuild does not change this component's size, and the scroller
    // gets its final bounds there.
    resized();
}

void SxScrollingSegmentController::setSelectedIndex (int index)
{
    if (! juce::isPositiveAndBelow (index, buttons.size()) || buttons[index] == selected)
        return;
    if (selected != nullptr)
    {
        selected->selected = false;
        selected->repaint();
    }
    selected = buttons[index];
    selected->selected = true;
    selected->repaint();
}

void SxScrollingSegmentController::updateArrows (juce::Rectangle<int> visible)
{
    if (leftArrow == nullptr || rightArrow == nullptr || strip == nullptr)
        return;
    // With a strip of 500, a view from 0 to 340 shows only the right arrow, and one from 160 to
    // 500 only the left.
    rightArrow->setVisible (visible.getRight() < strip->getWidth());
    leftArrow->setVisible (visible.getX() != 0);
}

void SxScrollingSegmentController::resized()
{
    if (scroller == nullptr || strip == nullptr)
        return;

    // At a width of 400 the arrows leave 340: a strip of 300 is centred without arrows, while one
    // of 350 has to scroll. A strip of exactly 340 also takes the scrolling branch.
    if (strip->getWidth() < getWidth() - 2 * arrowWidth)
    {
        leftArrow->setVisible (false);
        rightArrow->setVisible (false);
        SxBounds::set (*scroller, "(parent.width / 2) - (width / 2), 0, left + " + juce::String (strip->getWidth())
                                      + ", top + " + juce::String (scroller->getHeight()));
    }
    else
    {
        updateArrows (scroller->getViewArea());
        SxBounds::set (*scroller, "30, 0, left + parent.width-60, top + " + juce::String (scroller->getHeight()));
    }
}

void SxScrollingSegmentController::buttonClicked (juce::Button* button)
{
    if (! enabled)
        return;
    // Told apart by identity; the arrows pick the first segment.
    const bool arrow = button == leftArrow || button == rightArrow;
    // A button that is no segment casts to null, which is not in the list, so indexOf() gives -1.
    const int index = arrow ? 0 : buttons.indexOf (dynamic_cast<SxSegmentButton*> (button));
    if (index < 0)
        return;
    setSelectedIndex (index);
    // Reports even if the segment was already selected, unlike SegmentController.
    if (callback != nullptr)
        callback->segmentChanged (index, this);
}

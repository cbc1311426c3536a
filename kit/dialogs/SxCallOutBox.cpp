/*
 * Places a bubble beside a target area, draws it, and closes it on Escape, an outside release or
 * loss of visibility. updatePosition takes the box's size from the content, picks a side and sets
 * the bounds and the arrow tip; the outline is rebuilt from these two, so painting and hit testing
 * agree. The ways of closing meet in dismiss, whose last act is the call to the owner, because the
 * owner may delete the box there.
 */
#include "kit/dialogs/SxCallOutBox.h"

#include "kit/KitShell.h"

SxCallOutBox::SxCallOutBox (juce::Component& c, juce::Rectangle<int> area, juce::Component* parent, bool vertical)
    : juce::ComponentMovementWatcher (this), content (&c), verticalOnly (vertical)
{
    if (parent == nullptr)
        if (auto* shell = KitShell::get())
            parent = &shell->getMainWindow();

    setWantsKeyboardFocus (true);
    addAndMakeVisible (c);

    if (parent != nullptr)
        parent->addAndMakeVisible (this);

    updatePosition (area);
}

SxCallOutBox::~SxCallOutBox()
{
    // The content belongs to whoever made it; the base class deletes only what is still a child.
    if (auto* c = content.getComponent())
        removeChildComponent (c);
}

void SxCallOutBox::updatePosition (juce::Rectangle<int> newArea)
{
    targetArea = newArea;
    const int cw = content != nullptr ? content->getWidth() : 0;
    const int ch = content != nullptr ? content->getHeight() : 0;
    const int bw = cw + 2 * borderSize, bh = ch + 2 * borderSize;
    auto* parent = getParentComponent();
    const auto avail = parent != nullptr ? parent->getLocalBounds() : juce::Rectangle<int> (bw, bh).withCentre (newArea.getCentre());
    const auto t = newArea;

    struct Candidate { Side side; juce::Rectangle<int> bounds; int room; };
    // room is what is left between the box and the parent's edge on that side, negative when it
    // does not fit. For a 140 by 100 box, a 40 by 20 target at 10, 10 and an 800 by 600 parent,
    // below gives x = 30 - 70 = -40, y = 30 and room 600 - 30 - 100 = 470.
    const auto place = [&] (Side s) -> Candidate
    {
        juce::Rectangle<int> r (bw, bh);

        switch (s)
        {
            case Side::below: r.setPosition (t.getCentreX() - bw / 2, t.getBottom()); return { s, r, avail.getBottom() - t.getBottom() - bh };
            case Side::above: r.setPosition (t.getCentreX() - bw / 2, t.getY() - bh); return { s, r, t.getY() - avail.getY() - bh };
            case Side::right: r.setPosition (t.getRight(), t.getCentreY() - bh / 2); return { s, r, avail.getRight() - t.getRight() - bw };
            case Side::left:  r.setPosition (t.getX() - bw, t.getCentreY() - bh / 2); return { s, r, t.getX() - avail.getX() - bw };
        }

        return { s, r, 0 };
    };

    // Indexed by Side, so the entries must keep the enum's order: below, right, left, above.
    const bool horizontalSide[] = { false, true, true, false };
    juce::Array<Side> order { Side::below, Side::right, Side::left, Side::above };

    if (verticalOnly)
        order = { Side::below, Side::above };

    auto best = place (order.getFirst());
    bool found = false;

    for (auto s : order)
    {
        auto c = place (s);
        // Sliding along the target's edge is allowed; the side must have the room.
        const bool crossFits = horizontalSide[(int) s] ? bh <= avail.getHeight() : bw <= avail.getWidth();

        // The first side that fits wins, even if a later one has more room.
        if (c.room >= 0 && crossFits)
        {
            best = c;
            found = true;
            break;
        }

        // Without a fit the largest room wins, so -10 beats -30; on a tie the earlier side stays.
        if (c.room > best.room)
            best = c;
    }

    juce::ignoreUnused (found);
    side = best.side;
    // The inner jmax below keeps the upper limit from falling under the lower one: a 140 wide box
    // in a 100 wide parent gives -40, raised to 0, and the box starts at the left edge.
    auto bounds = best.bounds;

    // Keep the box inside the parent along the target's edge (and as far as possible across it).
    if (side == Side::below || side == Side::above)
        bounds.setX (juce::jlimit (avail.getX(), juce::jmax (avail.getX(), avail.getRight() - bw), bounds.getX()));
    else
        bounds.setY (juce::jlimit (avail.getY(), juce::jmax (avail.getY(), avail.getBottom() - bh), bounds.getY()));

    setBounds (bounds);

    if (content != nullptr)
        content->setTopLeftPosition (borderSize, borderSize);

    // The arrow points at the middle of the target's near edge, kept beside the body's straight part.
    const auto local = t.toFloat() - bounds.getPosition().toFloat();
    // The tip stays a corner radius plus half the arrow base, 9 + 10 = 19, from the body's ends.
    // In a 140 wide box it is held between 39 and 101, so a target centre at 30 puts the tip at
    // 39.
    const float margin = cornerSize + arrowBaseWidth * 0.5f;
    // 20 - 16 = 4 pixels stay free between the tip and the component's edge, room for the
    // outline's stroke.
    const float bodyGap = (float) borderSize - arrowLength;
    const auto clampX = [&] (float x) { return juce::jlimit ((float) borderSize + margin, (float) (bw - borderSize) - margin, x); };
    const auto clampY = [&] (float y) { return juce::jlimit ((float) borderSize + margin, (float) (bh - borderSize) - margin, y); };

    switch (side)
    {
        case Side::below: arrowTip = { clampX (local.getCentreX()), bodyGap }; break;
        case Side::above: arrowTip = { clampX (local.getCentreX()), (float) bh - bodyGap }; break;
        case Side::right: arrowTip = { bodyGap, clampY (local.getCentreY()) }; break;
        case Side::left:  arrowTip = { (float) bw - bodyGap, clampY (local.getCentreY()) }; break;
    }

    // The tip can move while the bounds stay the same, and then setBounds alone repaints nothing.
    repaint();
}

juce::Path SxCallOutBox::getOutline() const
{
    const auto body = getLocalBounds().toFloat().reduced ((float) borderSize);
    juce::Path p;
    // addBubble draws the arrow if the tip lies inside the maximum area, so the body is stretched
    // to the tip. The 1 pixel size matters at the right and bottom, where a rectangle excludes its
    // own edge.
    p.addBubble (body, body.getUnion (juce::Rectangle<float> (arrowTip.x, arrowTip.y, 1.0f, 1.0f)), arrowTip,
                 cornerSize, arrowBaseWidth);
    return p;
}

void SxCallOutBox::paint (juce::Graphics& g)
{
    constexpr float fillGrey = 0.23f, outlineAlpha = 0.8f, outlineWidth = 2.0f;
    const auto outline = getOutline();
    g.setColour (juce::Colour::greyLevel (fillGrey).withAlpha (fillAlpha));
    g.fillPath (outline);
    g.setColour (juce::Colours::white.withAlpha (outlineAlpha));
    g.strokePath (outline, juce::PathStrokeType (outlineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

bool SxCallOutBox::hitTest (int x, int y)
{
    // The border around the bubble does not count as the box, so a press there is a press beside
    // it.
    return SxComponent::hitTest (x, y) && getOutline().contains ((float) x, (float) y);
}

bool SxCallOutBox::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    // This may delete the box, so nothing but a constant is returned afterwards.
    dismiss();
    return true;
}

void SxCallOutBox::inputAttemptWhenModal()
{
    // A press beside the box does nothing; the base only starts watching for its release.
    SxComponent::inputAttemptWhenModal();
}

void SxCallOutBox::componentVisibilityChanged()
{
    if (! dismissed && ! isShowing())
        dismiss();
}

void SxCallOutBox::dismiss()
{
    // Set before setVisible (false) below, which can re-enter through componentVisibilityChanged
    // and would dismiss a second time.
    dismissed = true;
    auto* shell = KitShell::get();

    // While the application quits, its windows go away in their own order: tell nobody.
    if (shell != nullptr && shell->isQuitRequested())
        return;

    if (shell != nullptr)
        shell->hideOverlay (this);

    setVisible (false);

    // The owner may delete the box now: nothing below touches it.
    if (auto* o = std::exchange (owner, nullptr))
        o->controlChanged (this);
}

#pragma once

#include "kit/SxComponent.h"

/** The kit's call-out bubble: a box around a content component with an arrow
    pointing at a target area. JUCE 7's CallOutBox keeps its outline, target and
    placement private, so this is the kit's own component.

    Placement: the box goes below, right of, left of or above the target, the
    first of these (in that order) where it fits inside its parent; with
    verticalOnly only below and above are tried. When no side fits, the side with
    the most room is taken and the box is kept inside the parent.

    Ownership:
    - The content is never owned by the box. It is shown inside the box while the
      box lives and taken out again (not deleted) when the box is destroyed, so a
      colour picker's selector or a popover list outlives every box that shows it.
      Content deleted first simply leaves the box empty.
    - The box belongs to its creator, which makes it modal (KitShell::showOverlay),
      sets owner, and deletes the box when owner->controlChanged (box) arrives
      (inside that call is allowed: the box touches nothing after telling its
      owner) or in its own destructor. A box still open when the application
      quits tells nobody (see dismiss) and is deleted with its creator.

    Dismissal (once): a mouse release beside the modal box, Escape, or the box
    stopping being shown (its parent hidden). Presses beside it do nothing.
*/
class SxCallOutBox : public SxComponent,
                     public SxControlChangedCallback,
                     private juce::ComponentMovementWatcher
{
public:
    /** area is in parent's coordinates; a null parent means the main window. */
    SxCallOutBox (juce::Component& content, juce::Rectangle<int> area, juce::Component* parent, bool verticalOnly);
    ~SxCallOutBox() override;

    /** Told once when the box is dismissed (not owned). */
    SxControlChangedCallback* owner = nullptr;
    float fillAlpha = 1.0f;
    bool dismissed = false;

    enum class Side { below, right, left, above };

    /** Where the box sits relative to its target, and the arrow tip in box coordinates. */
    Side getSide() const noexcept { return side; }
    juce::Point<float> getArrowTip() const noexcept { return arrowTip; }

    /** Re-places the box for a new target area (parent coordinates), e.g. after the content resized. */
    void updatePosition (juce::Rectangle<int> newArea);

    /** The whole dismissal: see the class comment. */
    virtual void dismiss();

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;
    void inputReleasedWhenModal() override { dismiss(); }
    bool hitTest (int x, int y) override;

    /** The body and arrow, in box coordinates. */
    juce::Path getOutline() const;

    static constexpr int borderSize = 20;   // room around the content for the arrow and outline
    static constexpr float arrowLength = 16.0f;
    static constexpr float arrowBaseWidth = 20.0f;
    static constexpr float cornerSize = 9.0f;

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;

    juce::Component::SafePointer<juce::Component> content;
    juce::Rectangle<int> targetArea;
    bool verticalOnly;
    Side side = Side::below;
    juce::Point<float> arrowTip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCallOutBox)
};

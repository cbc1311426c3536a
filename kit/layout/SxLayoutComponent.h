#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/SxComponent.h"
#include "kit/layout/SxLayoutController.h"
#include "kit/layout/SxScroller.h"

/** The kit's scrolling column of control rows, the body of every adjustment tab
    page. It owns a vertical SxScroller that fills it, an inner component that the
    scroller shows, and an SxLayoutController in the inner component that stacks
    the rows. It sizes the inner component and the controller to the content
    (animated when the content shrinks) and keeps the rows that can update, so
    one update() refreshes the whole page.
*/
class SxLayoutComponent : public SxComponent
{
public:
    /** fullWidth: the inner component is as wide as the scroller; otherwise it
        leaves 8 pixels for the scroll bar and the controller is inset 5 pixels left
        and 8 right. scrollable false: no scroll bars and no drag scrolling. */
    SxLayoutComponent (bool fullWidth, bool scrollable);
    ~SxLayoutComponent() override;

    /** Registers an SxUpdateComponent child for update(), then adds it as the framework does. */
    void addAndMakeVisible (juce::Component* child, int zOrder = -1);
    void addAndMakeVisible (juce::Component& child, int zOrder = -1);

    /** update() on every registered row, in the order registered. */
    void update() override;

    virtual void layoutScroller();
    virtual void relayoutAnimated (int durationMs, int flag);
    virtual void buildScroller (int rowSpacing, int topMargin);
    virtual void layoutRows();
    virtual void relayout();
    virtual bool addRow (juce::Component* row, bool keepHorizontal);
    virtual void removeRow (juce::Component* row);
    virtual void addRowPointer (SxComponent* row, bool flag);
    virtual void addRowPair (juce::Component* left, juce::Component* right, bool flag);
    virtual void insertRowAfter (juce::Component* newRow, juce::Component* existingRow, bool keepHorizontal);
    virtual void insertRowBefore (juce::Component* newRow, juce::Component* existingRow, bool keepHorizontal);
    virtual void setKeepHorizontalExpression (juce::Component* row, bool keep);
    virtual void clearRows();
    virtual void setSpaceBefore (juce::Component* row, int pixels);
    virtual void setSpaceAfter (juce::Component* row, int pixels);

    SxLayoutController* getController() const noexcept { return controller; }
    SxScroller* getScroller() const noexcept { return scroller; }
    SxComponent* getInner() const noexcept { return inner; }
    const juce::Array<SxUpdateComponent*>& getUpdateRows() const noexcept { return updateRows; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    static constexpr int scrollBarRoom = 8;   // inner width left for the scroll bar
    static constexpr int controllerInset = 5; // controller's left inset when not full width
    static constexpr int contentPadding = 5;  // below the last row
    static constexpr int shrinkExtraMs = 400; // added to the duration of shrinking content

private:
    void registerRow (juce::Component* row);
    void placeInnerAndController (int innerHeight);

    const bool fullWidth;
    EaseComponentAnimator animator;
    juce::Array<SxUpdateComponent*> updateRows;
    SxLayoutController* controller = nullptr;
    SxScroller* scroller = nullptr;
    SxComponent* inner = nullptr;
    const bool scrollable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLayoutComponent)
};

#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/SxComponent.h"

#include <map>
#include <vector>

/** A row made of two or three controls side by side; owns them. */
class SxLayoutControllerCombinedComponent : public SxComponent
{
public:
    SxLayoutControllerCombinedComponent() = default;
};

/** Stacks the rows of a settings panel vertically: one control a row, or two or
    three side by side. Keeps per-row extra space and whether a row keeps the
    horizontal parts of its own bounds expression, computes the content height,
    and can glide rows to their places.

    Rows are listed, not owned: they become children at layoutRows(), and the
    controller deletes the children it holds when it is destroyed. Per-row
    settings belong to the row itself and are forgotten when the row is removed
    from the list or deleted, so a later row never inherits them.
*/
class SxSlider;

class SxLayoutController : public juce::Component,
                           private KitMultiTimer,
                           private juce::ComponentListener
{
public:
    explicit SxLayoutController (int rowSpacing);
    ~SxLayoutController() override;

    int topMargin = 0;
    int rowSpacing;
    int contentHeight = 0;

    virtual void addRow (juce::Component* row);
    virtual void addRowKeepingX (juce::Component* row, bool keepHorizontal);
    virtual void removeRow (juce::Component* row);
    /** Drops the row's expression, gives a zero-height row 45 pixels and the controller's width, then appends it. */
    virtual void addRowSized (juce::Component* row, bool keepHorizontal);
    /** Two controls side by side in one combined row 253 pixels wide. */
    virtual void addRowPair (juce::Component* left, juce::Component* right, bool keepHorizontal);
    /** Three controls side by side in one combined row 253 pixels wide. */
    virtual void addRowTriple (juce::Component* first, juce::Component* second, juce::Component* third, bool keepHorizontal);
    virtual void insertRowAfter (juce::Component* newRow, juce::Component* existingRow, bool keepHorizontal);
    /** Inserts at the index of existingRow minus one (not below 0); appends when existingRow is not listed. */
    virtual void insertRowBefore (juce::Component* newRow, juce::Component* existingRow, bool keepHorizontal);
    virtual void insertRowAtTop (juce::Component* row, bool keepHorizontal);
    virtual void clearRows();
    virtual void setSpaceBefore (juce::Component* row, int pixels);
    virtual void setSpaceAfter (juce::Component* row, int pixels);
    virtual void setKeepHorizontalExpression (juce::Component* row, bool keep);
    virtual juce::Component* findRow (const juce::String& name) const;
    /** The first row of that name that is a kit slider; rows of that name that are not are passed over. */
    virtual SxSlider* findSlider (const juce::String& name) const;
    /** Removes every child, re-adds the listed rows and places them from the top margin down. */
    virtual void layoutRows();
    /** The content height from the rows' current heights; hidden rows may be skipped. */
    virtual int computeContentHeight (bool skipHiddenRows);

    /** Queues a visibility change for the next applyRowVisibility. */
    void requestRowVisibility (juce::Component* row, bool visible);

    /** Fades rows out and in as queued and glides the rest to their places. */
    void applyRowVisibility (int durationMs, bool relayoutWithoutChanges);

    const juce::Array<juce::Component*>& getRows() const noexcept { return rows; }
    int getNumRows() const noexcept { return rows.size(); }
    int getSpaceBefore (juce::Component* row) const;
    int getSpaceAfter (juce::Component* row) const;
    bool keepsHorizontal (juce::Component* row) const;

    EaseComponentAnimator animator;

    static constexpr int defaultRowHeight = 45;
    static constexpr int combinedRowWidth = 253; // the width of the adjustment panels' rows

private:
    struct Change { juce::Component* row; bool visible; };

    void timerCallback (int timerId) override;
    void componentBeingDeleted (juce::Component& component) override;
    void track (juce::Component* row);
    void forget (juce::Component* row);
    void animatedRelayout (int durationMs, int easing);
    bool takesPartInRelayout (juce::Component* row) const;
    int rowHeightForContent (juce::Component* row);
    static bool isShown (const juce::Component* row);

    juce::Array<juce::Component*> rows;
    std::map<juce::Component*, int> spaceBefore, spaceAfter;
    std::map<juce::Component*, bool> keepHorizontal;
    std::vector<juce::Component*> tracked;
    std::vector<Change> changes;
    int animationDuration = 300, animationStep = 300;
    juce::Array<juce::Component*> showingRows, hidingRows, hiddenRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLayoutController)
};

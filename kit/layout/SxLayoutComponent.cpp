/*
 * Keeps a scrolling column of rows sized to its content. Rows go to the controller for stacking,
 * and those that can update are also listed in updateRows, which update() walks. Layout runs in a
 * fixed order: the controller places the rows, its content height is computed, then the inner
 * component and the controller are sized from that height. buildScroller creates this whole
 * structure and can be called again to replace it, which empties the update list.
 */
#include "kit/layout/SxLayoutComponent.h"

#include "kit/layout/SxBounds.h"

namespace
{
constexpr int defaultRowSpacing = 10, defaultTopMargin = 10;
constexpr int scrollBarThickness = 10;
constexpr int shrinkEasing = 9;
constexpr double shrinkSpeed = 0.5;
constexpr int immediateMs = 5;
} // namespace

SxLayoutComponent::SxLayoutComponent (bool isFullWidth, bool isScrollable)
    : SxComponent (juce::String()), fullWidth (isFullWidth), scrollable (isScrollable)
{
    // A virtual call in a constructor runs this class's version, so a subclass override of
    // buildScroller is not used here.
    buildScroller (defaultRowSpacing, defaultTopMargin);
}

SxLayoutComponent::~SxLayoutComponent()
{
    // Animations stop first, because the animator may still be moving the inner component and the
    // controller that are deleted next.
    animator.cancelAllAnimations (false);
    deleteAllChildren();
    controller = nullptr;
    scroller = nullptr;
    inner = nullptr;
}

void SxLayoutComponent::registerRow (juce::Component* row)
{
    // A row that is not an SxUpdateComponent is passed over without error; it is still laid out
    // but takes no part in update().
    if (auto* updatable = dynamic_cast<SxUpdateComponent*> (row))
        updateRows.add (updatable);
}

void SxLayoutComponent::addAndMakeVisible (juce::Component* child, int zOrder)
{
    registerRow (child);
    juce::Component::addAndMakeVisible (child, zOrder);
}

void SxLayoutComponent::addAndMakeVisible (juce::Component& child, int zOrder)
{
    addAndMakeVisible (&child, zOrder);
}

void SxLayoutComponent::update()
{
    // The loop runs over a copy, so a row whose update() adds or removes rows does not disturb the
    // iteration.
    for (auto* row : juce::Array<SxUpdateComponent*> (updateRows))
        row->update();
}

void SxLayoutComponent::placeInnerAndController (int innerHeight)
{
    if (fullWidth)
    {
        inner->setSize (scroller->getWidth(), innerHeight);
        controller->setBounds (0, 0, inner->getWidth(), inner->getHeight());
    }
    else
    {
        // With a scroller 300 wide, the inner component gets 300 - 8 = 292 and the controller
        // starts at 5 with a width of 292 - 5 - 8 = 279.
        inner->setSize (scroller->getWidth() - scrollBarRoom, innerHeight);
        controller->setBounds (controllerInset, 0, inner->getWidth() - controllerInset - scrollBarRoom, inner->getHeight());
    }
}

void SxLayoutComponent::layoutScroller()
{
    if (scroller == nullptr)
        return;

    // Relative positioners are dropped first so that they cannot override the pixel bounds set
    // next.
    SxBounds::dropPositioner (*inner);
    SxBounds::dropPositioner (*controller);
    placeInnerAndController (controller->contentHeight + contentPadding);
}

// Applies row visibility first, then fits the heights to the new content: growth or a zero
// duration is laid out at once, and only content that shrinks or keeps its height goes on to the
// animation.
void SxLayoutComponent::relayoutAnimated (int durationMs, int flag)
{
    animator.cancelAllAnimations (true);

    if (controller != nullptr)
        controller->applyRowVisibility (durationMs, flag != 0);

    if (scroller == nullptr)
        return;

    controller->computeContentHeight (true);
    SxBounds::dropPositioner (*inner);
    SxBounds::dropPositioner (*controller);
    const int h = controller->contentHeight + contentPadding;

    // Growing content is applied at once, so new rows are never cut off.
    if (inner->getHeight() < h || durationMs == 0)
    {
        relayout();
        return;
    }

    // Widths and insets are settled at the present height, so the targets below differ from the
    // current bounds in height alone.
    placeInnerAndController (inner->getHeight());

    // A duration of 300 gives 300 + 400 = 700 ms for the shrink.
    const int total = durationMs + shrinkExtraMs;
    const auto innerTarget = inner->getBounds().withHeight (h);
    const auto controllerTarget = controller->getBounds().withHeight (h);

    if (total > immediateMs)
    {
        animator.animateComponent (inner, innerTarget, 1.0f, total, false, shrinkSpeed, shrinkSpeed, shrinkEasing);
        animator.animateComponent (controller, controllerTarget, 1.0f, total, false, shrinkSpeed, shrinkSpeed, shrinkEasing);
    }
    else
    {
        inner->setBounds (innerTarget);
        controller->setBounds (controllerTarget);
    }
}

void SxLayoutComponent::buildScroller (int rowSpacing, int topMargin)
{
    animator.cancelAllAnimations (false);

    // The scroller deletes the inner component's children and then the inner component.
    delete std::exchange (controller, nullptr);
    delete std::exchange (scroller, nullptr);
    inner = nullptr;
    // The list holds plain pointers to rows of the old content, which update() must not reach
    // after the rebuild.
    updateRows.clear();

    scroller = new SxScroller ("SxLayoutComponentScroller");
    scroller->addMouseListener (this, true);
    scroller->setInterceptsMouseClicks (true, true);
    // Naming the base version bypasses this class's overload, so the scroller is not offered to
    // registerRow as a row.
    juce::Component::addAndMakeVisible (scroller, -1);
    SxBounds::set (*scroller, "0, 0, left + parent.width, top +parent.height");

    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (scrollBarThickness);
    scroller->setHorizontal (false);

    if (! scrollable)
    {
        scroller->setScrollBarsShown (false, false);
        scroller->setDragToScroll (false);
    }

    inner = new SxComponent ("SxLayoutComponentScrollerInsideComponent");
    scroller->setViewedComponent (inner, true);
    // Mouse events on the inner component and its nested children are passed to the scroller too,
    // so it hears of a drag that begins on a row.
    inner->addMouseListener (scroller, true);

    controller = new SxLayoutController (rowSpacing);
    controller->topMargin = topMargin;
    inner->addAndMakeVisible (controller, -1);

    relayout();
}

void SxLayoutComponent::layoutRows()
{
    if (controller != nullptr)
        controller->layoutRows();

    relayout();
}

void SxLayoutComponent::relayout()
{
    // layoutScroller reads contentHeight, so the height has to be computed before it runs.
    if (controller != nullptr)
        controller->computeContentHeight (true);

    layoutScroller();
}

bool SxLayoutComponent::addRow (juce::Component* row, bool keepHorizontal)
{
    registerRow (row);
    controller->addRowKeepingX (row, keepHorizontal);
    return true;
}

void SxLayoutComponent::removeRow (juce::Component* row)
{
    // The same row can be listed more than once, for instance by addRow and then
    // setKeepHorizontalExpression, so all its entries go. The cast needs a live row and therefore
    // comes before the controller's removal.
    if (auto* updatable = dynamic_cast<SxUpdateComponent*> (row))
        updateRows.removeAllInstancesOf (updatable);

    controller->removeRow (row);
}

void SxLayoutComponent::addRowPointer (SxComponent* row, bool flag)
{
    // An SxComponent is itself updatable, so no cast is needed; a null row is kept out of the list
    // but still passed to the controller.
    if (row != nullptr)
        updateRows.add (row);

    controller->addRowSized (row, flag);
}

void SxLayoutComponent::addRowPair (juce::Component* left, juce::Component* right, bool flag)
{
    registerRow (left);
    registerRow (right);
    controller->addRowPair (left, right, flag);
}

void SxLayoutComponent::insertRowAfter (juce::Component* newRow, juce::Component* existingRow, bool keepHorizontal)
{
    registerRow (newRow);
    controller->insertRowAfter (newRow, existingRow, keepHorizontal);
}

void SxLayoutComponent::insertRowBefore (juce::Component* newRow, juce::Component* existingRow, bool keepHorizontal)
{
    // The new row joins the end of updateRows wherever it is placed on screen, so update order
    // follows registration, not position.
    registerRow (newRow);
    controller->insertRowBefore (newRow, existingRow, keepHorizontal);
}

void SxLayoutComponent::setKeepHorizontalExpression (juce::Component* row, bool keep)
{
    registerRow (row);
    controller->setKeepHorizontalExpression (row, keep);
}

void SxLayoutComponent::clearRows()
{
    controller->clearRows();
}

void SxLayoutComponent::setSpaceBefore (juce::Component* row, int pixels)
{
    controller->setSpaceBefore (row, pixels);
}

void SxLayoutComponent::setSpaceAfter (juce::Component* row, int pixels)
{
    controller->setSpaceAfter (row, pixels);
}

/*
 * Stacks components from top to bottom and animates rows that appear or disappear. Callers fill
 * the row list and the per-row settings, then layoutRows attaches and places the rows; after that
 * requestRowVisibility queues changes and applyRowVisibility runs them. A run longer than 5 ms
 * goes through timers that glide the rows, fade in the new ones and finally empty the queue. The
 * change list and the lists of showing, hiding and hidden rows carry the state between those
 * steps. Components kept in the lists and maps are watched by a listener, so one that is deleted
 * elsewhere drops out of all of them.
 */
#include "kit/layout/SxLayoutController.h"

#include "kit/layout/SxBounds.h"
#include "kit/layout/SxLayoutComponent.h"
#include "kit/sliders/SxSlider.h"

#include <algorithm>

namespace
{
enum TimerIds { relayoutThenShowTimer = 105, showTimer = 106, relayoutTimer = 110, clearTimer = 120 };

// Durations of 5 ms or less are applied at once.
constexpr int immediateMs = 5;
// Longer visibility updates overlap their steps by this much.
constexpr int stepOverlapMs = 250;
constexpr int fullDurationStep = 300;
constexpr int showAfterHideLeadMs = 50;
constexpr int relayoutEasing = 9, showingRelayoutEasing = 10;
constexpr double rowSpeed = 0.5;

int heightOf (const juce::Component& c) { return c.getHeight(); }
} // namespace

SxLayoutController::SxLayoutController (int spacing) : rowSpacing (spacing) {}

SxLayoutController::~SxLayoutController()
{
    animator.cancelAllAnimations (true);

    // A tracked component need not be a child and may outlive the controller, so the listener has
    // to come off here. This also keeps componentBeingDeleted from being called during the
    // deletion below.
    for (auto* row : tracked)
        row->removeComponentListener (this);

    tracked.clear();
    deleteAllChildren();
}

//==============================================================================
void SxLayoutController::track (juce::Component* row)
{
    if (row != nullptr && std::find (tracked.begin(), tracked.end(), row) == tracked.end())
    {
        tracked.push_back (row);
        row->addComponentListener (this);
    }
}

// Wipes what is remembered about row except its place in rows, which the caller takes care of.
// Queued changes go too, or a later timer step would use a dangling pointer. A row that is not
// tracked is never dereferenced.
void SxLayoutController::forget (juce::Component* row)
{
    spaceBefore.erase (row);
    spaceAfter.erase (row);
    keepHorizontal.erase (row);
    changes.erase (std::remove_if (changes.begin(), changes.end(), [row] (const Change& c) { return c.row == row; }),
                   changes.end());
    showingRows.removeAllInstancesOf (row);
    hidingRows.removeAllInstancesOf (row);
    hiddenRows.removeAllInstancesOf (row);

    if (auto it = std::find (tracked.begin(), tracked.end(), row); it != tracked.end())
    {
        tracked.erase (it);
        row->removeComponentListener (this);
    }
}

void SxLayoutController::componentBeingDeleted (juce::Component& component)
{
    rows.removeAllInstancesOf (&component);
    forget (&component);
}

int SxLayoutController::getSpaceBefore (juce::Component* row) const
{
    auto it = spaceBefore.find (row);
    return it != spaceBefore.end() ? it->second : 0;
}

int SxLayoutController::getSpaceAfter (juce::Component* row) const
{
    auto it = spaceAfter.find (row);
    return it != spaceAfter.end() ? it->second : 0;
}

bool SxLayoutController::keepsHorizontal (juce::Component* row) const
{
    auto it = keepHorizontal.find (row);
    return it != keepHorizontal.end() && it->second;
}

//==============================================================================
void SxLayoutController::addRow (juce::Component* row)
{
    rows.add (row);
    track (row);
}

void SxLayoutController::addRowKeepingX (juce::Component* row, bool keep)
{
    addRow (row);

    if (keep)
        setKeepHorizontalExpression (row, true);
}

// Leaves row attached as a child until the next layoutRows, which detaches it without deleting it.
// From then on the controller no longer deletes it, so someone else has to.
void SxLayoutController::removeRow (juce::Component* row)
{
    if (rows.contains (row))
    {
        rows.removeAllInstancesOf (row);
        forget (row);
    }
}

void SxLayoutController::addRowSized (juce::Component* row, bool keep)
{
    if (row == nullptr)
        return;

    SxBounds::dropPositioner (*row);
    row->setSize (getWidth(), row->getHeight() == 0 ? defaultRowHeight : row->getHeight());
    addRowKeepingX (row, keep);
}

void SxLayoutController::addRowPair (juce::Component* left, juce::Component* right, bool keep)
{
    auto* combined = new SxLayoutControllerCombinedComponent();
    combined->setSize (combinedRowWidth, juce::jmax (heightOf (*left), heightOf (*right)));

    const int leftHeight = left->getHeight(), rightHeight = right->getHeight();
    combined->addAndMakeVisible (left);
    combined->addAndMakeVisible (right);
    SxBounds::set (*left, "0, 0, left + (parent.width/2) - 5, top + " + juce::String (leftHeight));
    SxBounds::set (*right, "(parent.width/2) + 5, 0, left + parent.width - left, top + " + juce::String (rightHeight));
    addRowKeepingX (combined, keep);
}

// The controls are placed 10 pixels down and 34 high whatever their own heights, which only size
// the combined row. In a row 300 wide they span 0 to 105, 105 to 200 and 200 to 300. None may be
// null.
void SxLayoutController::addRowTriple (juce::Component* first, juce::Component* second, juce::Component* third, bool keep)
{
    auto* combined = new SxLayoutControllerCombinedComponent();
    combined->setSize (combinedRowWidth, juce::jmax (heightOf (*first), heightOf (*second), heightOf (*third)));
    combined->addAndMakeVisible (first);
    combined->addAndMakeVisible (second);
    combined->addAndMakeVisible (third);
    SxBounds::set (*first, "0, 10, left + parent.width - (parent.width / 3 * 2) + 5, top + 34");
    SxBounds::set (*second, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    SxBounds::set (*third, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    addRowKeepingX (combined, keep);
}

void SxLayoutController::insertRowAfter (juce::Component* newRow, juce::Component* existingRow, bool keep)
{
    const int index = rows.indexOf (existingRow);
    // An unlisted existingRow gives index -1, and juce::Array appends when the index is negative.
    rows.insert (index < 0 ? -1 : index + 1, newRow);
    track (newRow);

    if (keep)
        setKeepHorizontalExpression (newRow, true);
}

void SxLayoutController::insertRowBefore (juce::Component* newRow, juce::Component* existingRow, bool keep)
{
    const int index = rows.indexOf (existingRow);
    rows.insert (index < 0 ? -1 : juce::jmax (0, index - 1), newRow);
    track (newRow);

    if (keep)
        setKeepHorizontalExpression (newRow, true);
}

void SxLayoutController::insertRowAtTop (juce::Component* row, bool keep)
{
    if (keep)
        setKeepHorizontalExpression (row, true);

    rows.insert (0, row);
    track (row);
}

void SxLayoutController::clearRows()
{
    for (auto* row : juce::Array<juce::Component*> (rows))
        forget (row);

    rows.clear();
    spaceBefore.clear();
    spaceAfter.clear();
}

// May be called before the row is listed; tracking it here drops the entry if the component is
// deleted first.
void SxLayoutController::setSpaceBefore (juce::Component* row, int pixels)
{
    spaceBefore[row] = pixels;
    track (row);
}

void SxLayoutController::setSpaceAfter (juce::Component* row, int pixels)
{
    spaceAfter[row] = pixels;
    track (row);
}

void SxLayoutController::setKeepHorizontalExpression (juce::Component* row, bool keep)
{
    if (keep)
    {
        keepHorizontal[row] = true;
        track (row);
    }
    else
    {
        keepHorizontal.erase (row);
    }
}

juce::Component* SxLayoutController::findRow (const juce::String& name) const
{
    for (auto* row : rows)
        if (row->getName() == name)
            return row;

    return nullptr;
}

SxSlider* SxLayoutController::findSlider (const juce::String& name) const
{
    for (auto* row : rows)
        if (row->getName() == name)
            if (auto* slider = dynamic_cast<SxSlider*> (row))
                return slider;

    return nullptr;
}

//==============================================================================
void SxLayoutController::layoutRows()
{
    // Detaches without deleting: children that are no longer listed leave the controller's
    // ownership here, and the others return in list order.
    removeAllChildren();
    contentHeight = 0;
    // Needed for its effect on nested pages, which are laid out again before heights are read
    // below; the total itself is replaced at the end.
    computeContentHeight (true);

    int y = topMargin;

    for (auto* row : rows)
    {
        // With topMargin 10, rowSpacing 5 and rows 45 and 30 high, the tops are 10 and 60 and
        // contentHeight ends at 95, the last rowSpacing included.
        const int rowTop = y;
        addAndMakeVisible (row);
        y += getSpaceBefore (row);
        row->setTopLeftPosition (0, y);

        const auto expression = SxBounds::get (*row);

        if (! keepsHorizontal (row) || expression.isEmpty())
        {
            SxBounds::dropPositioner (*row);

            if (row->getHeight() == 0)
                row->setSize (row->getWidth(), defaultRowHeight);

            SxBounds::set (*row, "0, " + juce::String (y) + ", left + parent.width, top + " + juce::String (row->getHeight()));
        }
        else if (auto rebuilt = SxBounds::rebuild (expression, 1, juce::String (y)))
        {
            SxBounds::set (*row, *rebuilt);
        }

        y += row->getHeight() + getSpaceAfter (row) + rowSpacing;

        // A fully transparent row takes no space.
        if (row->getAlpha() == 0.0f)
            y = rowTop;
    }

    contentHeight = y;
}

// A page whose controller has rows is laid out again and counts its content; with no controller or
// an empty one it counts its own height. A directly nested controller is computed recursively,
// which also updates its contentHeight.
int SxLayoutController::rowHeightForContent (juce::Component* row)
{
    if (auto* page = dynamic_cast<SxLayoutComponent*> (row))
    {
        if (auto* inner = page->getController(); inner != nullptr && inner->getNumRows() > 0)
        {
            page->relayout();
            return inner->contentHeight;
        }

        return row->getHeight();
    }

    if (auto* nested = dynamic_cast<SxLayoutController*> (row))
        return nested->computeContentHeight (true);

    return row->getHeight();
}

// Not a pure query: it stores the result in contentHeight and may lay out nested pages. Skipping
// hiddenRows leaves out a row that is queued for hiding but still on screen.
int SxLayoutController::computeContentHeight (bool skipHiddenRows)
{
    int h = topMargin;

    for (auto* row : rows)
    {
        if (skipHiddenRows && hiddenRows.contains (row))
            continue;

        h += getSpaceBefore (row) + rowHeightForContent (row) + getSpaceAfter (row) + rowSpacing;
    }

    contentHeight = h;
    return h;
}

//==============================================================================
bool SxLayoutController::isShown (const juce::Component* row)
{
    // Alpha counts as well as visibility, because an immediate hide only sets alpha to 0 and
    // leaves isVisible() true.
    return row->isVisible() && row->getAlpha() > 0.0f;
}

// The row may also be a control inside a combined row, so it is tracked here. A hide is noted in
// hiddenRows even if the row is hidden already, but a change is queued only when the state would
// differ.
void SxLayoutController::requestRowVisibility (juce::Component* row, bool visible)
{
    if (row == nullptr)
        return;

    track (row);

    if (! visible)
        hiddenRows.addIfNotAlreadyThere (row);

    if (isShown (row) != visible)
        changes.push_back ({ row, visible });
}

void SxLayoutController::applyRowVisibility (int durationMs, bool relayoutWithoutChanges)
{
    // Cuts off a run still under way. Its changes stay queued until clearTimer fires, so they are
    // weighed again together with the new ones.
    for (int id : { relayoutThenShowTimer, showTimer, relayoutTimer, clearTimer })
        stopTimer (id);

    animationDuration = durationMs;
    // From 300 ms on the steps overlap: 500 gives a step of 250 and 300 one of 50, while 299 stays
    // 299.
    animationStep = durationMs < fullDurationStep ? durationMs : durationMs - stepOverlapMs;

    if (changes.empty())
    {
        if (relayoutWithoutChanges)
            startTimer (relayoutTimer, animationStep);

        return;
    }

    showingRows.clear();
    hidingRows.clear();

    for (const auto& change : changes)
    {
        if (change.visible && ! isShown (change.row))
        {
            // Transparent for now, so that the other rows can make room before this one fades in.
            showingRows.add (change.row);
            change.row->setAlpha (0.0f);
        }
        else if (! change.visible && isShown (change.row))
        {
            hidingRows.add (change.row);
        }
    }

    if (durationMs <= immediateMs)
    {
        for (auto* row : hidingRows)
            row->setAlpha (0.0f);

        for (auto* row : showingRows)
            row->setAlpha (1.0f);

        animatedRelayout (0, relayoutEasing);
        return;
    }

    if (! hidingRows.isEmpty())
        for (const auto& change : changes)
            if (! change.visible)
                animator.fadeOut (change.row, durationMs);

    // New rows wait until the fade-out is nearly over. For 500 ms with rows of both kinds, the
    // glide starts at 450, the fade-in at 700, and the queue is emptied at 950. With nothing to
    // hide the glide starts after 1 ms; with nothing to show it starts at 255, during the
    // fade-out.
    if (! showingRows.isEmpty())
        startTimer (relayoutThenShowTimer, hidingRows.isEmpty() ? 1 : durationMs - showAfterHideLeadMs);
    else
        startTimer (relayoutTimer, animationStep + immediateMs);
}

void SxLayoutController::timerCallback (int timerId)
{
    stopTimer (timerId);

    switch (timerId)
    {
        case relayoutThenShowTimer:
            animatedRelayout (animationDuration, showingRelayoutEasing);
            startTimer (showTimer, animationStep);
            break;

        case showTimer:
            for (const auto& change : changes)
            {
                if (! change.visible)
                    continue;

                if (animationDuration > 0)
                    animator.fadeIn (change.row, animationDuration);
                else
                    change.row->setAlpha (1.0f);
            }

            startTimer (clearTimer, animationStep);
            break;

        case relayoutTimer:
            animatedRelayout (animationDuration, relayoutEasing);
            startTimer (clearTimer, animationStep);
            break;

        case clearTimer:
            // Only now may the queue go, since showTimer reads it to find the rows to fade in.
            changes.clear();
            hiddenRows.clear();
            break;

        default:
            break;
    }
}

// Decides which rows get room. A row about to appear counts although its alpha is 0, and one
// fading out does not although it is still visible. A combined row goes by its children: one
// hiding child takes the whole row out, even beside a shown one, unless another child is
// appearing.
bool SxLayoutController::takesPartInRelayout (juce::Component* row) const
{
    if (dynamic_cast<SxLayoutControllerCombinedComponent*> (row) != nullptr)
    {
        bool anyShown = false, anyHiding = false, anyShowing = false;

        for (auto* child : row->getChildren())
        {
            anyShown = anyShown || isShown (child);
            anyHiding = anyHiding || hidingRows.contains (child);
            anyShowing = anyShowing || showingRows.contains (child);
        }

        return (anyShown && ! anyHiding) || anyShowing;
    }

    return showingRows.contains (row) || (isShown (row) && ! hidingRows.contains (row));
}

// Places the rows for the state after the change. Unlike layoutRows it neither attaches rows nor
// writes expressions, so layoutRows has to come first. A row that takes no part keeps its bounds,
// and the next one moves into its room.
void SxLayoutController::animatedRelayout (int durationMs, int easing)
{
    contentHeight = 0;
    computeContentHeight (true);
    int y = topMargin;

    for (auto* row : rows)
    {
        if (! takesPartInRelayout (row))
            continue;

        y += getSpaceBefore (row);
        juce::Rectangle<int> target;

        if (! keepsHorizontal (row) || SxBounds::get (*row).isEmpty())
        {
            SxBounds::dropPositioner (*row);

            if (row->getHeight() == 0)
                row->setSize (row->getWidth(), defaultRowHeight);

            target = { 0, y, getWidth(), row->getHeight() };
        }
        else
        {
            target = { row->getX(), y, row->getWidth(), row->getHeight() };
        }

        // Passing the row's present alpha lets a row that waits for its fade-in glide while still
        // transparent.
        if (durationMs > immediateMs)
            animator.animateComponent (row, target, row->getAlpha(), durationMs, false, rowSpeed, rowSpeed, easing);
        else
            row->setBounds (target);

        y += row->getHeight() + getSpaceAfter (row) + rowSpacing;
    }

    contentHeight = y;
}

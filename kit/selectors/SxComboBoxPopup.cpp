/*
 * Shows rows in a viewport inside a bordered panel and turns mouse and keyboard input into one
 * chosen id. The constructor measures the items and fixes the panel's size, show() places it and
 * makes it modal, and a choice or dismissal passes through end(). Rows are located through tops, a
 * running sum of heights that painting, hit testing and scrolling share. The inner List paints and
 * receives the mouse but holds no state: it calls back into the panel, which keeps the highlight.
 */
#include "kit/selectors/SxComboBoxPopup.h"

class SxComboBoxPopup::List final : public juce::Component
{
public:
    explicit List (SxComboBoxPopup& p) : popup (p) {}

    void paint (juce::Graphics& g) override
    {
        const auto clip = g.getClipBounds();
        for (int i = 0; i < popup.getItemCount(); ++i)
        {
            const auto area = popup.getItemBounds (i);
            if (! area.intersects (clip))
                continue;
            const auto& item = popup.items[(size_t) i];
            popup.look.drawPopupMenuItem (g, area, false, item.enabled, i == popup.highlighted && item.enabled,
                                          item.id == popup.selectedId, false, item.text, {}, nullptr, nullptr);
        }
    }

    void mouseMove (const juce::MouseEvent& e) override { popup.highlight (popup.getItemIndexAt (e.getPosition())); }
    void mouseDrag (const juce::MouseEvent& e) override { popup.highlight (popup.getItemIndexAt (e.getPosition())); }
    void mouseExit (const juce::MouseEvent&) override { popup.highlight (-1); }
    void mouseUp (const juce::MouseEvent& e) override
    {
        // Where the button is released decides: pressing on one row and letting go on another
        // picks the second, and letting go outside the list picks nothing.
        if (getLocalBounds().contains (e.getPosition()))
            popup.clickItem (popup.getItemIndexAt (e.getPosition()));
    }

private:
    SxComboBoxPopup& popup;
};

SxComboBoxPopup::SxComboBoxPopup (juce::Component& b, juce::LookAndFeel& lf, std::vector<Item> itemsToShow, int selected,
                                  int standardItemHeight, int maxHeight, std::function<void (int)> whenEnded)
    : box (&b), look (lf), items (std::move (itemsToShow)), selectedId (selected), maxItemAreaHeight (maxHeight),
      onEnd (std::move (whenEnded))
{
    setLookAndFeel (&look);
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);
    list = std::make_unique<List> (*this);

    // Each item's height as the menu would give it.
    int top = 0, widest = 0;
    // Heights of 20, 20 and 24 give tops 0, 20, 40 and, from the push after the loop, 64, so row i
    // spans tops[i] to tops[i + 1]. The minimum of 1 keeps rows from collapsing onto each other.
    for (const auto& item : items)
    {
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize (item.text, false, standardItemHeight, w, h);
        tops.push_back (top);
        top += juce::jmax (1, h);
        widest = juce::jmax (widest, w);
    }
    tops.push_back (top);

    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (list.get(), false);
    addAndMakeVisible (viewport);

    const int border = look.getPopupMenuBorderSize();
    // With 64 px of rows, a maximum of 50 gives an area of 50 and room for a scroll bar; a maximum
    // of 100 gives an area of 64 and no bar.
    const int areaHeight = juce::jmin (top, juce::jmax (1, maxItemAreaHeight));
    const int scrollBar = top > areaHeight ? viewport.getScrollBarThickness() : 0;
    const int width = juce::jmax (b.getWidth(), widest + scrollBar + 2 * border);
    // Calls resized(), so tops, the list and the viewport have to be ready by now.
    setSize (width, areaHeight + 2 * border);
}

SxComboBoxPopup::~SxComboBoxPopup()
{
    // Covers a list deleted while still open; onEnd is not called then.
    if (isCurrentlyModal (false))
        exitModalState (0);
    viewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> SxComboBoxPopup::getItemBounds (int index) const
{
    if (! juce::isPositiveAndBelow (index, getItemCount()))
        return {};
    return { 0, tops[(size_t) index], list->getWidth(), tops[(size_t) index + 1] - tops[(size_t) index] };
}

int SxComboBoxPopup::getItemIndexAt (juce::Point<int> p) const
{
    if (p.x < 0 || p.x >= list->getWidth())
        return -1;
    // A row includes its top edge but not its bottom: with tops 0, 20, 40, y = 20 is row 1 and y =
    // 40 is no row.
    for (int i = 0; i < getItemCount(); ++i)
        if (p.y >= tops[(size_t) i] && p.y < tops[(size_t) i + 1])
            return i;
    return -1;
}

void SxComboBoxPopup::resized()
{
    viewport.setBounds (getLocalBounds().reduced (look.getPopupMenuBorderSize()));
    // The list gives up the bar's width when it scrolls, so no row is drawn under the bar.
    const bool scrolls = tops.back() > viewport.getHeight();
    list->setSize (viewport.getWidth() - (scrolls ? viewport.getScrollBarThickness() : 0), tops.back());
}

void SxComboBoxPopup::paint (juce::Graphics& g)
{
    look.drawPopupMenuBackground (g, getWidth(), getHeight());
}

void SxComboBoxPopup::show()
{
    auto* b = box.getComponent();
    auto* top = b != nullptr ? b->getTopLevelComponent() : nullptr;
    if (top == nullptr || top == b)
    {
        // A box in no window has nowhere to show its list.
        end (0);
        return;
    }

    const auto target = top->getLocalArea (b->getParentComponent(), b->getBounds());
    const auto room = top->getLocalBounds();
    int y = target.getBottom();
    // Goes above only if it fits there: in a window 400 px high, a box from 350 to 374 with a 100
    // px list puts the list at 250. With too little room either way it stays below.
    if (y + getHeight() > room.getBottom() && target.getY() - getHeight() >= room.getY())
        y = target.getY() - getHeight();
    // The inner jmax keeps the limits in order when the list is wider than the window; it then
    // starts at the left edge.
    const int x = juce::jlimit (room.getX(), juce::jmax (room.getX(), room.getRight() - getWidth()), target.getX());
    setTopLeftPosition (x, y);
    top->addAndMakeVisible (this);

    for (int i = 0; i < getItemCount(); ++i)
        if (items[(size_t) i].id == selectedId)
        {
            highlight (i);
            const auto row = getItemBounds (i);
            // The selected row in the middle of the visible area, where there is room.
            viewport.setViewPosition (0, juce::jmax (0, row.getCentreY() - viewport.getHeight() / 2));
        }

    enterModalState (false);
    if (isShowing())
        grabKeyboardFocus();
}

void SxComboBoxPopup::highlight (int index)
{
    if (index == highlighted)
        return;
    highlighted = index;
    list->repaint();
}

void SxComboBoxPopup::clickItem (int index)
{
    if (juce::isPositiveAndBelow (index, getItemCount()) && items[(size_t) index].enabled)
        end (items[(size_t) index].id);
}

bool SxComboBoxPopup::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        end (0);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        clickItem (highlighted);
        return true;
    }
    const int step = key == juce::KeyPress::downKey ? 1 : key == juce::KeyPress::upKey ? -1 : 0;
    if (step == 0 || getItemCount() == 0)
        return false;
    // With nothing highlighted (none selected, or the pointer has left the
    // list) Down starts from the first item and Up from the last.
    int next = juce::isPositiveAndBelow (highlighted, getItemCount()) ? highlighted : (step > 0 ? -1 : getItemCount());
    // The item count is added so that Up from the first row wraps: with 5 rows, (0 - 1 + 5) % 5 =
    // 4. Disabled rows are stepped over, and the limit on tries ends the search when none is
    // enabled.
    for (int tries = 0; tries < getItemCount(); ++tries)
    {
        next = (next + step + getItemCount()) % getItemCount();
        if (items[(size_t) next].enabled)
            break;
    }
    highlight (next);
    const auto row = getItemBounds (next);
    const int viewTop = viewport.getViewPositionY();
    // Scrolls just far enough: a row from 60 to 80 in a 60 px view at 0 moves the view to 20.
    if (row.getY() < viewTop)
        viewport.setViewPosition (0, row.getY());
    else if (row.getBottom() > viewTop + viewport.getHeight())
        viewport.setViewPosition (0, row.getBottom() - viewport.getHeight());
    return true;
}

void SxComboBoxPopup::end (int chosenId)
{
    // Later calls, such as a click outside after a choice, are ignored, so the first id wins.
    if (ended)
        return;
    ended = true;
    if (isCurrentlyModal (false))
        exitModalState (chosenId);
    setVisible (false);
    // Reported from the message loop: the owner may delete this list then,
    // never inside one of its own mouse or key handlers.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SxComboBoxPopup> (this), chosenId]
    {
        if (auto* popup = safe.getComponent())
            // Taken out first: the owner may delete the list, and the callback with it.
            if (auto callback = std::move (popup->onEnd))
                callback (chosenId);
    });
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The pop-up list of a combo box whose items must fit a height: one column,
    at least as wide as the box, whose item area is at most maxItemAreaHeight
    pixels high and scrolls when its items need more. JUCE 7's menu has no such
    limit (only the screen's), so boxes that ask for one show this instead.

    Items and background are drawn with the look-and-feel's pop-up menu
    drawing, so the list looks like the box's menu. It is shown as a modal
    child of the box's top-level component, below the box (above it when there
    is no room below), with the selected item scrolled into view. A click on an
    enabled item, Return on the highlighted one, a click anywhere else or Escape
    ends it; onEnd hears the chosen id (0: none) afterwards, from the message
    loop, so the owner may delete the list there. */
class SxComboBoxPopup : public juce::Component
{
public:
    struct Item
    {
        int id = 0;
        juce::String text;
        bool enabled = true;
    };

    SxComboBoxPopup (juce::Component& box, juce::LookAndFeel& look, std::vector<Item> items, int selectedId,
                     int standardItemHeight, int maxItemAreaHeight, std::function<void (int chosenId)> onEnd);
    ~SxComboBoxPopup() override;

    /** Places the list beside the box in its top-level component and makes it modal. */
    void show();

    /** Ends the list (once): hides it and reports chosenId (0: none). */
    void end (int chosenId);

    juce::Viewport& getViewport() noexcept { return viewport; }
    int getItemAreaHeight() const noexcept { return viewport.getHeight(); }
    int getItemCount() const noexcept { return (int) items.size(); }
    /** An item's row in the scrolling list's coordinates. */
    juce::Rectangle<int> getItemBounds (int index) const;
    /** The item under a point of the scrolling list, or -1. */
    int getItemIndexAt (juce::Point<int> listPoint) const;
    /** Clicks the item as a release of the mouse on it does. */
    void clickItem (int index);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void inputAttemptWhenModal() override { end (0); }

private:
    class List;

    void highlight (int index);

    juce::Component::SafePointer<juce::Component> box;
    juce::LookAndFeel& look;
    std::vector<Item> items;
    std::vector<int> tops; // each item's top in the list, and the list's height last
    const int selectedId, maxItemAreaHeight;
    std::function<void (int)> onEnd;
    juce::Viewport viewport;
    std::unique_ptr<List> list;
    int highlighted = -1;
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxComboBoxPopup)
};

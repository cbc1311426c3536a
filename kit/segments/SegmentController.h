#pragma once

#include "kit/SxCallbacks.h"
#include "kit/segments/SxSegmentButton.h"

/** A row of joined segment buttons of which exactly one is selected once built.
    Owners add the names (and tooltips), then call rebuild(); the controller's
    own resized() lays nothing out. Each user pick of another segment is
    reported once to callback; picking the selected one reports nothing.

    The controller owns its holder and buttons: clear() deletes them, and
    rebuild() replaces the previous holder instead of adding a second one.
*/
class SegmentController : public juce::Component,
                          public juce::Button::Listener,
                          public SxSegmentOwner
{
public:
    explicit SegmentController (bool fullWidth);
    ~SegmentController() override;

    /** Appends count segments named name; an empty name gives each its 1-based position. */
    void addSegments (const juce::String& name, int count);
    /** Appends a tooltip; tooltip i goes to segment i. */
    void addTooltip (const juce::String& text);
    /** Renames segment index and builds anew (nothing for an index out of range). */
    void setSegmentName (int index, const juce::String& name);
    /** Forgets every name and tooltip and deletes the buttons with their holder. */
    void clear();
    /** Builds the buttons for the current names over the present width and selects segment 0. */
    void rebuild();

    /** Selects a segment without reporting; an index past the last (or negative) selects the last. */
    void setSelectedIndex (int index);
    /** The selected segment, -1 when none. */
    int getSelectedIndex() const;

    /** Stores whether clicks count; the component itself stays enabled (its
        buttons are drawn dimmed while they don't). Hides the framework's call. */
    void setEnabled (bool shouldBeEnabled);
    bool areSegmentsEnabled() const override { return enabled; }

    void buttonClicked (juce::Button* button) override;

    const juce::StringArray& getNames() const noexcept { return names; }
    const juce::Array<SxSegmentButton*>& getButtons() const noexcept { return buttons; }
    juce::Component* getHolder() const noexcept { return holder.get(); }

    SegmentControllerCallback* callback = nullptr;
    juce::String defaultTooltip;
    int fontHeight = 12;

    /** Left out of each segment's caption width. */
    static constexpr int captionInset = 5;
    static constexpr int captionHeight = 23;
    /** Kept free of segments (not fullWidth), shared out by none. */
    static constexpr int sideMargin = 10;

private:
    void deleteButtons();

    std::unique_ptr<juce::Component> holder;
    const bool fullWidth;
    juce::Array<SxSegmentButton*> buttons;
    juce::StringArray names, tooltips;
    SxSegmentButton* selected = nullptr;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentController)
};

/** The caption label of a segment: centred text in the kit's light caption colour. */
juce::Label* addSegmentCaption (juce::Component& button, const juce::String& text, int fontHeight, int width);

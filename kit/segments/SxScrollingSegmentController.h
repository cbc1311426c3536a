#pragma once

#include "kit/SxCallbacks.h"
#include "kit/layout/SxScroller.h"
#include "kit/segments/SxSegmentButton.h"

/** Segments of a fixed width on a horizontally scrolling strip over a bar
    background, with arrow buttons shown while the strip is wider than the
    room. Clicks count once the owner enables it. A rebuild forgets the
    previous build's buttons before deleting them. */
class SxScrollingSegmentController : public juce::Component,
                                     public juce::Button::Listener,
                                     public SxScrollerCallback,
                                     public SxSegmentOwner
{
public:
    explicit SxScrollingSegmentController (bool centred);
    ~SxScrollingSegmentController() override;

    void addSegment (const juce::String& name) { names.add (name); }
    void clearSegments();
    void rebuild();
    /** An index outside the segments keeps the current selection. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const { return buttons.indexOf (selected); }
    void updateArrows (juce::Rectangle<int> visibleArea);

    /** Stores whether clicks count; hides the framework's call. */
    void setEnabled (bool shouldBeEnabled) { enabled = shouldBeEnabled; repaint(); }
    bool areSegmentsEnabled() const override { return enabled; }

    void resized() override;
    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;
    void scrollerMoved (SxScroller*, const juce::Rectangle<int>&) override {}

    const bool centred;
    int segmentWidth = 50;
    SegmentControllerCallback* callback = nullptr;

    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getStrip() const noexcept { return strip; }
    juce::Button* getLeftArrow() const noexcept { return leftArrow; }
    juce::Button* getRightArrow() const noexcept { return rightArrow; }
    const juce::Array<SxSegmentButton*>& getButtons() const noexcept { return buttons; }

    static constexpr int arrowWidth = 30;

private:
    juce::Array<SxSegmentButton*> buttons;
    juce::StringArray names;
    SxSegmentButton* selected = nullptr;
    juce::Component* strip = nullptr;               // owned by the scroller
    std::unique_ptr<juce::Component> holder;
    SxScroller* scroller = nullptr;                 // owned by the holder's deletion below
    juce::Button* leftArrow = nullptr;
    juce::Button* rightArrow = nullptr;
    bool enabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxScrollingSegmentController)
};

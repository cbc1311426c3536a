#pragma once

#include "kit/SxComponent.h"
#include "kit/activity/ActivityIndicator.h"
#include "kit/segments/SegmentController.h"

class SxComboBox;
class SxImageComponent;
class SxLabel;

/** A caption above (or beside) a segment control, bound to an int of its owner:
    a user pick writes the bound value and reports the control to callback. */
class SxLabelSegmentController : public SxComponent,
                                 public SegmentControllerCallback
{
public:
    SxLabelSegmentController (const juce::String& name, const juce::String& caption, int* boundValue,
                              bool captionBeside, bool compact);

    SxControlChangedCallback* callback = nullptr;
    SegmentController* segments = nullptr;
    SxLabel* label = nullptr;
    int selectedIndex = 0;

    void setSegmentTooltip (const juce::String& text) { segments->defaultTooltip = text; }
    void addSegmentTooltip (const juce::String& text) { segments->addTooltip (text); }
    void setSegmentFontHeight (int height) { segments->fontHeight = height; }
    void setBoundValue (int* value) { boundValue = value; }
    void addSegments (const juce::String& text, int count) { segments->addSegments (text, count); }
    /** Replaces the segments by the comma-separated names; a single name gets a blank partner. */
    void setSegmentsText (const juce::String& text);
    juce::String getSegmentsText() const { return segments->getNames().joinIntoString (","); }
    void clearSegments() { segments->clear(); }
    void setSelectedIndex (int index) { segments->setSelectedIndex (index); }
    void layoutSegments() { segments->rebuild(); }

    void update() override;
    void segmentChanged (int index, juce::Component* controller) override;

private:
    int* boundValue;
    const bool captionBeside;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSegmentController)
};

/** The busy panel: background picture, title line and spinning indicator (236 x 169). */
class SxActivityContainer : public SxComponent
{
public:
    SxActivityContainer();

    void setTitle (const juce::String& text);
    void startSpinner() { indicator->startSpinning(); }
    void stopSpinner() { indicator->stopSpinning(); }
    void hideSpinner() { indicator->setVisible (false); }
    void showSpinner() { indicator->setVisible (true); }
    void setStill (bool still) { indicator->setStill (still); }

    juce::Label* titleLabel = nullptr;
    ActivityIndicator* indicator = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxActivityContainer)
};

/** A caption followed by a combo box filling the rest of the row. */
class SxLabelComboBox : public SxComponent,
                        public juce::ComboBox::Listener
{
public:
    SxLabelComboBox (const juce::String& name, const juce::String& caption, juce::ComboBox::Listener* owner);

    virtual void addItem (const juce::String& text, int itemId);
    virtual void selectItem (int itemId);
    virtual int getSelectedId();

    void comboBoxChanged (juce::ComboBox* box) override;

    SxComboBox* comboBox = nullptr;
    juce::ComboBox::Listener* owner;
    SxLabel* label = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelComboBox)
};

/** A centred row of page dots of which one is marked. */
class SxCircleTabsComponent : public SxComponent
{
public:
    explicit SxCircleTabsComponent (int tabCount);

    /** Marks the dot at index; an index outside the dots does nothing. */
    virtual void selectTab (int index);
    /** Builds the dots (nothing while the width is 0). */
    virtual void build();
    virtual void setTabCount (int count);

    int tabCount;
    SxComponent* holder = nullptr;
    juce::Array<SxImageComponent*> tabs;

    static constexpr int dotSpacing = 5, holderExtraHeight = 3;

private:
    juce::Image normalDot, activeDot;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCircleTabsComponent)
};

#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/SxComponent.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/looks/SxLabel.h"

class SxImageComponent;
class SxMainTabController;

/** A tab button: its three looks (double-resolution images) and the caption
    floated above it when it is clicked. */
class SxTabSegmentButton : public SxKitImageButton
{
public:
    SxTabSegmentButton() = default;

    juce::Image normalImage, downImage, selectedImage;
    juce::String caption;
};

/** The row of tab buttons above the adjustment panel. It owns every button
    given to addButton. The selected tab is highlighted and cannot be clicked
    again; a click selects the tab, records it in the layer and floats its caption. */
class SxTabSegmentController : public SxComponent,
                               public juce::Button::Listener
{
public:
    SxTabSegmentController();
    ~SxTabSegmentController() override;

    virtual void addButton (SxTabSegmentButton* button);
    virtual void setSelectedIndex (int index, bool notify, bool store);
    virtual void clearButtons();
    virtual void layoutButtons();

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    /** The highlight band behind the selected button (empty when none is painted). */
    juce::Rectangle<int> getHighlightArea() const;

    int getNumButtons() const noexcept { return buttons.size(); }
    SxTabSegmentButton* getButton (int index) const noexcept { return buttons[index]; }

    bool centred = true;
    int spacing = 14;
    juce::Colour highlightColour { 52, 52, 52 };
    juce::Colour backgroundColour { juce::Colours::white.withAlpha (0.0f) };
    juce::Component::SafePointer<SxMainTabController> tabController;
    std::unique_ptr<SxComponent> buttonRow;
    juce::Component::SafePointer<SxTabSegmentButton> selectedButton;

private:
    juce::OwnedArray<SxTabSegmentButton> buttons;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTabSegmentController)
};

/** The floating caption of a clicked tab: fades in, stays, fades out and then
    deletes itself (about 1.65 s). Its backdrop lives in the main component and
    is owned by the caption, so it goes with it. */
class SxTabTextAnimationComponent : public SxComponent,
                                    private KitMultiTimer
{
public:
    SxTabTextAnimationComponent();
    ~SxTabTextAnimationComponent() override;

    virtual void setText (const juce::String& text);
    virtual void show (int fadeMs);
    virtual void hide (int fadeMs);
    virtual void placeAbove (juce::Component* target, int yOffset);

    juce::Component::SafePointer<SxImageComponent> background;
    std::unique_ptr<SxLabel> label;
    int holdMs = 1000;
    EaseComponentAnimator animator;

    /** Timer identifiers: hold over, deletion due. */
    static constexpr int holdTimer = 101, deleteTimer = 103;

private:
    void timerCallback (int timerId) override;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTabTextAnimationComponent)
};

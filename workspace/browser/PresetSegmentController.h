#pragma once

#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxColorComponent.h"

class PresetSegmentController;

/** Told of a click on a tab that was not selected. */
class PresetSegmentControllerCallback
{
public:
    virtual ~PresetSegmentControllerCallback() = default;
    virtual void segmentClicked (int index, PresetSegmentController* controller, juce::Button* button) {}
};

/** A row of image tabs with captions, exactly one selected once laid out. The
    selected tab shows its pressed image in every state, its caption in the
    selection colour, and reports no clicks. The owner gives the row its bounds
    before adding tabs (each tab takes the row's height then), adds every tab,
    then calls layoutButtons; the row is not refilled. Tab images are drawn at
    twice the tab size.
*/
class PresetSegmentController : public juce::Component,
                                public juce::Button::Listener
{
public:
    explicit PresetSegmentController (bool centred);
    ~PresetSegmentController() override;

    void addButton (const juce::Image& normalImage, const juce::Image& overImage, const juce::Image& downImage,
                    const juce::String& caption);
    void layoutButtons();
    /** Moves the selection; an index outside the tabs changes nothing. */
    void setSelected (int index);

    /** Framework enablement, and whether clicks count (hides the framework's call). */
    void setEnabled (bool shouldBeEnabled);
    bool isRowEnabled() const noexcept { return enabled; }

    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;

    int getSelectedIndex() const noexcept { return buttons.indexOf (selectedButton); }
    const juce::Array<SxImageButton*>& getButtons() const noexcept { return buttons; }
    const juce::StringArray& getCaptions() const noexcept { return labels; }
    juce::Component* getContainer() const noexcept { return container; }
    /** The caption label of a tab, null when there is none. */
    static juce::Label* findCaption (juce::Component& tab);

    const bool centred;
    int buttonWidth = 0;
    int buttonHeight = 0;
    juce::Colour selectedLabelColour { juce::Colours::white };
    juce::Colour normalLabelColour { juce::Colour (72, 72, 72) };
    PresetSegmentControllerCallback* callback = nullptr;

    static constexpr const char* captionId = "SxTiledButtonsLabel";

private:
    void showImages (SxImageButton& tab, const juce::Image& normal, const juce::Image& over, const juce::Image& down);

    juce::Array<SxImageButton*> buttons;   // owned by the container once laid out
    juce::OwnedArray<SxImageButton> unplacedTabs;   // added but not yet laid out
    juce::StringArray labels;
    SxImageButton* selectedButton = nullptr;
    juce::Image savedNormalImage, savedOverImage, savedDownImage;
    ColorComponent* container = nullptr;   // owned: child of the row
    juce::OwnedArray<juce::Label> captions; // children of the tabs, which don't delete them
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSegmentController)
};

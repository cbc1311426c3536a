#pragma once

#include "kit/SxComponent.h"
#include "kit/layout/SxLayoutController.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/layout/SxScroller.h"
#include "kit/lists/SlidingPanelController.h"

class SxCheckbox;
class SxGenericSlideLayoutComponent;
class SxThreeImageButton;

/** The sliding panel of a slide layout; a command message closes the layout.
    It deletes what it holds, so nothing built into it outlives it. */
class SxGenericSlideLayoutComponentModalContainer : public SlidingPanelContainer
{
public:
    explicit SxGenericSlideLayoutComponentModalContainer (SxGenericSlideLayoutComponent* slideLayout);

    SxGenericSlideLayoutComponent* const slideLayout;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxGenericSlideLayoutComponentModalContainer)
};

/** A captioned button that opens a panel of controls sliding in from the main
    window's right edge, like the image list's panel: rows stacked by
    layoutController in a scroller, a "Close" button and the shared
    "Check to Auto-Close" box. The owner adds the rows to layoutController and
    listens on their buttons with this component; a click on such a button
    slides the panel away unless auto-close is off. Clicks on the opening or
    closing button are ignored while the panel slides.
*/
class SxGenericSlideLayoutComponent : public SxComponent,
                                      public juce::Button::Listener,
                                      public SxControlChangedCallback,
                                      private SlidingPanelOwner
{
public:
    SxGenericSlideLayoutComponent (const juce::String& name, const juce::String& caption);
    ~SxGenericSlideLayoutComponent() override;

    /** The rows of the panel; it lives as long as this component. */
    const std::unique_ptr<SxLayoutController> layoutController;
    /** The content fills the scroller instead of taking the rows' height. */
    bool fillsPanel = false;
    juce::String title { "null" };
    const juce::String caption;

    /** Builds the closed button and the detached panel around the rows (once). */
    void build();
    bool isOpen() const noexcept { return panelControl.isOpen(); }
    /** Acts as a click on the closed button. */
    void toggle();
    void close();

    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component* control) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    SxThreeImageButton* getClosedButton() const noexcept { return closedButton; }
    juce::Component* getPanel() const noexcept { return panel.get(); }
    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getInsideComponent() const noexcept { return insideComponent; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }
    SxCheckbox* getAutoCloseCheckbox() const noexcept { return autoCloseCheckbox; }
    juce::Point<int> getSavedViewPosition() const noexcept { return savedViewPosition; }
    bool isSliding() const { return panelControl.isSliding (panel.get()); }

    static constexpr int slideMs = SlidingPanelController::slideMs, updateDelayMs = SlidingPanelController::reportDelayMs;
    static constexpr int panelWidth = 256, panelTop = 34, panelExtra = 50;

private:
    friend class SxGenericSlideLayoutComponentModalContainer;

    // A row's report has nobody to go to: the owner listens on its rows itself.
    void slideInEnded() override;
    void slideOutEnded() override;
    void panelDismissed() override { close(); }
    void open_();
    void detachPanel();

    SxScroller* scroller = nullptr;               // owned by the panel
    juce::Component* insideComponent = nullptr;   // owned by the scroller
    std::unique_ptr<SxGenericSlideLayoutComponentModalContainer> panel;
    SxThreeImageButton* closedButton = nullptr;   // owned as a child
    bool closedButtonOpens = true;                // its click opens the panel (else closes it); its name says the same
    std::unique_ptr<juce::Label> closedCaption;   // carried by closedButton
    SxKitImageButton* cancelButton = nullptr;     // owned by the panel
    SxCheckbox* autoCloseCheckbox = nullptr;      // owned by the panel
    juce::Point<int> savedViewPosition;
    SlidingPanelController panelControl { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxGenericSlideLayoutComponent)
};

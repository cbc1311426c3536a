#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/SxComponent.h"

class SxSlideInComponent;
class SxPanelComponent;
class SxThreeImageButton;

/** Told when a slide-in panel starts to close, before it slides out. */
class SxSlideInComponentOwner
{
public:
    /** The panel's close button was clicked. */
    virtual void slideInClosed (SxSlideInComponent*) {}
    /** A click outside the modal panel dismissed it. */
    virtual void slideInDismissed (SxSlideInComponent*) {}

protected:
    ~SxSlideInComponentOwner() = default;
};

/** A framed panel that slides in from the right over the main window's panel
    area ("effectControlComponent") and is modal while shown. Its close button
    or a click outside it slides it out again; a second later it deletes itself.

    The panel owns the content given to show() (a child of its
    "PanelInsideComponent", deleted with it). The owner is not owned and is told
    at most once; it must outlive the panel or clear owner first.
*/
class SxSlideInComponent : public SxComponent,
                           public juce::Button::Listener,
                           private KitMultiTimer
{
public:
    SxSlideInComponent (const juce::String& name, SxSlideInComponentOwner* owner);
    ~SxSlideInComponent() override;

    /** Adds the panel to the panel area just right of it, builds the frame
        titled title around content with a close button captioned closeCaption,
        makes it modal and starts the slide in. Nothing happens without a
        panel area, or when the panel was shown before. */
    virtual void show (const juce::String& title, juce::Component* content, const juce::String& closeCaption);

    /** The close button: tells the owner (slideInClosed) and slides out. */
    virtual void close();

    /** A click outside the modal panel: tells the owner (slideInDismissed) and slides out. */
    void inputReleasedWhenModal() override;

    void buttonClicked (juce::Button* button) override;

    bool isClosing() const noexcept { return closing; }

    SxSlideInComponentOwner* owner;
    EaseComponentAnimator animator;
    std::unique_ptr<SxPanelComponent> backdrop;
    std::unique_ptr<SxComponent> insideComponent;
    std::unique_ptr<SxThreeImageButton> closeButton;

    /** Timer identifiers and their delays. */
    static constexpr int slideInTimer = 50, pinTimer = 51, deleteTimer = 200;
    static constexpr int slideInDelayMs = 100, pinDelayMs = 350, deleteDelayMs = 1000;

private:
    void timerCallback (int timerId) override;
    /** Tells the owner once (the owner may delete the panel), then slides out. */
    void startClosing (void (SxSlideInComponentOwner::*notification) (SxSlideInComponent*));
    void slideOut();

    bool shown = false, closing = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSlideInComponent)
};

/** The same panel, which lets mouse events reach the document view (and only
    it, with what it holds) while it is modal. */
class SxSlideInComponentDocumentActive : public SxSlideInComponent
{
public:
    using SxSlideInComponent::SxSlideInComponent;

    bool canModalEventBeSentToComponent (const juce::Component* target) override;
};

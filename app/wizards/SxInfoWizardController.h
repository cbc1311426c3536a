#pragma once

#include "kit/SxComponent.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/buttons/SxThreeImageButton.h"

#include <functional>
#include <memory>
#include <vector>

/** A short sequence of picture pages in a modal panel over the main window:
    arrows and a click on the page step through them, a row of dots shows the
    current page, and an optional "More Info..." button opens a web page.

    An unforced wizard opens only while its settings value
    "SxInfoWizardControllerShouldOpen_<identifier>" has not been cleared, and
    opening clears it, so it is shown once.

    Ownership: showIfDue creates the wizard, runs its modal loop and deletes it
    afterwards; the wizard never deletes itself. A file dropped on it closes it
    first and is handed to the main component's drop handling only once the
    wizard is gone. Message thread only. */
class SxInfoWizardController : public SxComponent,
                               private juce::Timer,
                               public juce::Button::Listener,
                               public juce::FileDragAndDropTarget,
                               public juce::TextEditor::Listener
{
public:
    /** What the wizard asks of the application beyond the kit's shell. */
    struct Host
    {
        /** The product's information page (the link "infoPage"); null when the
            product has none, and "More Info..." is then not offered. */
        std::function<void()> openInfoLink;
        /** Any other link. */
        std::function<void (const juce::String& url)> openAdvertisementLink;
        /** The main component's own drop handling; null: drops are not taken. */
        juce::FileDragAndDropTarget* dropTarget = nullptr;
        /** The newsletter sign-up of the address (sent off the message thread,
            its answer shown by the application); null: nothing is sent. */
        std::function<void (const juce::String& address)> submitNewsletterEmail;
    };

    /** Shows the pages modally when due (or forced) and returns once the wizard
        has closed and been deleted. False when it was not due, or no shell,
        no pages or no main component on screen exist (the mark stays then). */
    static bool showIfDue (std::vector<juce::Image> pages, const juce::String& identifier, bool force,
                           const juce::String& link, float width, float height, const Host& host);

    static juce::String settingsKey (const juce::String& identifier) { return "SxInfoWizardControllerShouldOpen_" + identifier; }

    /** Runs instead of the modal loop while set (tests drive the open wizard
        from it; closing it there ends the wizard as the loop would). */
    static std::function<void (SxInfoWizardController&)>& modalRunnerForTests();

    /** Builds the panel (no settings, no modal state); showIfDue is the way in. */
    SxInfoWizardController (std::vector<juce::Image> pages, const juce::String& link, float width, float height, Host host);
    ~SxInfoWizardController() override;

    virtual void updateOutline();
    virtual void updatePageDots();
    /** Hands the e-mail field's address to the host's sign-up. No page of
        this build makes the field, so without one nothing is sent. */
    virtual void submitEmail();
    /** The sign-up page's address field (not owned; null: no sign-up page). */
    juce::TextEditor* emailField = nullptr;

    void mouseDown (const juce::MouseEvent& event) override;
    /** Escape closes the tips, as a click outside them does. */
    bool keyPressed (const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Any command closes the wizard. */
    void handleCommandMessage (int commandId) override;
    void buttonClicked (juce::Button* button) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    /** Hides the overlay and ends the modal state. */
    void close();
    bool isClosed() const noexcept { return closed; }

    int getCurrentPage() const noexcept { return currentPage; }
    int getNumPages() const noexcept { return (int) pages.size(); }
    SxImageButton* getRightArrow() const noexcept { return rightArrow.get(); }
    SxImageButton* getLeftArrow() const noexcept { return leftArrow.get(); }
    SxThreeImageButton* getUrlButton() const noexcept { return urlButton.get(); }
    SxComponent* getDotHolder() const noexcept { return dotHolder.get(); }
    const std::vector<std::unique_ptr<SxImageComponent>>& getPageDots() const noexcept { return pageDots; }

    /** Height of the strip at the bottom that holds the buttons and the dots. */
    static constexpr int barHeight = 35;
    static constexpr int dotSide = 9, dotSpacing = 10;

private:
    /** A quit asked for while the wizard is up closes it, so the program can end. */
    void timerCallback() override;
    void showPage (int index);

    std::vector<juce::Image> pages;
    int currentPage = 0;
    juce::String link;
    Host host;
    juce::Path outline;
    bool closed = false;

    struct DroppedFiles
    {
        juce::StringArray files;
        int x = 0, y = 0;
    };
    std::unique_ptr<DroppedFiles> dropped;

    std::unique_ptr<SxComponent> dotHolder;
    std::vector<std::unique_ptr<SxImageComponent>> pageDots;
    std::unique_ptr<SxImageButton> rightArrow, leftArrow;
    std::unique_ptr<SxThreeImageButton> urlButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxInfoWizardController)
};

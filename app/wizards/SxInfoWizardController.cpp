/*
 * Runs a modal picture tour over the main component and returns when the user is done with it.
 * showIfDue decides whether to open, builds and places the wizard, blocks in its modal loop and
 * then deletes it. Page changes go through showPage, which keeps currentPage, the arrows and the
 * dots in step. Clicks, keys, commands, drops and the quit timer leave through close(), which
 * hides the panel and lets the loop return but deletes nothing, so handlers can call it from
 * inside their own events.
 */
#include "app/wizards/SxInfoWizardController.h"

#include "core/resources/EmbeddedResources.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"

namespace
{
constexpr float cornerSize = 10.0f;
// A stroke is centred on its path, so 1.5 of its 3 pixels fall outside; an inset of 2 keeps them
// within the component, which would clip them.
constexpr float outlineInset = 2.0f;
constexpr float outlineWidth = 3.0f;
constexpr float arrowOverOpacity = 0.8f;
// The wizard closes within a few frames of the application being asked to quit.
constexpr int quitPollMs = 50;

juce::Image uiImage (const char* name)
{
    const void* data = nullptr;
    int size = 0;
    getUiResource (name, data, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

std::unique_ptr<SxImageButton> makeArrow (const juce::String& name, const char* image, const char* highlighted)
{
    auto button = std::make_unique<SxImageButton> (name);
    const auto normal = uiImage (image), over = uiImage (highlighted);
    button->setImages (false, true, true, normal, 1.0f, {}, over, arrowOverOpacity, {}, over, 1.0f, {});
    return button;
}

// "680.0" is written "680": the bounds text holds the size in its shortest form.
juce::String shortest (float value)
{
    // Zeros go before the point: "680.500000" becomes "680.5", and "680.000000" becomes "680." and
    // then "680". The six decimals guarantee a point, so the zero of 680 itself is never trimmed.
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace

std::function<void (SxInfoWizardController&)>& SxInfoWizardController::modalRunnerForTests()
{
    static std::function<void (SxInfoWizardController&)> runner;
    return runner;
}

bool SxInfoWizardController::showIfDue (std::vector<juce::Image> pages, const juce::String& identifier, bool force,
                                        const juce::String& link, float width, float height, const Host& host)
{
    auto* shell = KitShell::get();
    if (shell == nullptr || pages.empty())
        return false;

    // A main component that is not on screen (no window yet, a test without
    // one) can show nobody a modal panel: its loop would never end.
    if (! shell->getMainComponent().isShowing())
        return false;

    auto& settings = shell->getUserSettings();
    const auto key = settingsKey (identifier);
    // A value that was never stored reads as true, so a new identifier counts as due.
    if (! force && ! settings.getBoolValue (key, true))
        return false;

    auto& main = shell->getMainComponent();
    auto wizard = std::make_unique<SxInfoWizardController> (std::move (pages), link, width, height, host);
    main.addAndMakeVisible (wizard.get());
    // The bounds expression names these two siblings by component ID, so it is used only when both
    // exist. For pages of 680 x 460 it ends in "left + 680, top + 460 + 35", the 35 being the
    // button strip.
    if (main.findChildWithID ("effectControlComponent") != nullptr && main.findChildWithID ("presetControlComponent") != nullptr)
        wizard->setBounds ("((effectControlComponent.left) / 2) - 340, ((presetControlComponent.top) / 2) - 230, left + "
                           + shortest (width) + ", top + " + shortest (height) + " + " + juce::String (barHeight));
    else   // the main panels are not built (a bare window): centred instead
        wizard->setBounds (main.getLocalBounds().withSizeKeepingCentre ((int) width, (int) height + barHeight));

    // An empty value reads as false: the next unforced call shows nothing.
    settings.setValue (key, juce::String());

    shell->showOverlay (wizard.get(), false);
    wizard->setWantsKeyboardFocus (true);
    wizard->grabKeyboardFocus();
    wizard->startTimer (quitPollMs);
    // The modal loop dispatches messages, so the main component may be deleted before it returns;
    // the drop below is delivered only if it still exists.
    juce::Component::SafePointer<juce::Component> mainAlive (&main);
    if (auto& runner = modalRunnerForTests())
        runner (*wizard);
    else
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        wizard->runModalLoop();
       #endif
    }

    // The loop or a test runner can return with the wizard still open; the overlay must be hidden
    // and the timer stopped before the object is deleted.
    if (! wizard->isClosed())
        wizard->close();
    // Taken out before reset() destroys the member. The host used below is the caller's, not the
    // wizard's own copy, so it is still valid then.
    auto dropped = std::move (wizard->dropped);
    wizard.reset();

    if (dropped != nullptr && mainAlive != nullptr && host.dropTarget != nullptr)
        host.dropTarget->filesDropped (dropped->files, dropped->x, dropped->y);
    return true;
}

SxInfoWizardController::SxInfoWizardController (std::vector<juce::Image> pagesToShow, const juce::String& linkToOpen,
                                                float width, float height, Host hostToUse)
    : pages (std::move (pagesToShow)), link (linkToOpen), host (std::move (hostToUse))
{
    setSize ((int) width, (int) height + barHeight);
    const int n = (int) pages.size();

    // The last dot has no gap after it: three pages give (9 + 10) * 3 - 10 = 47, with dots at 0,
    // 19 and 38.
    const int dotRowWidth = (dotSide + dotSpacing) * n - dotSpacing;
    dotHolder = std::make_unique<SxComponent> ("wizardPageHolderComp");
    SxBounds::set (*dotHolder, juce::String::formatted ("(parent.width / 2) - (%d / 2), parent.height - %d, left + %d, top + %d",
                                                        dotRowWidth, barHeight, dotRowWidth, barHeight));
    for (int i = 0; i < n; ++i)
    {
        auto dot = std::make_unique<SxImageComponent> (juce::String::formatted ("PageButton%d", i));
        dot->setImage (uiImage (i == 0 ? "wizard_dot-current" : "wizard_dot"), juce::RectanglePlacement::stretchToFit);
        dot->setInterceptsMouseClicks (false, false);
        dotHolder->addAndMakeVisible (dot.get());
        SxBounds::set (*dot, juce::String::formatted ("%d, (parent.height / 2) - (9/2) - 2, left + 9, top + 9", (dotSide + dotSpacing) * i));
        pageDots.push_back (std::move (dot));
    }

    // Integer division makes this 17 + 18 = 35, measured up from the bottom edge: the 30-pixel
    // arrows start at the top of the strip and end 5 pixels above the edge.
    const int arrowTop = barHeight / 2 + 18;
    rightArrow = makeArrow ("rightButton", "wizard_arrow-right", "wizard_arrow-right-highlight");
    rightArrow->addListener (this);
    SxBounds::set (*rightArrow, juce::String::formatted ("parent.width - 51, parent.height - %d, left + 41, top + 30", arrowTop));

    leftArrow = makeArrow ("leftButton", "wizard_arrow-left", "wizard_arrow-left-highlight");
    leftArrow->addListener (this);
    SxBounds::set (*leftArrow, juce::String::formatted ("10, parent.height - %d, left + 41, top + 30", arrowTop));
    leftArrow->setEnabled (false);

    // A single page shows no navigation, but the arrows and dots exist all the same, so showPage
    // and buttonClicked can use them without null checks.
    if (n >= 2)
    {
        addAndMakeVisible (dotHolder.get());
        addAndMakeVisible (rightArrow.get());
        addAndMakeVisible (leftArrow.get());
    }

    urlButton = std::make_unique<SxThreeImageButton> ("urlButton", "More Info...", false);
    urlButton->addListener (this);
    // A button that would open nothing is not offered: the product's page needs
    // the host's opener, any other link an address.
    if (link == "infoPage" && host.openInfoLink == nullptr)
        link = {};
    if (link.isNotEmpty())
    {
        addAndMakeVisible (urlButton.get());
        // The right arrow starts 51 pixels from the right edge; this 100-pixel button ends 10
        // pixels before it.
        SxBounds::set (*urlButton, juce::String::formatted ("parent.width - 51 - 100 - 10, parent.height - %d, left + 100, top + 23",
                                                            barHeight / 2 + 14));
    }
    urlButton->setVisible (link.isNotEmpty());
    updateOutline();
}

SxInfoWizardController::~SxInfoWizardController()
{
    // Children first: their positioners refer to this component.
    for (auto* child : { (juce::Component*) urlButton.get(), (juce::Component*) leftArrow.get(),
                         (juce::Component*) rightArrow.get(), (juce::Component*) dotHolder.get() })
        removeChildComponent (child);
}

// paint uses this one path as background, clip and border, so it has to follow every size change.
// A 680 x 495 panel gives a rectangle at 2, 2 of 676 x 491.
void SxInfoWizardController::updateOutline()
{
    const auto area = getLocalBounds().toFloat().reduced (outlineInset);
    outline.clear();
    outline.addRoundedRectangle (area.getX(), area.getY(), juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()), cornerSize);
}

void SxInfoWizardController::updatePageDots()
{
    const auto current = uiImage ("wizard_dot-current"), other = uiImage ("wizard_dot");
    for (size_t i = 0; i < pageDots.size(); ++i)
        pageDots[i]->setImage ((int) i == currentPage ? current : other, juce::RectanglePlacement::stretchToFit);
}

void SxInfoWizardController::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillPath (outline);
    if (! pages.empty())
    {
        // The clip to the outline must end with this block; otherwise the outer half of the border
        // stroked below would be cut off.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);
        const auto& page = pages[(size_t) juce::jlimit (0, (int) pages.size() - 1, currentPage)];
        // The page is stretched to the area above the strip, whatever its proportions; the strip
        // keeps the black fill.
        g.drawImage (page, 0, 0, getWidth(), getHeight() - barHeight, 0, 0, page.getWidth(), page.getHeight());
    }
    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (outlineWidth));
}

void SxInfoWizardController::resized()
{
    updateOutline();
}

// An index out of range is clamped: with three pages, 5 shows page 2. The inner jmax keeps the
// upper limit at 0 when there are no pages.
void SxInfoWizardController::showPage (int index)
{
    const int n = (int) pages.size();
    currentPage = juce::jlimit (0, juce::jmax (0, n - 1), index);
    leftArrow->setEnabled (currentPage > 0);
    rightArrow->setEnabled (currentPage < n - 1);
    updatePageDots();
    repaint();
}

// mouseDown also calls this directly with the right arrow, so the ends are checked here and not
// left to the arrows' enabled state.
void SxInfoWizardController::buttonClicked (juce::Button* button)
{
    const int n = (int) pages.size();
    currentPage = juce::jlimit (0, juce::jmax (0, n - 1), currentPage);

    if (button == rightArrow.get())
    {
        if (currentPage >= n - 1)
            return;
        showPage (currentPage + 1);
    }
    else if (button == leftArrow.get())
    {
        if (currentPage <= 0)
            return;
        showPage (currentPage - 1);
    }
    else if (button == urlButton.get())
    {
        if (link == "infoPage")
        {
            if (host.openInfoLink)
                host.openInfoLink();
        }
        else if (host.openAdvertisementLink)
            host.openAdvertisementLink (link);
    }
}

void SxInfoWizardController::submitEmail()
{
    if (emailField != nullptr && host.submitNewsletterEmail != nullptr)
        host.submitNewsletterEmail (emailField->getText().trim());
}

void SxInfoWizardController::mouseDown (const juce::MouseEvent& event)
{
    // Clicks in the strip beside the buttons neither turn the page nor close the wizard: at a
    // height of 495, y from 461 on is ignored.
    if (event.y > getHeight() - barHeight)
        return;
    if (currentPage < (int) pages.size() - 1)
        buttonClicked (rightArrow.get());
    else
        close();
}

bool SxInfoWizardController::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

void SxInfoWizardController::inputAttemptWhenModal()
{
    close();
}

void SxInfoWizardController::handleCommandMessage (int)
{
    close();
}

void SxInfoWizardController::timerCallback()
{
    // The modal loop keeps dispatching timer messages, so this runs while showIfDue is blocked.
    if (auto* shell = KitShell::get(); shell != nullptr && shell->isQuitRequested())
        close();
}

void SxInfoWizardController::close()
{
    stopTimer();
    if (closed)
        return;
    // Set before the calls below, so that a close() they trigger returns early.
    closed = true;
    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);
    setVisible (false);
    // With false, a wizard lying under another modal component counts too. Under a test runner it
    // may not be modal at all, and there is no state to end.
    if (isCurrentlyModal (false))
        exitModalState (0);
}

bool SxInfoWizardController::isInterestedInFileDrag (const juce::StringArray& files)
{
    return host.dropTarget != nullptr && host.dropTarget->isInterestedInFileDrag (files);
}

void SxInfoWizardController::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The position in the main component's terms, as its own drop handler expects.
    const auto inParent = getParentComponent() != nullptr ? getParentComponent()->getLocalPoint (this, juce::Point<int> (x, y))
                                                          : juce::Point<int> (x, y);
    // Only stored here; showIfDue delivers it after the wizard is deleted. With the wizard at 100,
    // 80 in its parent, a drop at 30, 40 is kept as 130, 120.
    dropped = std::make_unique<DroppedFiles> (DroppedFiles { files, inParent.x, inParent.y });
    close();
}

void SxInfoWizardController::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The editor gives up the focus to the panel, which then drops it, before the address is sent.
    grabKeyboardFocus();
    giveAwayKeyboardFocus();
    submitEmail();
}

/*
 * Slides the right-hand panel between its place and just past the window's right edge, and passes
 * key changes to the pan tool, the selected layer or the active tool. A slide has two halves:
 * hidePanel or showPanel starts the animation, stores the open state and starts a timer of the
 * same length, then timerCallback gives the panel its lasting bounds. Whether a panel is hidden is
 * read from its position, so no flag has to be kept in step with the animation.
 */
#include "app/ui/SidePanels.h"

#include "core/SettingsStore.h"
#include "layers/stack/LayerManager.h"
#include "workspace/view/GenericAppDocument.h"
#include "app/ui/MainLayout.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/SxColorComponent.h"
#include "layers/stack/Layer.h"
#include "workspace/browser/PresetManager.h"
#include "workspace/tools/SxPanTool.h"

namespace
{
// In a parent 1000 wide the right arrow runs from 711 to 752, 8 pixels over a panel that starts at
// 744; the left arrow starts at 965 and runs 6 pixels past the edge.
const juce::String rightArrowBounds = "parent.width - 256 - 33, 33, left + 41, top + 30";
const juce::String leftArrowBounds = "parent.width - 35, 33, left + 41, top + 30";
constexpr double easeSpeed = 0.5;
constexpr int easeOut = 0, easeIn = 1;
} // namespace

SidePanels::SidePanels (Host h, MainLayout& mainLayout)
    : host (std::move (h)), layout (mainLayout)
{
}

SidePanels::~SidePanels() = default;

bool SidePanels::isPanelMoving() const
{
    return layout.outerPanel != nullptr && animator.isAnimating (layout.outerPanel);
}

// A missing panel counts as hidden, so callers still check the pointers they use. In a window 1000
// wide, a panel 256 wide is shown at 744 and hidden from 1000 on; partly out still counts as
// shown.
bool SidePanels::isPanelHidden() const
{
    return layout.outerPanel == nullptr || layout.outerPanel->getX() >= host.window.getWidth();
}

bool SidePanels::isBrowserHidden() const
{
    return layout.styleBrowser == nullptr || layout.styleBrowser->getY() >= host.window.getHeight();
}

// The target is worked out from where the panel is now, which is why a moving panel is left alone:
// started halfway, at 872, a slide by 256 would end at 1128 instead of 1000.
void SidePanels::hidePanel()
{
    juce::Component* panel = layout.outerPanel;
    if (panel == nullptr || isPanelMoving())
        return;
    SxBounds::dropPositioner (*panel);
    animator.animateComponentLinked (panel, panel->getBounds().translated (panel->getWidth(), 0), 1.0f, slideMs, false,
                                     easeSpeed, easeSpeed, easeOut, layout.styleBrowser);
    if (auto* arrow = layout.arrowRightButton)
    {
        animator.fadeOut (arrow, slideMs);
        SxBounds::set (*arrow, rightArrowBounds);
        // Disabled at once, since the arrow can still be seen while it fades.
        arrow->setEnabled (false);
    }
    // Stored as closed, not removed: a missing value means open, so a panel
    // hidden by the user would come back at the next start.
    auto& settings = host.getUserSettings();
    settings.setValue (openedSetting, false);
    settings.saveIfNeeded();
    startTimer (panelHiddenTimer, slideMs);
}

void SidePanels::showPanel()
{
    juce::Component* panel = layout.outerPanel;
    if (panel == nullptr || isPanelMoving())
        return;
    SxBounds::dropPositioner (*panel);
    // The step is relative, from 1000 back to 744, so both callers in this class first make sure
    // that the panel is hidden.
    animator.animateComponentLinked (panel, panel->getBounds().translated (-panel->getWidth(), 0), 1.0f, slideMs, false,
                                     easeSpeed, easeSpeed, easeIn, layout.styleBrowser);
    if (auto* arrow = layout.arrowRightButton)
    {
        animator.fadeIn (arrow, slideMs);
        SxBounds::set (*arrow, rightArrowBounds);
        arrow->setEnabled (true);
    }
    if (auto* arrow = layout.leftArrowButton)
    {
        arrow->setAlpha (0.0f);
        arrow->setEnabled (false);
        SxBounds::set (*arrow, leftArrowBounds);
    }
    auto& settings = host.getUserSettings();
    settings.setValue (openedSetting, true);
    settings.saveIfNeeded();
    startTimer (panelShownTimer, slideMs);
}

void SidePanels::timerCallback (int timerId)
{
    // A slide needs a single call, so the timer stops before the early return below.
    stopTimer (timerId);
    juce::Component* panel = layout.outerPanel;
    if (panel == nullptr)
        return;
    if (timerId == panelHiddenTimer)
    {
        // The slide's target was fixed when it began; these bounds follow from the parent's width,
        // so they also fit a window resized meanwhile.
        SxBounds::set (*panel, "parent.width, topBar.height, left + 256, presetControlComponent.top");
        if (auto* arrow = layout.leftArrowButton)
        {
            animator.fadeIn (arrow, arrowFadeInMs);
            arrow->setEnabled (true);
            SxBounds::set (*arrow, leftArrowBounds);
        }
    }
    else if (timerId == panelShownTimer)
    {
        SxBounds::set (*panel, "parent.width - 256, topBar.height, left + 256, presetControlComponent.top");
        // The fade lasts as long as this timer, so full opacity does not depend on which of them
        // ends first.
        if (auto* arrow = layout.arrowRightButton)
            arrow->setAlpha (1.0f);
    }
}

void SidePanels::restoreOpenPanels()
{
    auto& settings = host.getUserSettings();
    auto* browser = layout.styleBrowser;
    // isBrowserHidden is also true without a browser, hence the separate null check.
    if (settings.getBoolValue (PresetManager::openedSetting, true) && isBrowserHidden() && browser != nullptr
        && browser->getUpArrowButton() != nullptr)
        browser->buttonClicked (browser->getUpArrowButton());
    if (settings.getBoolValue (openedSetting, true) && isPanelHidden() && layout.leftArrowButton != nullptr)
        showPanel();
}

// With only one of the two showing, this hides that one, and the next call brings back both.
void SidePanels::togglePanels()
{
    auto* browser = layout.styleBrowser;
    if (isBrowserHidden() && isPanelHidden())
    {
        if (browser != nullptr && browser->getUpArrowButton() != nullptr)
            browser->buttonClicked (browser->getUpArrowButton());
        showPanel();
        return;
    }
    if (browser != nullptr && ! isBrowserHidden() && browser->getHideButton() != nullptr)
        browser->buttonClicked (browser->getHideButton());
    if (! isPanelHidden())
        hidePanel();
}

bool SidePanels::keyStateChanged (bool keyWentDown)
{
    if (juce::Component::getNumCurrentlyModalComponents() > 0)
        return false;
    // Tab itself is the "Hide Panels" command's key; seen here as well, it only
    // decides whether the key state goes on, so one press toggles once.
    if (isKeyDown (juce::KeyPress::tabKey) && ! host.areControlsEnabled())
        return false;
    auto* view = host.getDocument();
    if (view == nullptr || view->getImage() == nullptr)
        return true;
    if (! host.areControlsEnabled())
        return true;

    const bool typing = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    // A space typed into a text field must not switch tools.
    const bool spaceDown = isKeyDown (juce::KeyPress::spaceKey) && ! typing;
    if (spaceDown)
    {
        // While the space bar stays down, further calls find the pan tool active and leave here,
        // so toolBeforePan is not overwritten with the pan tool itself.
        if (layout.panTool == nullptr || host.getCurrentTool() == layout.panTool)
            return true;
        toolBeforePan = host.getCurrentTool();
        host.setActiveTool (layout.panTool);
        panBorrowed = true;
        return true;
    }
    // The first call to get here with the space bar up gives the earlier tool back; that uses up
    // the key change, so neither layer nor tool sees it.
    if (panBorrowed && toolBeforePan != nullptr)
    {
        host.setActiveTool (toolBeforePan);
        toolBeforePan = nullptr;
        panBorrowed = false;
        return true;
    }

    auto* manager = host.getLayerManager();
    auto* layer = manager != nullptr ? manager->getSelectedLayer() : nullptr;
    if (layer == nullptr)
        return false;
    // The layer is asked first; the tool gets the change only when the layer declines it, and not
    // during a render.
    if (layer->keyStateChanged (keyWentDown))
        return true;
    if (auto* tool = host.getCurrentTool(); tool != nullptr && tool->isActive() && ! host.isBusyRendering())
        tool->toolKeyStateChanged (keyWentDown);
    return true;
}

/*
 * Runs the style browser panel: it slides the panel in and out, turns tab, button and scroller
 * events into calls on the callback, and picks the folder the strip lists. Slides and delayed tab
 * choices finish in timerCallback, whose timers are started beside the matching movement, with the
 * pending index fields carrying the choice across the wait. The strip and the layer-type bar are
 * created by the first buildPanel, and refreshImageList needs both of them to exist.
 */
#include "workspace/browser/PresetManager.h"

#include "core/AppServices.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerShell.h"
#include "workspace/browser/StyleBrowserServices.h"

namespace
{
// Asks for the save right after the change instead of leaving it for later; without a shell the
// value is dropped.
void saveSettings (const juce::String& key, const juce::var& value)
{
    if (auto* shell = KitShell::get())
    {
        auto& settings = shell->getUserSettings();
        settings.setValue (key, value);
        settings.saveIfNeeded();
    }
}
} // namespace

PresetManager::PresetManager (StyleBrowserServices* browserServices, LayerShell* shellToUse)
    : services (browserServices), shell (shellToUse)
{
}

PresetManager::~PresetManager()
{
    // The animator must let go of the components before they are deleted. upArrowButton is not
    // among the children freed here: it sits in the main component and its unique_ptr frees it.
    animator.cancelAllAnimations (false);
    deleteAllChildren();
}

juce::Array<Layer*> PresetManager::currentPrototypes() const
{
    return services != nullptr ? services->getCurrentLayerPrototypes() : juce::Array<Layer*>();
}

juce::String PresetManager::closedBoundsExpression() const
{
    // With the category row shown and a parent 800 high, the closed panel spans 800 to 970, just
    // out of sight.
    return "0, parent.height, left + parent.width, top + " + juce::String (getPanelHeight());
}

void PresetManager::handleCommandMessage (int)
{
    hidePanel();
}

bool PresetManager::showsCategoryBar() const
{
    // These host kinds never get the row, however many categories there are; elsewhere a single
    // category needs no row to choose from.
    if (shell != nullptr)
        if (shell->isHostMode (2) || shell->isHostMode (9) || shell->isHostMode (10))
            return false;
    return callback != nullptr && callback->getCategoryNames().size() > 1;
}

juce::File PresetManager::getEffectPresetRoot() const
{
    return AppServices::get().getAppDataFolder().getChildFile ("EffectPresets");
}

juce::File PresetManager::getEffectPresetFolder() const
{
    // Layered mode is tested first and answers the root even when a user layer exists.
    if (StyleBrowserServices::layeredMode (services))
        return getEffectPresetRoot();
    auto* first = services != nullptr ? services->getFirstUserLayer() : nullptr;
    // Without a user layer there is no type to name the folder: the root serves.
    return first != nullptr ? getEffectPresetRoot().getChildFile (first->getPresetFolderName()) : getEffectPresetRoot();
}

juce::File PresetManager::getLayerPresetFolder() const
{
    return AppServices::get().getAppDataFolder().getChildFile ("Layer_Presets");
}

void PresetManager::setRenderedPreview (const juce::File& presetFile, const juce::Image& image)
{
    // A picture that arrives before the strip is built is dropped, not kept for later.
    if (imageList != nullptr)
        imageList->setRenderedPreview (presetFile, image);
}

void PresetManager::discardRenderedPreviews()
{
    if (imageList != nullptr)
        imageList->discardRenderedPreviews();
}

juce::StringArray PresetManager::getLayerTypeNames() const
{
    // Each name stands at its prototype's index, the same index selectLayerType and
    // refreshImageList use to look the prototype up again.
    juce::StringArray names;
    for (auto* prototype : currentPrototypes())
        names.add (prototype->getTypeName());
    return names;
}

void PresetManager::buildPanel()
{
    if (imageList == nullptr || layerTypeBar == nullptr)
    {
        buildFirstTime();
        return;
    }
    refreshImageList();
}

void PresetManager::refreshImageList()
{
    // No selection counts as the first tab. An index outside the prototypes yields null from the
    // array, and the strip then rebuilds with the folder it already had.
    const int selected = juce::jmax (0, layerTypeBar->getSelectedIndex());
    if (auto* prototype = currentPrototypes()[selected])
        imageList->folderName = prototype->getPresetFolderName();
    imageList->rebuild();
}

void PresetManager::selectCategory (int index)
{
    if (categoryBar == nullptr)
        return;
    // This brings the browser in line with a category that is already current; it does not tell
    // the callback to change it. The layer-type tabs depend on the category, so their row is
    // rebuilt as well.
    categoryBar->setSelected (index);
    if (callback != nullptr)
        setPanelTitle (callback->getCategoryNames()[index]);
    rebuildLayerTypeBar();
    if (auto* tab = categoryBar->getButtons()[index])
        categoryScroller->scrollTo ({ centredScrollX (*tab, *categoryScroller), 0 }, false, true);
}

// Needs the tabs to exist, so it builds the panel first if necessary. Case is ignored, and a name
// that matches no caption leaves the selection as it was.
void PresetManager::selectLayerTypeByName (const juce::String& name)
{
    if (imageList == nullptr || layerTypeBar == nullptr)
        buildPanel();
    const auto captions = layerTypeBar->getCaptions();
    for (int i = 0; i < captions.size(); ++i)
        if (captions[i].equalsIgnoreCase (name))
            selectLayerType (i);
}

void PresetManager::selectLayerType (int index)
{
    if (imageList == nullptr || layerTypeBar == nullptr)
        buildPanel();
    layerTypeBar->setSelected (index);
    // The folder must be set before the rebuild, which lists whatever folderName says. An index
    // without a prototype keeps the old folder.
    if (auto* prototype = currentPrototypes()[index])
        imageList->folderName = prototype->getPresetFolderName();
    imageList->rebuild();
}

// The controls are null until the panel is built, hence the checks. The flag is kept as well
// because segmentClicked tests it before acting on a tab.
void PresetManager::setBrowserEnabled (bool on)
{
    if (layerTypeBar != nullptr) layerTypeBar->setEnabled (on);
    if (addPresetButton != nullptr) addPresetButton->setEnabled (on);
    if (removePresetButton != nullptr) removePresetButton->setEnabled (on);
    if (randomizeButton != nullptr) randomizeButton->setEnabled (on);
    if (categoryBar != nullptr) categoryBar->setEnabled (on);
    enabled = on;
}

void PresetManager::setPanelTitle (const juce::String& name)
{
    // The background is a plain colour: the title is kept for whoever shows it.
    panelTitle = name;
}

bool PresetManager::isEditingPresets() const { return imageList != nullptr && imageList->isEditing(); }
bool PresetManager::hasSelectedPreset() const { return imageList != nullptr && imageList->hasSelection(); }
void PresetManager::hideSelection() { if (imageList != nullptr) imageList->hideSelection(); }
void PresetManager::toggleEditMode() { if (imageList != nullptr) imageList->toggleEditMode(); }

void PresetManager::presetClicked (const juce::File& presetFile)
{
    if (callback != nullptr)
        callback->presetChosen (presetFile.getFullPathName());
}

void PresetManager::presetListChanged (const juce::File&)
{
    if (callback != nullptr)
        callback->presetsChanged();
}

int PresetManager::centredScrollX (juce::Component& tab, SxScroller& scroller)
{
    // The tab's middle minus half the view: a tab at 300, 100 wide, in a view of 400 gives 350 -
    // 200 = 150. A tab near the left end gives a negative position.
    return (int) (tab.getWidth() * 0.5 + tab.getX() - scroller.getViewWidth() * 0.5);
}

void PresetManager::segmentClicked (int index, PresetSegmentController* controller, juce::Button* button)
{
    if (! enabled || button == nullptr)
        return;

    if (controller == layerTypeBar && presetScroller != nullptr)
    {
        const bool moved = presetScroller->scrollTo ({ centredScrollX (*button, *presetScroller), 0 }, false, true);
        // An earlier choice still waiting for its slide is dropped, so only the newest click
        // reaches the callback.
        stopTimer (layerTypeTimer);
        if (! moved)
        {
            // No slide was started, so there is nothing to wait for and the choice is reported at
            // once.
            if (callback != nullptr)
                callback->layerTypeChosen (index);
            return;
        }
        // Kept until layerTypeTimer fires; a further click in the meantime stops that timer and
        // replaces the index.
        pendingLayerTypeIndex = index;
        startTimer (layerTypeTimer, tabSlideMs);
    }
    else if (controller == categoryBar && categoryScroller != nullptr)
    {
        const bool moved = categoryScroller->scrollTo ({ centredScrollX (*button, *categoryScroller), 0 }, false, true);
        // A layer-type choice still sliding belongs to the category being left.
        stopTimer (layerTypeTimer);
        if (! moved)
        {
            // The 0 selects the first layer type, since an index from the old category means
            // nothing in the new one.
            if (callback != nullptr)
                callback->setCurrentCategory (index, 0, true);
            return;
        }
        pendingCategoryIndex = index;
        startTimer (categoryTimer, tabSlideMs);
    }
}

void PresetManager::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == hideButton)
        hidePanel();
    else if (button == upArrowButton.get())
        showPanel();
    else if (button == addPresetButton)
    {
        if (services != nullptr)
            services->showSavePresetDialog();
    }
    else if (button == removePresetButton)
    {
        if (imageList != nullptr)
        {
            // Set before the toggle, so that it already holds when edit mode changes.
            imageList->deleteOnly = true;
            imageList->toggleEditMode();
        }
    }
    else if (button == randomizeButton)
    {
        if (callback != nullptr)
            callback->randomizeSettings();
    }
    else if (button == leftArrowButton)
    {
        if (presetScroller != nullptr)
            presetScroller->scrollTo ({ 0, 0 }, false, true);
    }
    else if (button == rightArrowButton)
    {
        // The full content width lies beyond the last position that still fills the view, so this
        // asks for the far right end whatever the view's width.
        if (presetScroller != nullptr && layerTypeContent != nullptr)
            presetScroller->scrollTo ({ layerTypeContent->getWidth(), 0 }, false, true);
    }
}

void PresetManager::showCategoryMenu (juce::Button& button)
{
    if (callback == nullptr)
        return;
    juce::PopupMenu menu;
    const auto names = callback->getCategoryNames();
    // Item ids start at 1 because the menu reports 0 when it is dismissed; the third category has
    // id 3 and comes back as index 2.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);
    // The menu answers later, when the panel may already be gone or its callback cleared, so both
    // are checked again in the handler.
    juce::Component::SafePointer<PresetManager> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), [self] (int chosen)
                        {
                            if (self != nullptr && chosen > 0 && self->callback != nullptr)
                                self->callback->setCurrentCategory (chosen - 1, 0, true);
                        });
}

// The arrow belongs to the main component so that it stays on screen when the panel has slid out.
// Repeated calls place the same button again.
void PresetManager::placeUpArrow()
{
    if (auto* shell = KitShell::get(); shell != nullptr && upArrowButton != nullptr)
    {
        shell->getMainComponent().addAndMakeVisible (*upArrowButton);
        SxBounds::set (*upArrowButton, "0, parent.height - 33, left + 41, top + 30");
    }
}

// Ignored while a slide is running, because the target is computed from the current bounds and a
// half-finished position would give a wrong one.
void PresetManager::hidePanel()
{
    if (animator.isAnimating (this))
        return;
    SxBounds::dropPositioner (*this);
    // One pixel more than the height: a 140 high panel moves 141 down. timerCallback then anchors
    // its top exactly to the parent's bottom edge.
    animator.animateComponent (this, getBounds().translated (0, getHeight() + 1), 1.0f, slideMs, false, 0.5, 0.5, 0);
    startTimer (hiddenTimer, slideMs);
}

void PresetManager::showPanel()
{
    if (animator.isAnimating (this))
        return;
    // The anchor ties the panel to its closed place, so it is dropped before the slide and a new
    // one is set in timerCallback.
    SxBounds::dropPositioner (*this);
    animator.animateComponent (this, getBounds().translated (0, -getHeight() - 1), 1.0f, slideMs, false, 0.5, 0.5, 1);
    startTimer (shownTimer, slideMs);
    if (upArrowButton != nullptr)
        upArrowButton->setAlpha (0.0f);
    placeUpArrow();
}

void PresetManager::timerCallback (int timerId)
{
    // Timers repeat until stopped, and each of these is meant to act once per start.
    stopTimer (timerId);
    // The animation may round the height; the anchor uses the panel's own.
    const auto height = juce::String (getPanelHeight());
    // The slide and its timer end together; the anchor must not be undone by a last animation step.
    if (timerId == hiddenTimer || timerId == shownTimer)
        animator.cancelAnimation (this, true);
    switch (timerId)
    {
        case hiddenTimer:
            SxBounds::set (*this, "0, parent.height, left + parent.width, top + " + height);
            if (upArrowButton != nullptr)
                animator.fadeIn (upArrowButton.get(), fadeMs);
            // Written only when the slide has ended, so the setting records the last state
            // reached, not one still under way.
            saveSettings (openedSetting, juce::String());
            placeUpArrow();
            break;
        case shownTimer:
            // With a height of 170 in a parent 800 high the panel spans 630 to 800, and the
            // expression keeps it at the bottom when the window is resized.
            SxBounds::set (*this, "0, parent.height - " + height + ", left + parent.width, top + " + height);
            saveSettings (openedSetting, true);
            break;
        case layerTypeTimer:
            if (callback != nullptr)
                callback->layerTypeChosen (pendingLayerTypeIndex);
            break;
        case categoryTimer:
            if (callback != nullptr)
                callback->setCurrentCategory (pendingCategoryIndex, 0, true);
            break;
        default:
            break;
    }
}

void PresetManager::scrollerMoved (SxScroller* scroller, const juce::Rectangle<int>& visibleArea)
{
    // The panel may listen to more than one scroller, but the arrows belong to the layer-type row
    // alone.
    if (scroller != presetScroller || layerTypeContent == nullptr)
        return;
    // An arrow shows only while there is more on its side: with content 900 wide and a view of 400
    // at 500, the right edge is 900, so the right arrow goes and the left one stays.
    if (rightArrowButton != nullptr)
        rightArrowButton->setVisible (visibleArea.getRight() < layerTypeContent->getWidth());
    if (leftArrowButton != nullptr)
        leftArrowButton->setVisible (visibleArea.getX() != 0);
}

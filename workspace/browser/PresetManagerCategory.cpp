/*
 * Runs the browser variant whose tabs are the sub-folders of the style root. The sorted folder
 * names become tabs, the chosen name becomes the strip's folderName, and the strip rebuilds from
 * it, so a tab click takes effect here at once, without the base class's timers. The folders are
 * listed anew on each query, so tabs made earlier can differ from what is on disk. Sliding the
 * panel and the category menu are left to the base class.
 */
#include "workspace/browser/PresetManagerCategory.h"

#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxColorComponent.h"
#include "platform/FolderListing.h"
#include "workspace/browser/PresetImageListCategory.h"
#include "workspace/browser/PresetSegmentController.h"
#include "workspace/browser/StyleOrder.h"

namespace
{
// The change-app button: outline and fill when up, then when pressed (RGBA words).
constexpr juce::uint32 changeAppOutline = packedColour (79, 195, 212), changeAppFill = packedColour (49, 49, 49);
constexpr juce::uint32 changeAppDownOutline = packedColour (129, 129, 129), changeAppDownFill = packedColour (59, 59, 59);

// The caller must add the returned button to a component, since the panel's buttons are owned
// through the component tree.
SxImageButton* makeArrow (const juce::String& name, const char* normal, const char* over, const char* down,
                          juce::Button::Listener* listener)
{
    auto* button = new SxImageButton (name);
    button->setImages (false, true, true, kitimages::get (normal), 1.0f, juce::Colours::transparentBlack,
                       kitimages::get (over), 1.0f, juce::Colours::transparentBlack,
                       kitimages::get (down), 1.0f, juce::Colours::transparentBlack);
    button->addListener (listener);
    return button;
}
} // namespace

// No shell is passed on, so the host kind plays no part and the category row depends only on how
// many categories the callback names.
PresetManagerCategory::PresetManagerCategory (StyleBrowserServices* browserServices) : PresetManager (browserServices) {}

PresetManagerCategory::~PresetManagerCategory() = default;

juce::StringArray PresetManagerCategory::getLayerTypeNames() const
{
    // Whole folder names: a dot in a name is not an extension, and the name is the folder the strip lists.
    auto folders = platform::listFolders (getEffectPresetRoot());
    // Tabs are addressed by position and the folders are listed again on selection, so the order
    // must come out the same each time.
    std::sort (folders.begin(), folders.end(), [] (const juce::File& a, const juce::File& b)
               { return styleorder::compareNames (a.getFileName(), b.getFileName()) < 0; });

    juce::StringArray names;
    for (const auto& folder : folders)
        names.add (folder.getFileName());
    return names;
}

// Never empty: with no folders it holds the one fallback name, which is why callers may take
// element 0 and use size() - 1 as an upper limit.
juce::StringArray PresetManagerCategory::getTabNames() const
{
    auto names = getLayerTypeNames();
    if (names.isEmpty())
        names.add (userPresetsName);
    return names;
}

juce::File PresetManagerCategory::getEffectPresetFolder() const
{
    // Once the strip exists its folderName is the record of the current choice; before that the
    // first tab is assumed.
    const auto folderName = imageList != nullptr ? imageList->folderName : getTabNames()[0];
    return getEffectPresetRoot().getChildFile (folderName);
}

void PresetManagerCategory::buildPanel()
{
    if (imageList == nullptr || layerTypeBar == nullptr)
    {
        buildCategoryPanel();
        return;
    }

    // Only the strip is refreshed, with the folder it already shows. The tabs are not remade, so a
    // folder added since then gets no tab here.
    imageList->rebuild();
}

void PresetManagerCategory::selectLayerType (int index)
{
    const auto names = getTabNames();

    if (imageList == nullptr || layerTypeBar == nullptr)
        buildPanel();

    // With the folders changed since the tabs were made, the index may point past them.
    index = juce::jlimit (0, names.size() - 1, index);
    // If five tabs were made and three folders remain, index 4 has become 2 and the third tab is
    // selected. The second limit covers the opposite case, more folders than tabs.
    layerTypeBar->setSelected (juce::jmin (index, layerTypeBar->getCaptions().size() - 1));
    imageList->folderName = names[index];
    imageList->rebuild();
}

void PresetManagerCategory::segmentClicked (int index, PresetSegmentController* controller, juce::Button* button)
{
    if (! isBrowserEnabled() || button == nullptr)
        return;

    if (controller == layerTypeBar && presetScroller != nullptr)
    {
        // The scroll is only visual here: the strip changes without waiting for it. The previews
        // are refreshed after the selection, when the strip already lists the new folder.
        presetScroller->scrollTo ({ centredScrollX (*button, *presetScroller), 0 }, false, true);
        selectLayerType (index);

        if (callback != nullptr)
            callback->refreshPreviews();
    }
    else if (controller == categoryBar && callback != nullptr)
    {
        callback->setCurrentCategory (index, 0, true);
    }
}

// Follows the panel's own framework enablement, not the flag set by setBrowserEnabled. The button
// is null when the panel was built without a category row.
void PresetManagerCategory::enablementChanged()
{
    if (changeAppButton != nullptr)
        changeAppButton->setEnabled (isEnabled());
}

void PresetManagerCategory::addFolderTabs (const juce::StringArray& names)
{
    const bool withCategories = showsCategoryBar();

    layerTypeBar = new PresetSegmentController (true);
    layerTypeBar->setName ("presetSegmentController");
    // layerTypeContent must exist by now. The bar fills it by a relative anchor, so sizing the
    // content further down also sizes the bar.
    layerTypeContent->addAndMakeVisible (layerTypeBar);
    SxBounds::set (*layerTypeBar, "0, 0, left + parent.width, top + parent.height");
    layerTypeBar->callback = this;

    const auto middle = kitimages::get (withCategories ? "butn-style-bar-l_mac_multi" : "butn-style-bar-l_mac");
    const auto middleDown = kitimages::get (withCategories ? "butn-style-bar-l-active_mac_multi" : "butn-style-bar-l-active_mac");
    const auto last = kitimages::get (withCategories ? "butn-style-bar_mac_multi" : "butn-style-bar_mac");
    const auto lastDown = kitimages::get (withCategories ? "butn-style-bar-active_mac_multi" : "butn-style-bar-active_mac");

    for (int i = 0; i < names.size(); ++i)
    {
        // The last tab has its own pair of pictures; a single tab counts as the last.
        const bool isLast = i == names.size() - 1;
        layerTypeBar->addButton (isLast ? last : middle, isLast ? last : middle, isLast ? lastDown : middleDown, names[i]);
    }

    layerTypeBar->layoutButtons();
    layerTypeBar->setAlwaysOnTop (true);
    // One button width per tab; this total is what the scroller and the arrows compare with the
    // visible width.
    layerTypeContent->setBounds (0, 0, layerTypeBar->buttonWidth * names.size(), rowHeight);
    layerTypeContent->setVisible (true);
}

void PresetManagerCategory::buildCategoryPanel()
{
    const bool withCategories = showsCategoryBar();
    const auto row = juce::String (rowHeight);
    const auto names = getTabNames();

    // For an inside width of 1000 the row spans 30 to 970 with categories, which leaves 30 for an
    // arrow at each end. Without them it spans 60 to 790, keeping 210 free on the right, of which
    // the right arrow takes 30.
    addPanelFrame (withCategories, withCategories ? "30, 0, left + parent.width-60, top + " + row
                                                  : "60, 0, left + parent.width-60-210, top + " + row);

    leftArrowButton = makeArrow ("leftArrowButton", "tool_arrowL", "tool_arrowL-hover", "tool_arrowL-down", this);
    rightArrowButton = makeArrow ("rightArrowButton", "tool_arrowR", "tool_arrowR-hover", "tool_arrowR-down", this);
    // Starts hidden because the row begins at its left end; scrollerMoved shows it once the row
    // has moved.
    mainInsideComponent->addChildComponent (leftArrowButton);
    mainInsideComponent->addAndMakeVisible (rightArrowButton);
    SxBounds::set (*leftArrowButton, "scrollerParent.left - 30, 0, left + 30, top + " + row);
    SxBounds::set (*rightArrowButton, "scrollerParent.right, 0, left + 30, top + " + row);

    auto* list = new PresetImageListCategory ("presetImageList", false, services);
    imageList = list;
    imageList->callback = this;
    imageList->setOpaque (true);
    mainInsideComponent->addAndMakeVisible (imageList);
    SxBounds::set (*imageList, "0, " + row + ", left + parent.width, top + 113");
    // Set before the first rebuild, because the strip forms its path from folderName. The tabs are
    // made from the same names, so the strip matches the first tab.
    imageList->folderName = names[0];
    imageList->rebuild();

    addFolderTabs (names);

    // Comes after the tabs and both arrows: whether the row fits is known only once its content
    // has its width.
    showRowInScroller();

    const auto hideImage = kitimages::get (withCategories ? "ui_arrow-down" : "ui_arrow_down_grey");
    hideButton = new SxImageButton ("presetArrowDownButton");
    hideButton->setImages (true, true, true, hideImage, 1.0f, juce::Colours::transparentBlack, hideImage, 1.0f,
                           juce::Colours::transparentBlack, hideImage, 1.0f, juce::Colours::transparentBlack);
    hideButton->addListener (this);
    hideButton->setTooltip ("Click to hide the Style Browser.");
    addAndMakeVisible (hideButton);
    SxBounds::set (*hideButton, withCategories ? "0, 0, left + 41, top + 30" : "0, -1, left + 41, top + 30");

    if (withCategories)
    {
        changeAppButton = new SxRoundRectangleButton ("changeAppButton", "Change App",
                                                      "Choose which application you would like to use.", 0,
                                                      changeAppOutline, changeAppDownOutline, changeAppFill, changeAppDownFill);
        addAndMakeVisible (changeAppButton);
        SxBounds::set (*changeAppButton, "50, 3, left + 120, top + 22");
        // Handled by its own lambda, so buttonClicked is not involved. Capturing this is sound
        // because the button is a child of the panel and is deleted with it.
        changeAppButton->onClick = [this, button = changeAppButton] { showCategoryMenu (*button); };
        // Stays disabled until enablementChanged copies the panel's state to it.
        changeAppButton->setEnabled (false);
    }

    const auto upImage = kitimages::get ("ui_arrow-up");
    // Held by the panel but not added to it: placeUpArrow puts it in the main component.
    upArrowButton = std::make_unique<SxImageButton> ("upArrowButton");
    upArrowButton->setImages (true, true, true, upImage, 1.0f, juce::Colours::transparentBlack, upImage, 1.0f,
                              juce::Colours::transparentBlack, upImage, 1.0f, juce::Colours::transparentBlack);
    upArrowButton->addListener (this);
    upArrowButton->setAlpha (1.0f);
    upArrowButton->setTooltip ("Click to show the Style Browser.");
    placeUpArrow();

    // Must run before the next statement, which uses randomizeButton without a check.
    addToolButtons (withCategories);
    // This browser has no randomising: its styles are not tied to a layer type.
    randomizeButton->setVisible (false);
}

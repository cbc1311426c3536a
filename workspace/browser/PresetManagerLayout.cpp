// How the style browser builds and lays out its children.
#include "workspace/browser/PresetManager.h"

#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "layers/stack/Layer.h"
#include "workspace/browser/StyleBrowserServices.h"

namespace
{
// Multiplied by the number of category names to give the bar its width before it holds tabs: four
// names make it 356 wide.
constexpr int categoryTabWidth = 89;

// The normal picture also serves as the hover picture, so only a press changes the look. The
// button comes back without a parent or bounds; the caller has to add it to a component or keep it
// in an owning pointer.
SxImageButton* makeButton (const juce::String& name, const juce::Image& normal, const juce::Image& down,
                           bool resizeToImage, bool keepProportions, juce::Button::Listener* listener)
{
    auto* button = new SxImageButton (name);
    button->setImages (resizeToImage, true, keepProportions, normal, 1.0f, juce::Colours::transparentBlack, normal,
                       1.0f, juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack);
    button->addListener (listener);
    return button;
}

// Gives the height as text, because bounds are written as expressions: a height of 30 turns "top +
// " into "top + 30".
juce::String rowTerm (int height)
{
    return juce::String (height);
}
} // namespace

// Builds the containers that the rest of buildFirstTime fills, so it has to run first.
// layerTypeContent is created here but gets no parent; showRowInScroller puts it into the scroller
// once its tabs and final width are known.
void PresetManager::addPanelFrame (bool withCategories, const juce::String& scrollerParentBounds)
{
    const auto row = rowTerm (rowHeight);

    backgroundComponent = new SxColorComponent();
    backgroundComponent->setColour (packedColour (77, 77, 77));
    addAndMakeVisible (backgroundComponent);
    SxBounds::set (*backgroundComponent, "0, 0, left + parent.width, top + parent.height");
    if (withCategories)
    {
        auto* strip = new SxColorComponent();
        strip->setColour (packedColour (65, 65, 65));
        backgroundComponent->addAndMakeVisible (strip);
        SxBounds::set (*strip, "0, 0, left + parent.width, top + 30");
    }

    mainInsideComponent = new SxComponent();
    mainInsideComponent->setComponentID ("mainInsideComponent");
    addAndMakeVisible (mainInsideComponent);
    // With categories the whole inside starts 30 lower, which lets its children count from 0 in
    // both layouts and still clear the strip above.
    SxBounds::set (*mainInsideComponent, withCategories ? "0, 30, left + parent.width, top + parent.height"
                                                        : "0, 0, left + parent.width, top + parent.height");

    scrollerParent = new SxComponent();
    scrollerParent->setComponentID ("scrollerParent");
    mainInsideComponent->addAndMakeVisible (scrollerParent);
    SxBounds::set (*scrollerParent, scrollerParentBounds);

    presetScroller = new SxScroller ("PresetScroller");
    presetScroller->setComponentID ("PresetScrollerComponent");
    // The true asks for events from nested children too, so the panel also hears the mouse over
    // the tabs inside the scroller.
    presetScroller->addMouseListener (this, true);
    presetScroller->setInterceptsMouseClicks (true, true);
    scrollerParent->addAndMakeVisible (presetScroller);
    SxBounds::set (*presetScroller, "0, 0, left + parent.width, top + " + row);
    presetScroller->setScrollBarsShown (false, true);
    presetScroller->setHorizontal (true);
    presetScroller->callback = this;

    layerTypeContent = new SxComponent();
    // The width of 32 is provisional and is replaced by addLayerTypeBar. The height matters at
    // once: the bar fills this component, and its tabs copy the bar's height as they are added.
    layerTypeContent->setBounds (0, 0, 32, rowHeight);
    layerTypeContent->setVisible (true);

    // Added after scrollerParent, this picture would lie over the tabs. showRowInScroller brings
    // scrollerParent in front again by setting it always on top.
    auto* rowBackground = new juce::ImageComponent();
    rowBackground->setImage (kitimages::get (withCategories ? "butn-style-bar-stretch_mac_multiApps" : "butn-style-bar-stretch_mac"),
                             juce::RectanglePlacement::stretchToFit);
    mainInsideComponent->addAndMakeVisible (rowBackground);
    SxBounds::set (*rowBackground, "0, 0, left + parent.width, top + " + row);
}

// Needs both arrow buttons and the final width of layerTypeContent, so it comes after the arrows
// are made and after addLayerTypeBar.
void PresetManager::showRowInScroller()
{
    presetScroller->setViewedComponent (layerTypeContent, true);
    placeRowScroller (*presetScroller, *layerTypeContent, *scrollerParent);
    // Nothing can be scrolled when the row is narrower than its holder, so the arrows go: a 400
    // wide row in a 600 wide holder hides both. A row of exactly the holder's width leaves them as
    // they were.
    if (layerTypeContent->getWidth() < scrollerParent->getWidth())
    {
        leftArrowButton->setVisible (false);
        rightArrowButton->setVisible (false);
    }
    presetScroller->setAlwaysOnTop (true);
    scrollerParent->setAlwaysOnTop (true);
    presetScroller->setScrollBarThickness (0);
    // The tabs cover the row and receive the mouse first; listening to the row and its nested
    // children lets the scroller see gestures that begin on a tab.
    layerTypeContent->addMouseListener (presetScroller, true);
}

// The order of the steps carries the dependencies: the frame supplies the parents, the arrows must
// exist before showRowInScroller may hide them, and addLayerTypeBar must fix the row's width
// before that method compares it with the holder.
void PresetManager::buildFirstTime()
{
    const bool withCategories = showsCategoryBar();
    const auto row = rowTerm (rowHeight);

    // Room for the hide button and an arrow on the left and the three tool buttons on the right.
    addPanelFrame (withCategories, withCategories ? "0, 0, left + parent.width, top + " + row
                                                  : "60, 0, left + parent.width-60-210, top + " + row);

    leftArrowButton = makeButton ("leftArrowButton", kitimages::get ("tool_arrowL"), kitimages::get ("tool_arrowL-down"), false, true, this);
    rightArrowButton = makeButton ("rightArrowButton", kitimages::get ("tool_arrowR"), kitimages::get ("tool_arrowR-down"), false, true, this);
    // addChildComponent leaves the left arrow hidden, as the row starts at its left end, while the
    // right one starts visible.
    mainInsideComponent->addChildComponent (leftArrowButton);
    mainInsideComponent->addAndMakeVisible (rightArrowButton);
    // The arrows are placed against the component ID that addPanelFrame gives scrollerParent, so
    // the two texts must stay equal. Without categories in a panel 1000 wide, the holder spans 60
    // to 790, the left arrow 30 to 60 and the right arrow 790 to 820.
    SxBounds::set (*leftArrowButton, "scrollerParent.left - 30, 0, left + 30, top + " + row);
    SxBounds::set (*rightArrowButton, "scrollerParent.right, 0, left + 30, top + " + row);

    imageList = new PresetImageList ("presetImageList", false, services);
    imageList->callback = this;
    imageList->setOpaque (true);
    mainInsideComponent->addAndMakeVisible (imageList);
    SxBounds::set (*imageList, "0, " + row + ", left + parent.width, top + 113");
    imageList->rebuild();

    addLayerTypeBar();

    showRowInScroller();

    // The layer type row is still built in this mode, so its pointers stay valid for
    // rebuildLayerTypeBar and resized; only its holder is hidden and a centred title takes its
    // place. Null services count as this mode.
    if (StyleBrowserServices::layeredMode (services))
    {
        scrollerParent->setVisible (false);
        auto* label = new juce::Label ({}, "PRESETS");
        label->setFont (juce::Font (15.0f));
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colour (67, 67, 67));
        mainInsideComponent->addAndMakeVisible (label);
        SxBounds::set (*label, "parent.width / 2 - 40, 0, left + 80, 30");
    }

    const auto hideImage = kitimages::get (withCategories ? "ui_arrow-down" : "ui_arrow_down_grey");
    hideButton = makeButton ("presetArrowDownButton", hideImage, hideImage, true, true, this);
    hideButton->setTooltip ("Click to hide the Style Browser.");
    addAndMakeVisible (hideButton);
    // A child of the panel itself rather than of mainInsideComponent, so with categories it sits
    // in the strip at the top instead of 30 lower.
    SxBounds::set (*hideButton, withCategories ? "0, 0, left + 41, top + 30" : "0, -1, left + 41, top + 30");

    if (withCategories)
        addCategoryRow (*backgroundComponent);

    const auto upImage = kitimages::get ("ui_arrow-up");
    // This button is not made a child of the panel here, so an owning pointer keeps it;
    // placeUpArrow settles where it goes.
    upArrowButton.reset (makeButton ("upArrowButton", upImage, upImage, true, true, this));
    upArrowButton->setAlpha (1.0f);
    upArrowButton->setTooltip ("Click to show the Style Browser.");
    placeUpArrow();

    // Comes last so that the tools lie in front of the background and the inside component, which
    // cover the same area.
    addToolButtons (withCategories);
}

void PresetManager::addToolButtons (bool withCategories)
{
    struct Tool { const char* name; const char* image; const char* bounds; const char* tooltip; };
    // The order of the entries is fixed by the assignments after the loop, which pick the buttons
    // by position. In a panel 1000 wide they span 850 to 894 (randomize), 897 to 941 (add) and 945
    // to 989 (remove).
    const Tool tools[] = {
        { "addPresetButton", "tool_save-preset", "parent.width - 103, -8, left + 44, top + 44",
          "Save Preset. This saves the current settings to a file located in the 'Style Browser' and allows you to apply the settings to future projects." },
        { "removePresetButton", "tool_delete-preset", "parent.width - 55, -8, left + 44, top + 44",
          "Blue delete icons will appear on the preset thumbnails in the 'Style Browser'- use them to delete. If you delete a default preset (one that came with the app), go to the File menu in Preferences and choose 'Rebuild Default Presets'." },
        { "randomizeEffectButton", "tool_random-style", "parent.width - 150, -8, left + 44, top + 44",
          "Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings." },
    };

    SxImageButton* made[3] {};
    for (int i = 0; i < 3; ++i)
    {
        auto normal = kitimages::get (tools[i].image);
        auto down = kitimages::get (juce::String (tools[i].image) + "-down");
        // Over the darker category strip the pressed look is the resting one.
        if (withCategories)
            std::swap (normal, down);
        made[i] = makeButton (tools[i].name, normal, down, false, false, this);
        made[i]->setTooltip (tools[i].tooltip);
        addAndMakeVisible (made[i]);
        SxBounds::set (*made[i], tools[i].bounds);
    }
    addPresetButton = made[0];
    removePresetButton = made[1];
    randomizeButton = made[2];
    randomizeButton->setAlwaysOnTop (true);
    // Hidden in the layered mode and when there is exactly one layer type. An empty list of types
    // outside the layered mode leaves the button visible.
    if (StyleBrowserServices::layeredMode (services) || currentPrototypes().size() == 1)
        randomizeButton->setVisible (false);
}

// Builds the upper row of category tabs in the same way as the layer type row: a holder, a
// scroller in it and a segment bar as the scrolled content. Called only when the category bar is
// shown, so categoryBar and its scroller otherwise stay unset here.
void PresetManager::addCategoryRow (juce::Component& background)
{
    categoryBarParent = new SxColorComponent();
    categoryBarParent->setComponentID ("appSelectionScrollerParent");
    categoryBarParent->setColour (packedColour (77, 77, 77));
    background.addAndMakeVisible (categoryBarParent);
    // Leaves 60 on the left for the hide button and 200 on the right for the tools: in a width of
    // 1000 the holder runs from 60 to 800.
    SxBounds::set (*categoryBarParent, "60, 0, left + parent.width-60-200, top + 30");

    categoryScroller = new SxScroller ("appSelectionScroller");
    categoryScroller->setComponentID ("appSelectionScrollerParent");
    categoryScroller->addMouseListener (this, true);
    categoryScroller->setInterceptsMouseClicks (true, true);
    categoryBarParent->addAndMakeVisible (categoryScroller);
    SxBounds::set (*categoryScroller, "0, 0, left + parent.width, top + 30");
    categoryScroller->setScrollBarsShown (false, true);
    categoryScroller->setHorizontal (true);
    categoryScroller->callback = this;

    // Without a callback the list is empty, which gives a bar of zero width with no tabs and no
    // selection.
    const auto names = callback != nullptr ? callback->getCategoryNames() : juce::StringArray();
    categoryBar = new PresetSegmentController (true);
    categoryBar->setName ("appSelectionSegmentController");
    // The caption colours have to be set before layoutButtons, which gives each caption its colour
    // as it creates it.
    categoryBar->normalLabelColour = juce::Colours::white;
    categoryBar->selectedLabelColour = juce::Colour (72, 72, 72);
    // Bounds come before the tabs because addButton copies the bar's current height into the tab
    // height.
    categoryBar->setBounds (0, 0, categoryTabWidth * names.size(), categoryRowHeight);
    categoryBar->callback = this;
    for (int i = 0; i < names.size(); ++i)
    {
        // The last tab has its own right-end picture; a single category is also the last and gets
        // that one.
        const bool last = i == names.size() - 1;
        const auto normal = kitimages::get (last ? "tab-app-name-r" : "tab-app-name-l");
        categoryBar->addButton (normal, normal, kitimages::get (last ? "tab-app-name-r-active" : "tab-app-name-l-active"), names[i]);
    }
    // This also selects the first tab, but without calling segmentClicked: the callback hears of
    // clicks only.
    categoryBar->layoutButtons();
    categoryBar->setAlwaysOnTop (true);
    categoryScroller->setViewedComponent (categoryBar, true);
    categoryScroller->setAlwaysOnTop (true);
    categoryBarParent->setAlwaysOnTop (true);
    categoryScroller->setScrollBarThickness (0);
    categoryBar->addMouseListener (categoryScroller, true);
}

// Fills layerTypeContent with a fresh bar. The content must already have its height, and the first
// tab ends up selected without a callback.
void PresetManager::addLayerTypeBar()
{
    layerTypeBar = new PresetSegmentController (true);
    layerTypeBar->setName ("presetSegmentController");
    layerTypeContent->addAndMakeVisible (layerTypeBar);
    SxBounds::set (*layerTypeBar, "0, 0, left + parent.width, top + parent.height");
    layerTypeBar->callback = this;

    const bool withCategories = showsCategoryBar();
    const auto middle = kitimages::get (withCategories ? "butn-style-bar-l_mac_multi" : "butn-style-bar-l_mac");
    const auto middleDown = kitimages::get (withCategories ? "butn-style-bar-l-active_mac_multi" : "butn-style-bar-l-active_mac");
    const auto last = kitimages::get (withCategories ? "butn-style-bar_mac_multi" : "butn-style-bar_mac");
    const auto lastDown = kitimages::get (withCategories ? "butn-style-bar-active_mac_multi" : "butn-style-bar-active_mac");

    const auto names = getLayerTypeNames();
    for (int i = 0; i < names.size(); ++i)
    {
        const bool isLast = i == names.size() - 1;
        layerTypeBar->addButton (isLast ? last : middle, isLast ? last : middle, isLast ? lastDown : middleDown, names[i]);
    }
    // A category without layer types leaves an empty row: nothing to select.
    layerTypeBar->layoutButtons();
    layerTypeBar->setAlwaysOnTop (true);
    // Has to follow the adding of tabs, since buttonWidth is 0 until the first one. The count
    // comes from currentPrototypes while the tabs come from getLayerTypeNames, so the two must
    // agree: five types with tabs 90 wide give 450.
    layerTypeContent->setBounds (0, 0, layerTypeBar->buttonWidth * currentPrototypes().size(), rowHeight);
    layerTypeContent->setVisible (true);
}

// Replaces the bar when the layer types change. Before the first build there is no content to
// refill and the call does nothing. The new bar starts at its first tab, and buildPanel runs last
// so that it works with the finished row.
void PresetManager::rebuildLayerTypeBar()
{
    if (layerTypeContent == nullptr)
        return;
    if (layerTypeBar != nullptr)
    {
        layerTypeContent->removeChildComponent (layerTypeBar);
        delete layerTypeBar;
    }
    addLayerTypeBar();
    // A new bar starts out enabled, so the panel's current state has to be passed on to it.
    layerTypeBar->setEnabled (enabled);
    placeRowScroller (*presetScroller, *layerTypeContent, *scrollerParent);
    buildPanel();
}

// A row narrower than its holder gets a scroller of its own width in the middle; a wider or equal
// one gets the full width and scrolls. A 300 wide row in an 800 wide holder starts at 400 - 150 =
// 250.
void PresetManager::placeRowScroller (SxScroller& scroller, juce::Component& rowContent, juce::Component& holder)
{
    // The present height is read before the bounds are replaced and goes back in as a number, so
    // only the horizontal placement changes.
    const auto height = juce::String (scroller.getHeight());
    if (rowContent.getWidth() < holder.getWidth())
        SxBounds::set (scroller, "(parent.width / 2) - (width / 2), 0, left + " + juce::String (rowContent.getWidth())
                                     + ", top + " + height);
    else
        SxBounds::set (scroller, "0, 0, left + parent.width, top + " + height);
}

// May run before anything is built, hence the null checks. The holders need none of their own, as
// each is created before its scroller. The category row gets its centring here, since
// addCategoryRow leaves its scroller at full width.
void PresetManager::resized()
{
    if (layerTypeContent != nullptr && presetScroller != nullptr)
        placeRowScroller (*presetScroller, *layerTypeContent, *scrollerParent);
    if (categoryBar != nullptr && categoryScroller != nullptr)
        placeRowScroller (*categoryScroller, *categoryBar, *categoryBarParent);
}

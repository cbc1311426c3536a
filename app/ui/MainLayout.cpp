/*
 * Puts the main window's widgets together and places them with bounds expressions that refer to
 * the parent and to neighbours such as effectControlComponent, so the builders make a neighbour
 * before the widgets that lean on it. build() runs them once, leaving the right-hand panel and the
 * style browser just outside the window. Button clicks go through the actions member. The split
 * inside the right-hand panel starts on expressions too, but the first full layoutSplit() replaces
 * them with pixel bounds from the layout manager. The destructor drops the positioners before it
 * takes the tree apart.
 */
#include "app/ui/MainLayout.h"

#include "kit/buttons/SxImageComponent.h"
#include "kit/buttons/SxMainMenuButton.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/tabs/SxMainTabController.h"
#include "kit/tabs/SxTabSegmentController.h"
#include "layers/stack/LayerShell.h"
#include "workspace/browser/PresetManager.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/tools/SxPanTool.h"
#include "workspace/view/GenericAppDocument.h"

namespace
{
// The panels' opaque greys.
constexpr auto topBarColour = packedColour (65, 65, 65);
constexpr auto panelColour = packedColour (52, 52, 52);
constexpr auto stripColour = packedColour (77, 77, 77);
// The hosts' "Apply to Photo" button.
constexpr auto applyFill = packedColour (39, 39, 39), applyDownFill = packedColour (49, 49, 49);
constexpr auto applyOutline = packedColour (79, 195, 212), applyDownOutline = packedColour (129, 129, 129);

// Kinds 2, 9 and 10 get the style browser at its height without categories, and their apply button
// is built with 0 where other hosts pass 1.
bool isHandOverHost (const std::function<bool (int kind)>& isHostMode)
{
    return isHostMode (2) || isHostMode (9) || isHostMode (10);
}

/** The centre row's expression: the x offset is relative to the middle of the
    space left of the right-hand panel, whether that panel shows or not. */
juce::String centreRow (const juce::String& offset)
{
    // In a window 1024 wide the middle term is (1024 - 256 - 130) / 2 = 319. Crop adds -188 + 165
    // and starts at 296, undo adds -146 + 165 + 20 and starts at 358: the slots are 62 apart and
    // the buttons 50 wide, which leaves gaps of 12.
    return "(parent.width - 256 - 130)/2 " + offset + ", 1, left + 50, top + 30";
}

// One row of the button table. The action is a pointer to a member of ButtonActions, so a row says
// which callback to use without holding a copy of it.
struct TopBarButton
{
    const char* name;
    const char* icon;
    juce::String bounds;
    const char* tooltip;
    /** Null: the button reports elsewhere (the view's zoom, the press-reporting original) or not at all. */
    MainLayout::ButtonActions::Action MainLayout::ButtonActions::* action = nullptr;
};

// The child joins its parent before the expression is set, because the expression refers to the
// parent and to the child's siblings. A hidden child gets its bounds as well, so it is in place
// when something shows it later.
void place (juce::Component& parent, juce::Component& child, const juce::String& bounds, bool visible = true)
{
    if (visible)
        parent.addAndMakeVisible (child);
    else
        parent.addChildComponent (child);
    SxBounds::set (child, bounds);
}

// Sets both, since findChildWithID goes by the ID while other lookups go by the name.
void nameIt (juce::Component& c, const juce::String& name)
{
    c.setName (name);
    c.setComponentID (name);
}
} // namespace

//==============================================================================
SplitResizerBar::SplitResizerBar (juce::StretchableLayoutManager& layout, juce::Component& ownerToTell)
    : juce::StretchableLayoutResizerBar (&layout, 1, false), owner (ownerToTell)
{
}

void SplitResizerBar::paint (juce::Graphics& g)
{
    // Kept for the life of the process, like every interface image.
    static const juce::Image gradient = kitimages::get ("tab_breaker_bar_gradient");
    static const juce::Image dot = kitimages::get ("tab_breaker_bar_dot");
    // The gradient is stretched over the whole bar, whatever its width. An image that could not be
    // loaded is left out and the other is still drawn.
    if (gradient.isValid())
        g.drawImage (gradient, 0, 0, getWidth(), getHeight(), 0, 0, gradient.getWidth(), gradient.getHeight());
    // On a bar 256 wide and 8 high the dot starts at x 125 and is 6 pixels square, which leaves
    // one pixel free above and below it.
    if (dot.isValid())
        g.drawImage (dot, getWidth() / 2 - 3, 1, 6, 6, 0, 0, dot.getWidth(), dot.getHeight());
}

// By now the drag has put the new position into the layout manager, so the owner's resized only
// has to apply it.
void SplitResizerBar::hasBeenMoved()
{
    owner.resized();
}

//==============================================================================
MainLayout::MainLayout (Host hostToUse) : host (std::move (hostToUse)), owner (host.window) {}

// The order matters: stop listening first, then drop the positioners while the components still
// have their parents, then take out the two borrowed components, and delete the owned ones last.
MainLayout::~MainLayout()
{
    if (outerPanel != nullptr)
        outerPanel->removeComponentListener (this);
    for (auto* c : owned)
        dropAllPositioners (*c);
    // The layer list belongs to the main component: the panel that holds it
    // would delete it with its other children.
    for (auto* borrowed : { static_cast<juce::Component*> (layerList), static_cast<juce::Component*> (styleBrowser) })
        if (borrowed != nullptr)
        {
            dropAllPositioners (*borrowed);
            if (auto* parent = borrowed->getParentComponent())
                parent->removeChildComponent (borrowed);
        }
    owned.clear (true);
}

// Walks the whole subtree, root included, whoever owns the components in it.
void MainLayout::dropAllPositioners (juce::Component& root)
{
    SxBounds::dropPositioner (root);
    for (auto* child : root.getChildren())
        dropAllPositioners (*child);
}

// Three groups in the standalone program give the height with categories; the same three in a
// hand-over host, or a single group anywhere, give the height without.
int MainLayout::browserHeight (int numGroups, bool handOverHost)
{
    return numGroups > 1 && ! handOverHost ? PresetManager::heightWithCategories : PresetManager::heightWithoutCategories;
}

// Goes through the same float cast as the value layoutSplit() writes, so a stored share reads back
// unchanged. The default -0.25 is exact in 32 bits and loses nothing.
double MainLayout::storedLayerShare (SettingsStore& settings)
{
    return (double) (float) settings.getDoubleValue ("layerSplitterBarSize", defaultLayerShare);
}

double MainLayout::storedControlShare (SettingsStore& settings)
{
    return (double) (float) settings.getDoubleValue ("controlSplitterBarSize", defaultControlShare);
}

// Call it once: isBuilt() turns true when buildRightPanel() sets outerPanel. The size is set
// before any widget is made, so the expressions have a real parent size to work with. A resize
// that reaches layoutSplit() during the build returns early there, since the parts of the split
// are still missing.
void MainLayout::build (const LayerGroupSummary& groups)
{
    jassert (! isBuilt());
    constexpr int startWidth = 1024, startHeight = 768;
    owner.setSize (startWidth, startHeight);

    auto& settings = host.getUserSettings();
    settings.setValue ("freshProject", true);
    settings.saveIfNeeded();
    host.showTooltips (settings.getBoolValue ("showToolTips", true));

    buildTopBar();
    buildTopBarButtons();
    buildStyleBrowser (groups);
    buildRightPanel (groups);
    buildArrows();
    styleBrowser->toFront (false);
    buildSubToolBar();

    if (auto* view = host.getDocument())
    {
        // The "left" and "top" terms cancel out, so the right edge is the panel's left edge plus 1
        // and the bottom edge is the browser's top plus 1. At 1024 by 768, with both still outside
        // the window, the view runs from 0, 30 to 1025, 769. It grows and shrinks as either of
        // them slides.
        SxBounds::set (*view, "0, subToolBarComp.height + subToolBarComp.top, "
                              "left + effectControlComponent.left - left + 1, "
                              "top + presetControlComponent.top - top + 1");
    }
    // Raised again after the other builders, whose widgets were added in front of it. Passing
    // false leaves the keyboard focus alone.
    if (auto* shadow = owner.findChildWithID ("topBarShadow"))
        shadow->toFront (false);

    buildPanTool();
    host.disableControls();

    // Before the window shows nobody can take the focus; the timer tries again.
    if (owner.isShowing())
    {
        owner.grabKeyboardFocus();
        host.focusDocumentView();
    }
    startTimer (focusTimer, focusDelayMs);
}

void MainLayout::timerCallback (int timerId)
{
    // Stopped first, so the timer asks for the focus once, about 600 ms after the build, and does
    // not take it from the user again.
    stopTimer (timerId);
    if (timerId == focusTimer)
        host.focusDocumentView();
}

// A pure move, as when the panel slides in or out, carries the children along and needs no new
// split. Only a change of size does.
void MainLayout::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // The right-hand panel is the one component this listens to.
    if (wasResized && &component == outerPanel)
        layoutSplit (false);
}

void MainLayout::buildTopBar()
{
    auto* bar = own (std::make_unique<SxColorComponent>());
    nameIt (*bar, "topBar");
    bar->setColour (topBarColour);
    place (owner, *bar, "0, 0, left+parent.width, top+33");
    topBar = bar;

    auto* shadow = own (std::make_unique<juce::ImageComponent> ("topBarShadow"));
    shadow->setComponentID ("topBarShadow");
    shadow->setImage (kitimages::get ("bar_top-shadow"), juce::RectanglePlacement::stretchToFit);
    // The bar's height is read once, here, and goes into the text as a fixed number: 33 puts the
    // shadow at y 33 to 41.
    place (owner, *shadow, "0, " + juce::String (bar->getHeight()) + ", topBar.width, top+8");
    shadow->toBehind (bar);
    shadow->setEnabled (false);
    // Drawn over the top edge of the document view: it takes no pointer from it.
    shadow->setInterceptsMouseClicks (false, false);
}

void MainLayout::buildTopBarButtons()
{
    // Kinds 5 and 6 count as no host here: they open and save files themselves.
    const bool anyHost = host.isHostMode (1);
    using Actions = ButtonActions;

    // The loop below turns each row into a button. The names double as component IDs and also pick
    // the special cases, so renaming a row means changing the comparisons in the loop too.
    const TopBarButton buttons[] = {
        { "getPhotoButton", "tool_get-photo", "16, 1, left + 50, top + 30", "Load a photo from your hard drive. ",
          &Actions::getPhoto },
        { "savePhotoButton", "tool_save", "82, 1, left + 50, top + 30", "Save your image to your hard drive.",
          &Actions::savePhoto },
        { "cropButton", "tool_crop", centreRow ("- 188 + 165"), "Cut off unwanted areas around the image.",
          &Actions::crop },
        { "undoButton", "tool_undo", centreRow ("- 146 + 165 + 20"), "Undo the last edit", &Actions::undo },
        { "zoomInButton", "tool_zoom-in", centreRow ("- 104 + 165 + 40"), "Zoom in to examine small details." },
        { "zoomOutButton", "tool_zoom-out", centreRow ("- 20 + 165 + 80"),
          "Zoom Out to view a larger proportion of your image." },
        { "redoButton", "tool_redo", centreRow ("+ 22 + 165 + 100"), "Redo the last edit that was undone.",
          &Actions::redo },
        { "originalButton", "tool_original", centreRow ("+ 64 + 165 + 120"),
          "Hold down to view the original image for a quick comparison." },
        { "infoButton", "tool_info", "parent.width - 180, 1, left + 50, top + 30",
          "Opens the Info Page for this product. Internet connection required to view Info Page using web browser.",
          &Actions::info },
        { "productsButton", "tool_products", "parent.width - 126, 1, left + 50, top + 30", "Takes you to our website.",
          &Actions::products },
        { "newsButton", "tool_news", "parent.width - 234, 1, left + 50, top + 30", "Shows the Latest News.", &Actions::news },
        { "randomizeButton", "tool_randomize", "parent.width - 68, 1, left + 50, top + 30",
          "Randomizes the Styles. This feature creates thousands of variations by switching 'Styles' and adjusting their settings." },
    };

    for (const auto& spec : buttons)
    {
        const juce::String name (spec.name);
        // Under a host this row takes a path of its own and skips the rest of the loop. The button
        // keeps the same ID and the same savePhoto action, so the main component handles both
        // forms alike.
        if (name == "savePhotoButton" && anyHost)
        {
            // Hosts get their image back through a captioned button instead of the save icon.
            const bool handOver = isHandOverHost (host.isHostMode);
            juce::String tooltip = "Apply your image back to Host.";
            if (host.isHostMode (4))
                tooltip = "Apply your image back to Lightroom.";
            else if (host.isHostMode (3))
                tooltip = "Apply your image back to Aperture.";
            else if (host.isHostMode (8))
                tooltip = "Apply your image back to Photos.";
            auto* apply = own (std::make_unique<SxRoundRectangleButton> (
                name, "Apply to Photo", tooltip, handOver ? 0 : 1, applyOutline, applyDownOutline, applyFill, applyDownFill));
            apply->setComponentID (name);
            wire (*apply, spec.action);
            place (owner, *apply, "15, 5, left + 130, top + 24");
            continue;
        }

        // Held as the base type, because the news button is a different class from the others.
        std::unique_ptr<SxMainMenuButton> made;
        if (name == "newsButton")
            made = std::make_unique<SxNotifyButton> (name, kitimages::get (spec.icon), spec.tooltip);
        else
            made = std::make_unique<SxMainMenuButton> (name, kitimages::get (spec.icon), spec.tooltip);
        auto* button = own (std::move (made));
        button->setComponentID (name);

        // If there is no document view at build time, the button gets no click handler at all.
        // Otherwise the lambda keeps a SafePointer, which turns null when the view is deleted, and
        // the click then does nothing.
        if (name == "zoomInButton" || name == "zoomOutButton")
        {
            // The view zooms itself; it may go before the top bar's buttons.
            if (juce::Component::SafePointer<GenericAppDocument> view = host.getDocument(); view != nullptr)
                button->onClick = [view, in = name == "zoomInButton"]
                {
                    if (view != nullptr)
                        in ? view->zoomIn() : view->zoomOut();
                };
        }
        else if (spec.action != nullptr) // the original button reports its press and release itself
            wire (*button, spec.action);

        // Under a host the photo comes from outside, so loading and cropping are hidden. The news
        // and randomize buttons start hidden everywhere, but they are still children with bounds
        // and can be shown later.
        bool shown = true;
        if (name == "getPhotoButton" || name == "cropButton")
            shown = ! anyHost;
        else if (name == "newsButton" || name == "randomizeButton")
            shown = false;
        place (owner, *button, spec.bounds, shown);

        if (name == "cropButton")
            button->setEnabled (false);
        // The action is looked up at each change, so it can be set after the build. The button is
        // passed along so that the action can read its state.
        if (name == "originalButton")
            button->onPressChanged = [this, button]
            {
                if (actions.original != nullptr)
                    actions.original (*button);
            };
    }
}

void MainLayout::buildStyleBrowser (const LayerGroupSummary& groups)
{
    // The main component owns the browser and the layer list; the layout places them.
    styleBrowser = host.getStyleBrowser();
    if (styleBrowser == nullptr)
        return;
    // The right-hand panel and the document view tie their bottom edges to this ID, so it has to
    // be set before either is placed.
    nameIt (*styleBrowser, "presetControlComponent");
    // The browser keeps the callbacks the main component gave it: the main
    // component's own ones do nothing, so a style click would be lost.
    const int height = browserHeight (groups.numGroups, isHandOverHost (host.isHostMode));
    // The top edge is at parent.height, so the browser starts just below the window and stays out
    // of sight until something moves it up.
    place (owner, *styleBrowser, "0, parent.height, left + parent.width, top + " + juce::String (height));
    styleBrowser->buildPanel();
    if (groups.numGroups > 1)
    {
        styleBrowser->setPanelTitle (groups.currentName);
        styleBrowser->selectCategory (groups.currentIndex);
    }
}

void MainLayout::buildRightPanel (const LayerGroupSummary& groups)
{
    auto* outer = own (std::make_unique<SxColorComponent>());
    nameIt (*outer, "effectControlComponent");
    outer->setColour (panelColour);
    // The left edge is at parent.width, so the panel starts just right of the window. Its bottom
    // follows the browser's top: at a window height of 768 with the browser down, it is 768 - 33 =
    // 735 high.
    place (owner, *outer, "parent.width, topBar.height, left + 256, presetControlComponent.top");
    outerPanel = outer;

    auto* title = own (std::make_unique<SxColorComponent>());
    title->setColour (stripColour);
    place (*outer, *title, "0,0,parent.width, 30");
    // Added after the panel has its first bounds. Resizes before the list, the area and the bar
    // all exist end at the null checks in layoutSplit().
    outer->addComponentListener (this);

    if (auto* layers = host.getLayerList())
    {
        nameIt (*layers, "layerContainer");
        // A starting half only. In a panel 735 high the list ends at 363.5, the bar fills the next
        // 8 pixels and the adjustment area begins at 371.5. layoutSplit() later replaces all
        // three. Without a layer list, layerList stays null and the split is never laid out.
        place (*outer, *layers, "0, 0, parent.width, parent.height/2 - 4");
        layers->update();
        layerList = layers;
    }

    auto* inner = own (std::make_unique<SxComponent> ("effectControlComponent"));
    inner->setComponentID ("effectControlComponent");
    place (*outer, *inner, "0, parent.height/2 + 4, left + parent.width, parent.height");
    adjustArea = inner;

    auto* tabTitle = own (std::make_unique<SxColorComponent>());
    nameIt (*tabTitle, "effectTabSegmentTitleBar");
    tabTitle->setColour (stripColour);
    place (*inner, *tabTitle, "0,0,parent.width,30");

    // The adjust panel finds the tab bar and the caption by these names and
    // makes the tab controller below the bar when a layer is first shown.
    auto* tabs = own (std::make_unique<SxTabSegmentController>());
    tabs->setName ("segmentController");
    tabs->centred = false;
    // Leaves 62 pixels on the left for the caption; in a 256-wide panel the tabs get the other
    // 194.
    place (*inner, *tabs, "62, 0, left + parent.width - 62, 30");
    tabBar = tabs;

    auto* caption = own (std::make_unique<SxLabel> ("captionLabel", "ADJUST"));
    caption->setFont (juce::Font (14.0f, juce::Font::plain));
    caption->setJustificationType (juce::Justification::centredLeft);
    caption->setColour (juce::Label::textColourId, juce::Colours::white);
    // The caption's box reaches to x 300, right across the tab bar, so it must let clicks through
    // to the tabs.
    caption->setInterceptsMouseClicks (false, false);
    place (*inner, *caption, "2,3, 300, top + 23");

    auto* randomize = own (std::make_unique<SxImageButton> ("randomizeEffectButton"));
    randomize->setComponentID ("randomizeEffectButton");
    setPlainImages (*randomize, true, kitimages::get ("tool_random-style_light"),
                    kitimages::get ("tool_random-style-hover_light"), kitimages::get ("tool_random-style-hover"));
    randomize->setTooltip ("Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
    wire (*randomize, &ButtonActions::randomizeEffect);
    // The button covers x 206 to 250 of a 256-wide panel, on top of the tab bar, and has to stay
    // in front of it to be clicked.
    randomize->setAlwaysOnTop (true);
    // Hidden only when the group has exactly one layer type; the summary's default of 0 shows it.
    place (*inner, *randomize, "parent.width - 50, -7, left + 44, top + 44", groups.currentLayerTypes != 1);
    randomizeEffectButton = randomize;

    // The bar keeps a pointer to split and acts on item 1, so split must outlive it.
    auto* bar = own (std::make_unique<SplitResizerBar> (split, owner));
    place (*outer, *bar, "0, parent.height / 2 -4, parent.width, top + 8");
    resizerBar = bar;

    auto& settings = host.getUserSettings();
    // Negative sizes are shares of the total height, positive ones are pixels. In a panel 735
    // high, the list and the area can each go from about 184 pixels (25%) to 588 (80%), while the
    // bar is fixed at 8. The indices 0, 1 and 2 must match the order of the array in
    // layoutSplit().
    split.setItemLayout (0, smallestShare, largestShare, storedLayerShare (settings));
    split.setItemLayout (1, barHeight, barHeight, barHeight);
    split.setItemLayout (2, smallestShare, largestShare, storedControlShare (settings));
}

void MainLayout::buildArrows()
{
    // The starting alpha matches the panel being out of sight: the arrow that hides it is made
    // fully transparent, the one that shows it opaque. Both are wired and placed from the start.
    auto makeArrow = [this] (const juce::String& name, const juce::String& imageName, const juce::String& bounds,
                             const juce::String& tooltip, float alpha, ButtonActions::Action ButtonActions::* action)
    {
        auto* arrow = own (std::make_unique<SxImageButton> (name));
        arrow->setComponentID (name);
        const auto image = kitimages::get (imageName);
        arrow->setImages (true, false, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
        owner.addAndMakeVisible (*arrow);
        arrow->setAlpha (alpha);
        wire (*arrow, action);
        SxBounds::set (*arrow, bounds);
        arrow->setTooltip (tooltip);
        return arrow;
    };
    arrowRightButton = makeArrow ("arrowRightButton", "ui_arrow-right", "parent.width - 256 - 33, 33, left + 41, top + 30",
                                  "Click to hide the Adjust Tab.", 0.0f, &ButtonActions::hidePanel);
    leftArrowButton = makeArrow ("leftArrowButton", "ui_arrow-left", "parent.width - 35, 33, left + 41, top + 30",
                                 "Click to show the Adjust Tab.", 1.0f, &ButtonActions::showPanel);
    leftArrowButton->setEnabled (true);
}

void MainLayout::buildSubToolBar()
{
    auto* strip = own (std::make_unique<SxColorComponent>());
    nameIt (*strip, "subToolBarComp");
    strip->setColour (stripColour);
    place (owner, *strip, "0, " + juce::String (topBarHeight) + ", effectControlComponent.left, top+30");
    // Needs topBar, so buildTopBar() must have run. The bar is 33 high and the strip 30, so once
    // moved to y 0 the strip is fully covered, and the view's top edge lands at y 30.
    strip->toBehind (topBar);
    // Hidden behind the top bar for good: the view's top edge is tied to it.
    SxBounds::set (*strip, "0, 0, effectControlComponent.left, top+30");

    auto* holder = own (std::make_unique<juce::Component> ("subToolInsideControlComponent"));
    holder->setComponentID ("subToolInsideControlComponent");
    // Starts at y 34, one pixel below the top bar, and is 29 high. The right edge follows the
    // panel's left edge, so the holder narrows when the panel slides in.
    place (owner, *holder, "0, 1+" + juce::String (topBarHeight) + ", left + effectControlComponent.left - left, top+29");
    holder->toBehind (topBar);
    // The holder lies over the top strip of the document view, in front of it:
    // only the widgets put into it take the pointer, the view's own children
    // under it (the colour selection's "Remove Selection" button) get the rest.
    holder->setInterceptsMouseClicks (false, true);
}

void MainLayout::buildPanTool()
{
    auto* pan = own (std::make_unique<SxPanTool> ("panTool", kitimages::get ("tool_pan-clear"),
                                                  kitimages::get ("tool_pan-hover"), kitimages::get ("tool_pan-down")));
    pan->setComponentID ("panTool");
    // The offset adds up to 163, which is x 482 in a window 1024 wide: the slot the button table
    // leaves free between zoom in at 420 and zoom out at 544.
    place (owner, *pan, centreRow ("- 62 + 165 + 60"));
    // Its button switches it on and off through the main component, as a layer's tools do.
    pan->shell = &host.toolShell;
    pan->setTooltip ("Use this to move the image within the app.");
    panTool = pan;
    host.toolShell.setActiveTool (pan, false);
}

void MainLayout::wire (juce::Button& button, ButtonActions::Action ButtonActions::* action)
{
    button.onClick = [this, &button, action]
    {
        // An empty action tests false and the click does nothing. The reference is to the stored
        // function itself, not a copy, so an action must not replace its own entry in actions
        // while it runs.
        if (const auto& run = actions.*action)
            run (button);
    };
}

void MainLayout::layoutSplit (bool store)
{
    if (outerPanel == nullptr || adjustArea == nullptr || layerList == nullptr || resizerBar == nullptr)
        return;
    // The expressions have to go first, or the next resize would put the three parts back to their
    // starting halves.
    SxBounds::dropPositioner (*resizerBar);
    SxBounds::dropPositioner (*adjustArea);
    SxBounds::dropPositioner (*layerList);

    juce::Component* items[] = { layerList, resizerBar, adjustArea };
    // Stacks the items vertically. The final false keeps each one's own x and width, so only the
    // tops and heights change.
    split.layOutComponents (items, 3, 0, 0, outerPanel->getWidth(), outerPanel->getHeight(), true, false);

    if (! store)
        return;
    auto& settings = host.getUserSettings();
    // The manager gives the share back as a negative number: a list 200 pixels high in a panel of
    // 800 is stored as -0.25, the form setItemLayout() takes at the next start.
    settings.setValue ("layerSplitterBarSize", (double) (float) split.getItemCurrentRelativeSize (0));
    settings.setValue ("controlSplitterBarSize", (double) (float) split.getItemCurrentRelativeSize (2));
}

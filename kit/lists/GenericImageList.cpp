/*
 * Builds and runs a picture chooser: a closed thumbnail on the list and a grid of item buttons
 * inside a scroller. buildList places the scroller in a sliding or full-window panel, a call-out
 * panel or the list itself, takes the layout from ImageListGrid and fills in the buttons, so the
 * owner's settings and items must be set before it runs. Clicks arrive in buttonClicked, which
 * opens, closes, cancels or passes an item to chooseItem; that stores selectedIndex and asks
 * panelControl for a report, which comes back through reportChoice. The widgets are raw pointers
 * owned by their parents, and clearList drops them together so that the next build starts afresh.
 */
#include "kit/lists/GenericImageList.h"

#include "kit/buttons/SxCaptionImageButton.h"
#include "core/ContentContainer.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/caches/KeyedImageCache.h"
#include "kit/lists/ListImages.h"
#include "kit/lists/SlidingPanelParts.h"

namespace
{
constexpr float closedNormalOpacity = 0.8f, closedOverOpacity = 0.9f, itemDownOpacity = 0.7f;
constexpr float badgeScale = 0.3f;          // badge side as a share of the thumbnail
constexpr int badgeLabelExtra = 4;
constexpr float badgeFontHeight = 9.0f, titleFontHeight = 14.0f;
constexpr int shadowExtra = 8;              // the shadow image is this much larger than its thumbnail
constexpr int markerInset = 3;              // the selection frame reaches this far outside the thumbnail
constexpr int callOutPanelWidth = 306, callOutPanelHeight = 400;

juce::Component* mainComponent()
{
    auto* shell = KitShell::get();
    return shell != nullptr ? &shell->getMainComponent() : nullptr;
}

// Null both when there is no shell and when the shell has no effect control component, so callers
// keep a fallback.
juce::Component* adjustmentPanel()
{
    auto* shell = KitShell::get();
    return shell != nullptr ? shell->getEffectControlComponent() : nullptr;
}

using slidingpanel::addCaption;
using slidingpanel::addFill;
using slidingpanel::addImage;

// The same picture serves the normal, over and down states, which differ by opacity alone.
void setButtonImage (SxKitImageButton& button, const juce::Image& image, float normal, float over, float down, bool keepProportions)
{
    button.setImages (false, true, keepProportions, image, normal, {}, image, over, {}, image, down, {});
}

/** The file part of a path: after its last '/' or '\', before its last dot. */
juce::String fileStem (const juce::String& path)
{
    // With no separator both searches give -1, so the substring below starts at 0 and keeps the
    // whole text. "a/b\c.tar.png" gives slash 3, name "c.tar.png", last dot 5 and the stem
    // "c.tar".
    const int slash = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    auto name = path.substring (slash + 1);
    const int dot = name.lastIndexOfChar ('.');
    // A name that starts with its last dot, such as ".png", gives an empty stem.
    return dot >= 0 ? name.substring (0, dot) : name;
}
} // namespace

//==============================================================================
ImageListModalContainer::ImageListModalContainer (const juce::String& name, GenericImageList* l)
    : SlidingPanelContainer (name, l != nullptr ? &l->panelController() : nullptr), list (l)
{
}

void WhiteTurquoiseBorderComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colour (78, 191, 208));
    g.drawRect (getLocalBounds().reduced (1), 1);
}

//==============================================================================
GenericImageList::GenericImageList (bool isFullSize, bool callOut, const juce::String& panelBounds, bool cancelToHandler)
    : SxComponent ("ImageListMainComponent"),
      fullSize (isFullSize),
      useCallOut (callOut),
      cancelGoesToHandler (cancelToHandler),
      callOutPanelBounds (callOut && panelBounds.isEmpty() ? juce::String ("0, 0, left + parent.width, top + parent.height") : panelBounds)
{
}

GenericImageList::~GenericImageList()
{
    // Comes first, while the panel that a slide may be moving still exists.
    panelControl.stop();

    if (auto* shell = KitShell::get())
    {
        // An overlay that is still modal has to be taken off the shell before the component behind
        // it is deleted below. The false argument asks whether it is modal at all, not whether it
        // is the frontmost modal one.
        if (panel != nullptr && panel->isCurrentlyModal (false))
            shell->hideOverlay (panel.get());
        if (callOutBox != nullptr && callOutBox->isCurrentlyModal (false))
            shell->hideOverlay (callOutBox.get());
    }
    callOutBox.reset();   // shows the call-out panel without owning it
    callOutPanel.reset();
    panel.reset();        // deletes its children, the scroller among them
}

//==============================================================================
juce::Image GenericImageList::getItemImage (int index) const
{
    // Checked against itemCount, a public field that can differ from the lengths of the lists;
    // hence the further length checks before each list is read.
    if (! juce::isPositiveAndBelow (index, itemCount))
        return {};

    // An empty contentGroup is the switch between the two sources: embedded arrays here, the
    // content container below.
    if (contentGroup.isEmpty())
    {
        if (index < embeddedData.size() && index < embeddedSizes.size())
            return KeyedImageCache::getInstance().getFromMemory (embeddedData[index], embeddedSizes[index]);
        return {};
    }

    if (index >= itemNames.size())
        return {};

    // Keyed by group and name: equal names in two groups are different pictures.
    auto& cache = KeyedImageCache::getInstance();
    const auto key = contentGroup + itemNames[index];
    auto image = cache.getFromKey (key);
    if (image.isNull())
    {
        image = loadContentImage (contentGroup, itemNames[index]);
        cache.addImageToCache (image, key);
    }
    return image;
}

juce::Image GenericImageList::getClosedImage() const
{
    // Null here means an index outside the items or a picture that could not be had; the
    // placeholder then keeps the closed thumbnail from going blank.
    auto image = getItemImage (selectedIndex);
    return image.isValid() ? image : getListImage ("drag-image-here_smaller");
}

void GenericImageList::setClosedImage (const juce::Image& image)
{
    // A null picture leaves the thumbnail as it was, and before addClosedButton has run there is
    // nothing to update.
    if (closedButton != nullptr && image.isValid())
    {
        setButtonImage (*closedButton, image, closedNormalOpacity, closedOverOpacity, 1.0f, false);
        closedButton->repaint();
    }
}

//==============================================================================
void GenericImageList::setContentGroup (const juce::String& group)
{
    // Changes the data alone. A grid that is already built keeps its old buttons until clearList
    // and a new build, and selectedIndex stays as it was.
    itemNames = getContentItemNames (group, false);
    itemCount = itemNames.size();
    contentGroup = group;
}

void GenericImageList::setEmbeddedItems (const juce::StringArray& names, const juce::Array<const void*>& data,
                                         const juce::Array<int>& sizes)
{
    // Clearing the group makes getItemImage read the embedded arrays.
    contentGroup = {};
    itemNames = names;
    embeddedData = data;
    embeddedSizes = sizes;
    // With 5 names, 4 data pointers and 4 sizes the count is 4, so an index below it fits all
    // three lists.
    itemCount = juce::jmin (names.size(), data.size(), sizes.size());
}

void GenericImageList::setColumns (int n)
{
    columns = n;
    // buildList leaves an existing grid alone, so the old one has to go before the new column
    // count can take effect.
    clearList();
    refresh();
}

// With buildItemsOnOpen set, the frame is built without items and then cleared again; what remains
// is the closed thumbnail, brought up to date, and open_ builds the grid later. Otherwise the full
// grid is built, or, if one exists, just its selection is marked again.
void GenericImageList::refresh()
{
    buildList (buildItemsOnOpen);
    if (buildItemsOnOpen)
        clearList();
}

void GenericImageList::reset()
{
    // The item names, the selected index and the closed thumbnail survive this.
    clearList();
}

void GenericImageList::selectByFileName (const juce::String& path)
{
    const auto stem = fileStem (path);
    // The loop runs on after a match, so a later duplicate wins: names a, b, a with the path
    // "x/a.png" select index 2. The comparison is case-sensitive.
    int found = 0;
    for (int i = 0; i < itemNames.size(); ++i)
        if (itemNames[i] == stem)
            found = i;
    setSelectedIndex (found);
}

void GenericImageList::moveSelectionMarkerTo (juce::Component* button)
{
    if (selectionMarker == nullptr || button == nullptr)
        return;
    // A button at (10, 10) puts the frame at (7, 7); addSelectionMarker makes the frame 6 pixels
    // larger than the item, so it overlaps by 3 on each side.
    selectionMarker->setTopLeftPosition (button->getX() - markerInset, button->getY() - markerInset);
    // Buttons added after the marker would otherwise cover it. The false argument leaves keyboard
    // focus where it is.
    selectionMarker->toFront (false);
}

// Stores the index without a range check; the steps that use it test it themselves. It reports
// nothing to the callback, so an owner can call it freely from its own handler.
void GenericImageList::setSelectedIndex (int index)
{
    selectedIndex = index;
    if (juce::isPositiveAndBelow (index, itemButtons.size()))
        moveSelectionMarkerTo (itemButtons[index]);

    // An index outside the items leaves the thumbnail unchanged instead of swapping in the
    // placeholder.
    if (closedButton != nullptr && juce::isPositiveAndBelow (index, itemCount))
        setClosedImage (getClosedImage());

    if (juce::isPositiveAndBelow (index, itemButtons.size()))
    {
        // Open the grid with the chosen thumbnail in view, a row and a half from the top.
        int y = itemButtons[index]->getY();
        // At itemSize 100 the lead is 150: a button at y 420 opens the view at 270, while one at
        // 155 gives 5, which the check below turns into 0.
        const int lead = (int) (1.5 * itemSize);
        if (y > lead)
            y -= lead;
        if (y < 10)
            y = 0;
        // Applied by open_ when the panel slides in.
        savedViewPosition = { 0, y };
    }
}

//==============================================================================
void GenericImageList::buildPanelFrame()
{
    // The sliding panel is 50 pixels wider than its visible 256. That strip stays beyond the
    // window's right edge when the panel is open, so the label and the scroller subtract it from
    // their width.
    const int extra = fullSize ? 0 : panelExtra;
    const auto e = juce::String (extra);

    if (fullSize)
    {
        // A plain component that deletes its children: open_ shows the full-window panel without
        // making it an overlay, unlike the sliding one.
        panel = std::make_unique<SxDeleteChildrenComponent> ("slideComponent");
        if (auto* main = mainComponent())
            main->addAndMakeVisible (panel.get());
    }
    else
    {
        makePanel();
        // Built inside the adjustment panel so the expressions resolve to its size.
        if (auto* host = adjustmentPanel() != nullptr ? adjustmentPanel() : mainComponent())
            host->addAndMakeVisible (panel.get());
    }
    panel->toFront (false);
    // Starts one pixel past the host's right edge, out of sight, while its parts are laid out and
    // the grid is measured. buildList then takes it out of the host.
    SxBounds::set (*panel, "parent.width + 1, 0, left + parent.width + " + e + ", top+parent.height");

    // The three fills (body, 70-pixel foot, 30-pixel title bar) are added before the scroller and
    // the label so that they lie behind them.
    addFill (*panel, "titleBar", juce::Colour (34, 34, 34), "0, 29, left+parent.width + " + e + ", top+parent.height");
    addFill (*panel, "titleBar", juce::Colour (65, 65, 65), "0, parent.height - 70, left+parent.width + " + e + ", top+parent.height");
    addFill (*panel, "titleBar", juce::Colour (65, 65, 65), "0, 0, left+parent.width + " + e + ", top+30");
    addImage (*panel, {}, "bar_top-shadow", "0, 0, left + parent.width, top+8");
    panel->addAndMakeVisible (scroller);
    auto* label = addCaption (*panel, "presetEffectTitleLabel", title, titleFontHeight);
    SxBounds::set (*label, "0, 3, left + parent.width-" + e + "-5, top + 23");
    // Ends 71 pixels above the bottom, which leaves one pixel between the grid and the foot.
    SxBounds::set (*scroller, "2, 35, left + parent.width - " + e + " - 2, parent.height - 71");
}

// The list is its own host here, so it needs its final size before buildList runs: the grid is
// computed from the scroller's size straight after this.
void GenericImageList::buildEmbeddedFrame()
{
    slidingpanel::addInsetFrame (*this, 0, true);
    auto* label = addCaption (*this, "presetEffectTitleLabel", title, titleFontHeight);
    SxBounds::set (*label, "0, 3, left + parent.width, top + 23");
    addAndMakeVisible (scroller);
    SxBounds::set (*scroller, "0, 30, left + parent.width-2, parent.height - 73");
}

void GenericImageList::buildItems()
{
    // Bounded by the cells as well, so a grid with fewer cells than items leaves the surplus items
    // without a button.
    for (int i = 0; i < itemCount && i < (int) grid.cells.size(); ++i)
    {
        const auto cell = grid.cells[(size_t) i];
        if (showItemShadows)
        {
            // Added before its button, so the shadow lies behind the thumbnail.
            auto* shadow = addImage (*insideComponent, {}, "shadow-preset", {});
            shadow->setBounds (cell.x, cell.y, itemSize + shadowExtra, itemSize + shadowExtra);
        }

        const int offset = framedItems ? ImageListGrid::framedOffset : 0;
        auto* button = &addItemButton (i, getItemImage (i), 1.0f, itemDownOpacity,
                                       { cell.x + offset, cell.y + offset, itemSize, itemSize });

        if (showNumbers)
        {
            // At itemSize 100 the circle is 30 pixels across and its label 34 by 30; the extra
            // width gives numbers of several digits more room.
            const int badge = (int) ((float) itemSize * badgeScale);
            auto* circle = addImage (*button, {}, "Thumbnail_Number-Circle", {});
            circle->setSize (badge, badge);
            circle->setCentrePosition (button->getLocalBounds().getCentre());
            auto* number = addCaption (*button, "numberLabel", juce::String (i + 1), badgeFontHeight);
            number->setMinimumHorizontalScale (0.65f);
            number->setSize (badge + badgeLabelExtra, badge);
            number->setCentrePosition (button->getLocalBounds().getCentre());
        }

        // One marker serves the whole grid. It starts at the first cell, and setSelectedIndex
        // moves it at the end of buildList; an empty list has none, which moveSelectionMarkerTo
        // allows for.
        if (i == 0)
            addSelectionMarker (cell);
    }
}

SxScroller& GenericImageList::makeScroller()
{
    // Clicks on the list's bare area fall through to what lies beneath it, while its children
    // still receive theirs.
    setInterceptsMouseClicks (false, true);
    // Overwrites the pointer without deleting an earlier scroller, so it may be called only when
    // none is left, as buildList makes sure through isBuilt.
    scroller = new SxScroller ("ImageListScroller");
    scroller->setComponentID ("scrollerComponent");
    return *scroller;
}

juce::Component& GenericImageList::makeInsideComponent (int width, int height)
{
    // Nobody owns this component until it is handed to the scroller with setViewedComponent.
    insideComponent = new SxDeleteChildrenComponent ("insideComponent");
    insideComponent->setSize (width, height);
    insideComponent->setVisible (true);
    return *insideComponent;
}

juce::Component& GenericImageList::makePanel()
{
    // Destroys the old panel before the new one is constructed; assigning directly would have both
    // alive for a moment.
    panel.reset();
    panel = std::make_unique<ImageListModalContainer> ("slideComponent", this);
    return *panel;
}

// Must run once for a list: the button belongs to the list and survives clearList, so buildList
// tests closedButton before calling this.
SxKitImageButton& GenericImageList::addClosedButton()
{
    closedButton = new SxKitImageButton ("ImageButtonClosed");
    closedButtonOpens = true;
    addAndMakeVisible (closedButton);
    setButtonImage (*closedButton, getClosedImage(), closedNormalOpacity, closedOverOpacity, 1.0f, false);
    closedButton->addListener (this);
    return *closedButton;
}

// The index serves just as the button's name. chooseItem finds the item by the button's position
// in itemButtons, so calls have to come in item order, and after makeInsideComponent.
SxKitImageButton& GenericImageList::addItemButton (int index, const juce::Image& image, float overOpacity,
                                                   float downOpacity, juce::Rectangle<int> bounds)
{
    // A caption button deletes the number badges attached to it.
    auto* button = new SxCaptionImageButton (juce::String (index));
    setButtonImage (*button, image, 1.0f, overOpacity, downOpacity, true);
    button->setBounds (bounds);
    button->addListener (this);
    itemButtons.add (button);
    insideComponent->addAndMakeVisible (button);
    return *button;
}

void GenericImageList::addSelectionMarker (juce::Point<int> cell)
{
    selectionMarker = addImage (*insideComponent, {}, "ImageListBorder", {});
    // A cell at (10, 10) with itemSize 100 gives a frame at (7, 7) of 106 by 106.
    selectionMarker->setBounds (cell.x - markerInset, cell.y - markerInset,
                                itemSize + 2 * markerInset, itemSize + 2 * markerInset);
    selectionMarker->setVisible (showSelectionMarker);
}

void GenericImageList::removeAutoCloseCheckbox()
{
    // The member is null before the deletion starts, and open_ skips a null checkbox. Deleting the
    // component also takes it out of its parent.
    delete std::exchange (autoCloseCheckbox, nullptr);
}

void GenericImageList::buildBottomControls()
{
    // Exactly one of these can be true. A call-out has neither, and nor does a bare list whose
    // cancel does not go to a handler.
    const bool slidingPanel = ownsPanel && ! useCallOut && panel != nullptr;
    const bool embedded = ! ownsPanel && cancelGoesToHandler;
    // Built only where it is shown; elsewhere it would belong to nobody.
    if (! slidingPanel && ! embedded)
        return;

    auto& host = slidingPanel ? *panel : static_cast<juce::Component&> (*this);
    const auto normal = getListImage ("butn_iphone-dialog"), down = getListImage ("butn_iphone-dialog-down");
    // Full-window, the button takes half the picture's pixel size. On the sliding panel it is 92
    // by 31 and moved left by 25, half of the hidden 50 pixels: with a width of 306, 153 - 46 - 25
    // gives x 82, which centres it at 128 in the visible 256.
    const auto bounds = fullSize ? "(parent.width / 2) - (width / 2), parent.height - 31 - 17, left + "
                                       + juce::String (normal.getWidth() / 2) + ", top + " + juce::String (normal.getHeight() / 2)
                                 : juce::String ("(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31");
    cancelButton = slidingpanel::addCloseButton (host, normal, down, bounds, this);

    if (slidingPanel && ! fullSize)
        autoCloseCheckbox = slidingpanel::addAutoCloseCheckbox (*panel, this);
}

// With framesOnly the hosts, the scroller and the grid measurements are made but no item buttons
// or bottom controls. On a list that is already built, just the last steps run: the panel is
// detached and the selection marked again.
void GenericImageList::buildList (bool framesOnly)
{
    if (! isBuilt())
    {
        makeScroller().setInterceptsMouseClicks (true, true);

        if (ownsPanel)
        {
            // The closed thumbnail outlives clearList, so its shadow and border are made along
            // with it on the first build and not again.
            if (closedButton == nullptr)
            {
                addImage (*this, {}, "shadow-image-list", "2, 2, left + parent.width - 2, top + parent.height - 2");
                auto* border = new WhiteTurquoiseBorderComponent ("TempImageComp");
                border->setInterceptsMouseClicks (false, false);
                addAndMakeVisible (border);
                SxBounds::set (*border, "0, 0, left + parent.width, top + parent.height");
                // Inset by 2 pixels on each side, so the white and turquoise lines of the border
                // stay visible around it.
                SxBounds::set (addClosedButton(), "2, 2, left + parent.width - 4, top + parent.height - 4");
            }
            // The new scroller has no parent yet, so emptying and replacing the old panel does not
            // delete it.
            if (panel != nullptr)
                panel->deleteAllChildren();

            if (useCallOut)
            {
                cancelGoesToHandler = false;
                callOutPanel = std::make_unique<SxPanelComponent> (false, false);
                // The size has to be fixed before the scroller is placed, since the grid is
                // measured from the scroller.
                callOutPanel->setSize (callOutPanelWidth, callOutPanelHeight);
                callOutPanel->setTitle (title);
                callOutPanel->buildPanel();
                callOutPanel->addAndMakeVisible (scroller);
                SxBounds::set (*scroller, "0, 27, left + parent.width, top + parent.height - 41");
            }
            else
            {
                panel.reset();
                buildPanelFrame();
            }
        }
        else if (cancelGoesToHandler)
        {
            buildEmbeddedFrame();
        }
        else
        {
            addAndMakeVisible (scroller);
            SxBounds::set (*scroller, "0, 0, left + parent.width, top +parent.height");
        }

        // Needs the scroller placed in its host by now, because its width and height decide the
        // layout. The results are written back to columns and itemSize, so a later build starts
        // from the computed columns.
        grid = ImageListGrid::compute (scroller->getWidth(), scroller->getHeight(), columns, rows, itemCount, framedItems);
        singleRow = grid.singleRow;
        columns = grid.columns;
        itemSize = grid.itemSize;

        // A provisional height of two item heights for each item; once the buttons exist, the
        // grid's real content size replaces it.
        makeInsideComponent (scroller->getWidth(), 2 * itemCount * itemSize);

        if (! framesOnly)
        {
            buildItems();
            buildBottomControls();
            insideComponent->setSize (singleRow ? grid.contentWidth : scroller->getWidth(), grid.contentHeight);
        }

        if (singleRow)
        {
            scroller->setHorizontal (true);
            scroller->setScrollBarsShown (false, true);
            scroller->setScrollBarThickness (5);
            // Shrinks the scroller to its content: with one row, a gap of 10 and itemSize 100 the
            // height is 10 * 3 + 100 = 130.
            scroller->setSize (scroller->getWidth(), grid.gap * (rows + 2) + rows * itemSize);
        }
        else
        {
            scroller->setHorizontal (false);
            scroller->setScrollBarsShown (true, false);
            scroller->setScrollBarThickness (10);
        }
        // The true argument passes ownership: deleting the scroller now deletes the grid content
        // with its buttons and marker.
        scroller->setViewedComponent (insideComponent, true);
        savedViewPosition = scroller->getViewPosition();
        // Lets the scroller hear mouse events that land on the thumbnails; the true argument
        // includes nested children.
        insideComponent->addMouseListener (scroller, true);
    }

    // The host was needed just to resolve the bounds. The panel stays parentless until open_ adds
    // it to the main component.
    if (panel != nullptr && panel->getParentComponent() != nullptr)
        panel->getParentComponent()->removeChildComponent (panel.get());
    setSelectedIndex (selectedIndex);
}

void GenericImageList::clearList()
{
    // A running slide would otherwise go on moving a panel that is deleted below.
    panelControl.cancelSlide();
    if (ownsPanel)
    {
        if (panel != nullptr)
        {
            if (auto* shell = KitShell::get(); shell != nullptr && panel->isCurrentlyModal (false))
                shell->hideOverlay (panel.get());
            panel.reset();
        }
        callOutBox.reset();
        callOutPanel.reset();
    }
    else
    {
        // Without a panel of its own the list is the scroller's parent, so the scroller is deleted
        // directly and takes the grid content with it.
        delete scroller;
    }
    // With the scroller null and itemButtons empty, isBuilt gives false and the next buildList
    // makes new widgets. closedButton is left alone, since the list still shows it.
    scroller = nullptr;
    insideComponent = nullptr;
    itemButtons.clear();
    selectionMarker = nullptr;
    cancelButton = nullptr;
    autoCloseCheckbox = nullptr;
}

juce::Component* GenericImageList::addFrameImage (juce::Component& parent, const juce::String& name,
                                                  const juce::String& imageName, const juce::String& bounds)
{
    return addImage (parent, name, imageName, bounds);
}

juce::Component* GenericImageList::addFrameFill (juce::Component& parent, const juce::String& name, juce::Colour colour,
                                                 const juce::String& bounds)
{
    return addFill (parent, name, colour, bounds);
}

juce::Label* GenericImageList::addFrameCaption (juce::Component& parent, const juce::String& name,
                                                const juce::String& text, float fontHeight)
{
    return addCaption (parent, name, text, fontHeight);
}

//==============================================================================
bool GenericImageList::autoCloseWanted() const
{
    return slidingpanel::autoCloseWanted();
}

// Where the panel waits, just past the right edge: a main component 1000 wide gives x 1001, y 33
// and width 306. The height follows the adjustment panel, or is 256 when there is none.
juce::Rectangle<int> GenericImageList::closedPanelBounds() const
{
    auto* main = mainComponent();
    const int mainWidth = main != nullptr ? main->getWidth() : 0;
    if (fullSize)
        return { mainWidth + 1, 0, mainWidth, main != nullptr ? main->getHeight() : 0 };
    auto* adjustment = adjustmentPanel();
    return { mainWidth + 1, panelTop, panelWidth + panelExtra, adjustment != nullptr ? adjustment->getHeight() : panelWidth };
}

void GenericImageList::toggle()
{
    // Does nothing until a build has made the closed thumbnail.
    if (closedButton != nullptr)
        buttonClicked (closedButton);
}

void GenericImageList::open_()
{
    if (buildItemsOnOpen)
        buildList (false);

    auto* shell = KitShell::get();
    if (shell == nullptr)
        return;

    if (useCallOut)
    {
        // A call-out panel exists only after a build with ownsPanel set, which also makes
        // closedButton, so the thumbnail can be used below.
        if (callOutPanel == nullptr)
            return;
        callOutBox.reset();
        auto& main = shell->getMainComponent();
        // Turns the thumbnail's area into the main component's coordinates, which the call-out box
        // uses to place itself.
        const auto area = main.getLocalArea (closedButton, closedButton->getLocalBounds());
        callOutBox = std::make_unique<SxCallOutBox> (*callOutPanel, area, &main, false);
        // Without an owner the box could not tell controlChanged that it closed.
        callOutBox->owner = this;
        shell->showOverlay (callOutBox.get(), false);
        panelControl.setOpen (true);
        return;
    }

    // A click during a slide is ignored, so one animation cannot start on top of another.
    if (panel == nullptr || isSliding())
        return;

    auto& main = shell->getMainComponent();
    const auto start = closedPanelBounds();
    main.addAndMakeVisible (panel.get());
    // The panel must already be a child of main, as the expressions are resolved against its
    // parent. They repeat closedPanelBounds, whatever place the panel had while it was built.
    SxBounds::set (*panel, juce::String (start.getX() - 1) + " + 1, " + juce::String (start.getY()) + ", left + "
                             + juce::String (fullSize ? main.getWidth() : panelWidth) + " + " + juce::String (fullSize ? 0 : panelExtra)
                             + ", top + " + juce::String (start.getHeight()));
    panelControl.listenForEscape (*panel);
    panel->setWantsKeyboardFocus (true);
    // JUCE expects a component to be on screen before it grabs the focus.
    if (panel->isShowing())
        panel->grabKeyboardFocus();
    // Lets the animation move the panel without a bounds expression holding it in place;
    // slideInEnded sets a new one.
    SxBounds::dropPositioner (*panel);

    const int duration = fullSize ? 0 : slideMs;
    const int extra = fullSize ? 0 : panelExtra;
    // For a main width of 1000 the sliding panel goes from 1001 to 1001 + 50 - 306 - 1 = 744,
    // which shows 256 pixels. Full-window it is 1001 - 1000 - 1 = 0.
    panelControl.slideIn (*panel, panel->getBounds().withX (panel->getX() + extra - panel->getWidth() - 1), duration);
    scroller->setViewPosition (savedViewPosition);

    closedButton->setName ("ImageButtonOpened");
    closedButtonOpens = false;
    if (! fullSize)
        shell->showOverlay (panel.get(), false);
    if (autoCloseCheckbox != nullptr)
        autoCloseCheckbox->setChecked (autoCloseWanted());
}

void GenericImageList::close()
{
    if (panel == nullptr || isSliding())
        return;

    auto* main = mainComponent();
    SxBounds::dropPositioner (*panel);
    // The way back from the open place: 744 + 257 = 1001 for the sliding panel, 0 + 1001 for the
    // full window at a main width of 1000.
    const int distance = fullSize ? (main != nullptr ? main->getWidth() : 0) + 1 : panelWidth + 1;
    panelControl.slideOut (*panel, panel->getBounds().withX (panel->getX() + distance), fullSize ? 0 : slideMs);
    if (closedButton != nullptr)
        closedButton->setName ("ImageButtonClosed");
    closedButtonOpens = true;
}

void GenericImageList::dismiss()
{
    close();
}

// Replaces the animated position with expressions, so the open panel follows changes of the
// window's size. The numbers 256, 33 and 50 repeat panelWidth, panelTop and panelExtra and must
// change along with them.
void GenericImageList::slideInEnded()
{
    if (panel != nullptr)
        SxBounds::set (*panel, fullSize ? juce::String ("0, 0, left + parent.width, top + parent.height")
                                        : "parent.width - 256, 33, left + 256 + 50, top + effectControlComponent.height");
}

void GenericImageList::slideOutEnded()
{
    if (panel != nullptr)
    {
        panel->setBounds (closedPanelBounds());
        if (auto* parent = panel->getParentComponent())
            parent->removeChildComponent (panel.get());
        if (auto* shell = KitShell::get())
            shell->hideOverlay (panel.get());
    }
    // Has to come last, since clearList deletes the panel used above. The next open_ builds the
    // grid again.
    if (buildItemsOnOpen)
        clearList();
}

// Called by panelControl after the click has returned. It passes the index selected at that
// moment, so a further choice made before the report is the one the owner hears of.
void GenericImageList::reportChoice()
{
    if (callback != nullptr)
        callback->imageListItemChosen (this, selectedIndex);
}

//==============================================================================
void GenericImageList::chooseItem (juce::Button* button)
{
    // Kept so that a grid that is not rebuilt in between reopens where the user left it.
    if (scroller != nullptr)
        savedViewPosition = scroller->getViewPosition();
    // Item buttons are made in item order after each clear: the position is the item.
    selectedIndex = itemButtons.indexOf (static_cast<SxKitImageButton*> (button));
    moveSelectionMarkerTo (button);
    setClosedImage (getItemImage (selectedIndex));

    if (useCallOut)
    {
        panelControl.setOpen (false);
        reportSoon();
        // Comes after the report is queued, because controlChanged destroys the box once it tells
        // of its closing.
        if (callOutBox != nullptr)
            callOutBox->dismiss();
        return;
    }

    // No closed thumbnail means there is no panel to slide away, so the choice is just reported.
    if (closedButton == nullptr)
    {
        reportSoon();
        return;
    }

    if (autoCloseWanted())
    {
        close();
        // The one report comes once the panel has left.
        reportAfterSlide();
        panelControl.setOpen (false);
    }
    else
    {
        reportSoon();
    }
}

void GenericImageList::buttonClicked (juce::Button* button)
{
    // A null button would match closedButton or cancelButton while those are still null.
    if (button == nullptr)
        return;

    if (button == closedButton)
    {
        if (closedButtonOpens)
            open_();
        else
            close();
        return;
    }

    if (button == cancelButton)
    {
        // When cancel goes to a handler but none is set, the click does nothing.
        if (cancelGoesToHandler && cancelHandler != nullptr)
            cancelHandler->buttonClicked (button);
        else if (! cancelGoesToHandler)
            close();
        return;
    }

    if (itemButtons.contains (static_cast<SxKitImageButton*> (button)))
        chooseItem (button);
}

bool GenericImageList::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    return panelControl.keyPressed (key, origin);
}

void GenericImageList::escapePressed()
{
    // Escape takes the same path as a click on cancel, so an embedded list passes it on to its
    // cancelHandler.
    if (cancelButton != nullptr)
        buttonClicked (cancelButton);
    else
        close();
}

void GenericImageList::controlChanged (juce::Component* control)
{
    if (control != nullptr && control == autoCloseCheckbox)
    {
        slidingpanel::storeAutoClose (autoCloseCheckbox->isChecked());
        return;
    }

    // The null test matters: without it a null control would match an empty callOutBox.
    if (control != nullptr && control == callOutBox.get())
    {
        // The call-out closed itself; it touches nothing after telling us.
        if (auto* shell = KitShell::get())
            shell->hideOverlay (callOutBox.get());
        panelControl.setOpen (false);
        callOutBox.reset();
    }
}

/*
 * Shows an image list as a horizontally scrolling strip, each item drawn beforehand into a single
 * bitmap with its shadow and number. buildList() has to run first: it creates the scroller, lets
 * computeStrip() derive the cells from the scroller's height, and adds the buttons. When the list
 * owns a panel, it also builds a closed thumbnail and leaves the panel detached; openDocked() then
 * attaches it near the window's bottom and close() removes it, both without a slide.
 */
#include "kit/lists/SxHorizontalMobileImageList.h"

#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxKitImageButton.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/layout/SxScroller.h"
#include "kit/lists/ListImages.h"

namespace
{
constexpr float closedNormalOpacity = 0.8f, closedOverOpacity = 0.9f;
constexpr float itemOverOpacity = 0.7f, itemDownOpacity = 0.7f;
// Thumbnails are flattened at twice their size, like the interface images.
constexpr int flattenScale = 2;
constexpr int scrollBarThickness = 10;
constexpr int markerInset = 3;            // the selection frame reaches this far outside the thumbnail
constexpr int closedInset = 2;            // the closed thumbnail sits this far inside the list's frame
constexpr int stripExtraHeight = 30;      // room under the strip for its scroll bar
constexpr float titleFontHeight = 14.0f;
} // namespace

SxHorizontalMobileImageList::SxHorizontalMobileImageList()
    : GenericImageList (false, false, "0, 0, left + parent.width, top + parent.height", false)
{
}

// With a height of 100, six items and two rows, the side is 80 and the pitch 95, so the content is
// 3 x 95 + 15 = 300 wide. Cells start at x 15, 110 and 205; the next would start at 300 and end at
// 380, past the width, so the second row begins at x 15, y 100. No items give no cells and a width
// of 15.
SxHorizontalMobileImageList::Strip SxHorizontalMobileImageList::computeStrip (int scrollerHeight, int count, int rows)
{
    Strip s;
    // Zero rows would divide by zero below, and a scroller of 20 pixels or less still gets a side
    // of 1.
    rows = juce::jmax (1, rows);
    s.itemSize = juce::jmax (1, scrollerHeight - heightLoss);
    const int pitch = s.itemSize + gap;
    s.contentWidth = (count / rows) * pitch + firstX;
    s.contentHeight = 2 * count * s.itemSize;

    int x = firstX, y = firstY;
    for (int i = 0; i < count; ++i)
    {
        s.cells.push_back ({ x, y });
        x += pitch;
        if (s.contentWidth < x + s.itemSize)
        {
            x = firstX;
            y += pitch;
        }
    }
    return s;
}

juce::Image SxHorizontalMobileImageList::flattenItem (int index, int side) const
{
    // The margin leaves room for the shadow: a side of 80 gives a box of 88 and a bitmap 176
    // pixels square. The transform lets the drawing below keep to unscaled coordinates.
    const int box = side + thumbMargin;
    juce::Image flat (juce::Image::ARGB, box * flattenScale, box * flattenScale, true);
    juce::Graphics g (flat);
    g.addTransform (juce::AffineTransform::scale ((float) flattenScale));

    if (const auto shadow = kitimages::get ("shadow-preset"); shadow.isValid())
        g.drawImage (shadow, juce::Rectangle<float> (0.0f, 0.0f, (float) box, (float) box));

    // A framed item sits 4 pixels in from each edge of the box; an unframed one starts at the
    // corner and leaves all 8 pixels at its right and bottom.
    const auto at = framedItems ? juce::Point<int> (thumbMargin / 2, thumbMargin / 2) : juce::Point<int>();
    if (const auto item = getItemImage (index); item.isValid())
        g.drawImage (item, juce::Rectangle<int> (at.x, at.y, side, side).toFloat());

    if (showNumbers)
    {
        g.setColour (juce::Colours::white);
        // A side of 80 gives a font height of 13; below 48 the lower limit of 8 takes over.
        g.setFont ((float) juce::jmax (8, side / 6));
        g.drawText (juce::String (index + 1), at.x, at.y, side / 3, side / 4, juce::Justification::centred);
    }
    return flat;
}

//==============================================================================
void SxHorizontalMobileImageList::buildClosedThumbnail()
{
    if (getClosedButton() != nullptr)
        return;

    // Taken as fixed numbers, so the list needs its final size before it is built; only the border
    // added last follows a later resize.
    const auto inside = getLocalBounds().reduced (closedInset);
    addClosedButton().setBounds (inside);

    addFrameImage (*this, {}, "shadow-image-list", {})->setBounds (inside);
    addFrameImage (*this, "TempImageComp", "ImageListBorder", "0, 0, left + parent.width, top + parent.height");
}

void SxHorizontalMobileImageList::buildDockedPanel()
{
    auto& panel = makePanel();

    // Built inside the adjustment panel so the expressions resolve against a real parent.
    auto* shell = KitShell::get();
    auto* host = shell == nullptr ? nullptr
                 : shell->getEffectControlComponent() != nullptr ? shell->getEffectControlComponent()
                                                                 : &shell->getMainComponent();
    if (host != nullptr)
        host->addAndMakeVisible (panel);
    panel.toFront (false);
    SxBounds::set (panel, "parent.width + 1, 0, left + parent.width, top+" + juce::String (panelHeight));

    const auto e = juce::String (frameEdge);
    panel.addAndMakeVisible (SxPanelComponent::makeTile ("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right"));
    // The tile just added is fetched as the last child, so it must be placed before another child
    // goes in.
    SxBounds::set (*panel.getChildComponent (panel.getNumChildComponents() - 1), "0, 0, left+parent.width, top+" + e);
    panel.addAndMakeVisible (SxPanelComponent::makeTile ("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right"));
    SxBounds::set (*panel.getChildComponent (panel.getNumChildComponents() - 1),
                   "0, " + e + ", left + parent.width, top + parent.height - " + e + " - " + e);
    panel.addAndMakeVisible (SxPanelComponent::makeTile ("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right"));
    SxBounds::set (*panel.getChildComponent (panel.getNumChildComponents() - 1), "0, parent.height - " + e + ", left + parent.width, top+" + e);

    addFrameImage (panel, "topInsetImgComp", "ui_inset-rpanel-top", "3, 30, left+parent.width - 6, top+27")->setOpaque (true);
    addFrameFill (panel, {}, juce::Colour (32, 32, 32), "3, 27, left+parent.width - 6, top + parent.height - 5")->setOpaque (true);
    auto* label = addFrameCaption (panel, "presetEffectTitleLabel", title, titleFontHeight);
    SxBounds::set (*label, "0, 3, left + parent.width-5, top + 23");

    panel.addAndMakeVisible (getScroller());
    SxBounds::set (*getScroller(), "3, 27, left+parent.width - 6, top + parent.height - 27 - 5");
}

void SxHorizontalMobileImageList::buildStripItems (const Strip& strip)
{
    for (int i = 0; i < itemCount; ++i)
    {
        const auto cell = strip.cells[(size_t) i];
        // The button's box equals the one flattenItem() draws for, so the bitmap shows at exactly
        // half its pixel size.
        addItemButton (i, flattenItem (i, itemSize), itemOverOpacity, itemDownOpacity,
                       { cell.x, cell.y, itemSize + thumbMargin, itemSize + thumbMargin });
        if (i == 0)
            addSelectionMarker (cell);
    }
}

void SxHorizontalMobileImageList::buildList (bool framesOnly)
{
    if (isBuilt())
    {
        // Already built: the base only re-marks the selection.
        GenericImageList::buildList (framesOnly);
        return;
    }

    // Has to come first, because buildDockedPanel() places this scroller in the panel.
    auto& scroller = makeScroller();

    if (ownsPanel)
    {
        buildClosedThumbnail();
        buildDockedPanel();
    }
    else
    {
        addAndMakeVisible (scroller);
        SxBounds::set (scroller, "0,0, parent.width, parent.height");
        rows = 1;
    }

    if (columns == 0)
        columns = 1;

    // Reads the scroller's height, so its bounds must be set by now. The resulting side replaces
    // whatever itemSize the owner had chosen.
    const auto strip = computeStrip (scroller.getHeight(), itemCount, rows);
    itemSize = strip.itemSize;

    scroller.setViewedComponent (&makeInsideComponent (strip.contentWidth, strip.contentHeight), true);
    scroller.setScrollBarsShown (false, true);
    scroller.setScrollBarThickness (scrollBarThickness);
    scroller.setHorizontal (true);

    if (! framesOnly)
        buildStripItems (strip);

    // The cancel button is never shown here (Escape closes), so none is built.
    if (ownsPanel)
    {
        // Resized only now, after the item side was taken from the earlier height. A side of 80 in
        // one row gives 95 + 30 = 125.
        scroller.setSize (scroller.getWidth(), (itemSize + gap) * juce::jmax (1, rows) + stripExtraHeight);
        auto& panel = *getPanel();
        SxBounds::dropPositioner (panel);
        panel.toFront (false);
        if (auto* parent = panel.getParentComponent())
            parent->removeChildComponent (&panel);
    }
    setSelectedIndex (getSelectedIndex());
}

//==============================================================================
void SxHorizontalMobileImageList::openDocked()
{
    auto* shell = KitShell::get();
    auto* panel = getPanel();
    if (shell == nullptr || panel == nullptr || isSliding())
        return;

    auto& main = shell->getMainComponent();
    getScroller()->setViewPosition (getSavedViewPosition());
    main.addAndMakeVisible (panel);
    const int height = panel->getHeight();
    // The numbers are written into the expression as they are now, so the panel keeps this place
    // until it is opened again.
    SxBounds::set (*panel, juce::String::formatted ("0, %d, left + %d, top + %d",
                                                    main.getHeight() - height - dockMargin, main.getWidth(), height));
    panelController().listenForEscape (*panel);
    shell->showOverlay (panel, false);
    // No slide runs here to change the state, so it is set by hand.
    panelController().setOpen (true);
}

void SxHorizontalMobileImageList::close()
{
    auto* panel = getPanel();
    if (panel == nullptr)
        return;

    if (auto* shell = KitShell::get(); shell != nullptr && panel->isCurrentlyModal (false))
        shell->hideOverlay (panel);
    if (auto* parent = panel->getParentComponent())
        parent->removeChildComponent (panel);
    // The base would leave open set here; the list is closed once its panel is gone.
    panelController().setOpen (false);
}

// Takes the closed button's click away from the base so that it docks the panel; other clicks,
// null included, go on to the base.
void SxHorizontalMobileImageList::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == getClosedButton())
        openDocked();
    else
        GenericImageList::buttonClicked (button);
}

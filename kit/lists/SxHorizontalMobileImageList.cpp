#include "kit/lists/SxHorizontalMobileImageList.h"

#include "kit/KitImages.h"
#include "kit/SxBounds.h"
#include "kit/SxKitImageButton.h"
#include "kit/SxScroller.h"

namespace
{
constexpr float itemOverOpacity = 0.7f, itemDownOpacity = 0.7f;
// Thumbnails are flattened at twice their size, like the interface images.
constexpr int flattenScale = 2;
constexpr int scrollBarThickness = 10;
} // namespace

SxHorizontalMobileImageList::SxHorizontalMobileImageList()
    : GenericImageList (false, false, "0, 0, left + parent.width, top + parent.height", false)
{
}

SxHorizontalMobileImageList::Strip SxHorizontalMobileImageList::computeStrip (int scrollerHeight, int count, int rows)
{
    Strip s;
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
    const int box = side + thumbMargin;
    juce::Image flat (juce::Image::ARGB, box * flattenScale, box * flattenScale, true);
    juce::Graphics g (flat);
    g.addTransform (juce::AffineTransform::scale ((float) flattenScale));

    if (const auto shadow = kitimages::get ("shadow-preset"); shadow.isValid())
        g.drawImage (shadow, juce::Rectangle<float> (0.0f, 0.0f, (float) box, (float) box));

    const auto at = framedItems ? juce::Point<int> (thumbMargin / 2, thumbMargin / 2) : juce::Point<int>();
    if (const auto item = getItemImage (index); item.isValid())
        g.drawImage (item, juce::Rectangle<int> (at.x, at.y, side, side).toFloat());

    if (showNumbers)
    {
        g.setColour (juce::Colours::white);
        g.setFont ((float) juce::jmax (8, side / 6));
        g.drawText (juce::String (index + 1), at.x, at.y, side / 3, side / 4, juce::Justification::centred);
    }
    return flat;
}

void SxHorizontalMobileImageList::buildList (bool framesOnly)
{
    if (ownsPanel || scroller != nullptr || ! itemButtons.isEmpty())
    {
        // The docked panel of its own is built as the base builds its panel.
        GenericImageList::buildList (framesOnly);
        return;
    }

    setInterceptsMouseClicks (false, true);
    scroller = new SxScroller ("ImageListScroller");
    scroller->setComponentID ("scrollerComponent");
    addAndMakeVisible (scroller);
    SxBounds::set (*scroller, "0,0, parent.width, parent.height");
    rows = 1;
    if (columns == 0)
        columns = 1;

    const auto strip = computeStrip (scroller->getHeight(), itemCount, rows);
    itemSize = strip.itemSize;

    insideComponent = new SxDeleteChildrenComponent ("insideComponent");
    insideComponent->setSize (strip.contentWidth, strip.contentHeight);
    scroller->setViewedComponent (insideComponent, true);
    scroller->setScrollBarsShown (false, true);
    scroller->setScrollBarThickness (scrollBarThickness);
    scroller->setHorizontal (true);

    if (framesOnly)
        return;

    for (int i = 0; i < itemCount; ++i)
    {
        auto* button = new SxKitImageButton (juce::String (i));
        const auto flat = flattenItem (i, itemSize);
        button->setImages (false, true, true, flat, 1.0f, {}, flat, itemOverOpacity, {}, flat, itemDownOpacity, {});
        insideComponent->addAndMakeVisible (button);
        button->setBounds (strip.cells[(size_t) i].x, strip.cells[(size_t) i].y, itemSize + thumbMargin, itemSize + thumbMargin);
        button->addListener (this);
        itemButtons.add (button);
    }
}

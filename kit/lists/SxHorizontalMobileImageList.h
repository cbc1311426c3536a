#pragma once

#include "kit/lists/GenericImageList.h"

/** An image list shown as one horizontal strip of thumbnails, each flattened
    into one image with its shadow (and number badge). Its pictures are always
    the embedded ones.

    Without a panel of its own the strip fills the list. With ownsPanel, closed
    it is a framed thumbnail; a click docks a framed strip 120 pixels high across
    the whole main component, 10 pixels above its bottom, at once and without
    sliding. A choice closes it again (with auto-close) and is reported once, as
    in the base; Escape closes it without a report. */
class SxHorizontalMobileImageList : public GenericImageList
{
public:
    SxHorizontalMobileImageList();

    /** The strip's metrics for a scroller height: item side (height - 20), 15-pixel
        gaps from x 15, cells at y 5, content width (count / rows) x (side + 15) + 15. */
    struct Strip
    {
        int itemSize = 0, contentWidth = 0, contentHeight = 0;
        std::vector<juce::Point<int>> cells;
    };
    static Strip computeStrip (int scrollerHeight, int itemCount, int rows);

    void buildList (bool framesOnly) override;
    /** Undocks the panel and ends its overlay; no report. */
    void close() override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int gap = 15, firstX = 15, firstY = 5, heightLoss = 20, thumbMargin = 8;
    static constexpr int panelHeight = 120, dockMargin = 10, frameEdge = 27;

private:
    juce::Image flattenItem (int index, int side) const;
    void buildClosedThumbnail();
    void buildDockedPanel();
    void buildStripItems (const Strip& strip);
    void openDocked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxHorizontalMobileImageList)
};

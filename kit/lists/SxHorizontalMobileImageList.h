#pragma once

#include "kit/lists/GenericImageList.h"

/** An image list shown as one horizontal strip of thumbnails. Without a panel
    of its own the strip fills the list; every thumbnail is flattened into one
    image with its shadow (and number badge). */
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

    static constexpr int gap = 15, firstX = 15, firstY = 5, heightLoss = 20, thumbMargin = 8;

private:
    juce::Image flattenItem (int index, int side) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxHorizontalMobileImageList)
};

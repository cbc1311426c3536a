#include "kit/lists/ImageListGrid.h"

namespace
{
// The grid keeps 16 pixels of the width for the scroll bar and its margin,
// and 12 of every column for the gaps around a thumbnail.
constexpr int scrollBarAllowance = 16, columnAllowance = 12;
constexpr int singleRowGap = 15;
} // namespace

ImageListGrid ImageListGrid::compute (int w, int h, int columnCount, int rows, int itemCount, bool framedItems)
{
    ImageListGrid grid;
    grid.singleRow = columnCount == 1 && rows != 0;
    grid.columns = juce::jmax (1, columnCount);
    itemCount = juce::jmax (0, itemCount);

    if (grid.singleRow)
    {
        grid.itemSize = h - columnAllowance;
        grid.gap = singleRowGap;
    }
    else
    {
        grid.itemSize = (w - scrollBarAllowance) / grid.columns - columnAllowance;
        grid.gap = (w - grid.columns * grid.itemSize) / (grid.columns + 1);
    }
    grid.itemSize = juce::jmax (1, grid.itemSize);

    const int rowStart = framedItems ? grid.gap - framedOffset : grid.gap;
    grid.contentWidth = grid.singleRow ? grid.gap + (itemCount / juce::jmax (1, rows)) * (grid.gap + grid.itemSize) : w;

    int x = rowStart, y = firstRowY;
    for (int i = 0; i < itemCount; ++i)
    {
        grid.cells.push_back ({ x, y });
        x += grid.gap + grid.itemSize;
        if (grid.contentWidth < x + grid.itemSize)
        {
            x = rowStart;
            y += grid.itemSize + grid.gap;
        }
    }

    // A partly filled last row still needs its own height.
    grid.contentHeight = y;
    if (! grid.cells.empty() && grid.cells.back().y >= y)
        grid.contentHeight = y + grid.gap + grid.itemSize;
    return grid;
}

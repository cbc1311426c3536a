#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Where an image list puts its thumbnails inside a scroller of width W and
    height H: a grid of `columns` (0 counts as 1), or one horizontal row when
    columns is 1 and rows is not 0. Cells are square; with framedItems a
    thumbnail sits 4 pixels right of and below its cell's start. */
struct ImageListGrid
{
    int itemSize = 0, gap = 0, columns = 1;
    bool singleRow = false;
    int contentWidth = 0, contentHeight = 0;
    std::vector<juce::Point<int>> cells; // top-left of each cell (before the framed offset)

    static ImageListGrid compute (int scrollerWidth, int scrollerHeight, int columns, int rows,
                                  int itemCount, bool framedItems);

    static constexpr int firstRowY = 5;
    static constexpr int framedOffset = 4;
};

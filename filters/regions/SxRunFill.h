#pragma once

#include "core/SxRectF.h"

#include <algorithm>
#include <bit>
#include <vector>

/** A rule's openBits tested one pixel at a time: the form without vector compares. */
template <class Rule>
unsigned openBitsOneByOne (const Rule& rule, size_t i) noexcept
{
    unsigned bits = 0;
    for (unsigned j = 0; j < 16; ++j)
        bits |= (rule.open (i + j) ? 1u : 0u) << j;
    return bits;
}

/* A 4-connected fill by runs, for fills whose pixels are either open or not and where
   filling a pixel closes it. The rule says which pixels of a width x height image
   (indexed y * width + x) are open and fills them:

       bool open (size_t i) const;            one pixel
       unsigned openBits (size_t i) const;    16 pixels from i: bit j for pixel i + j
       void fill (size_t i, int count);       count open pixels from i

   Each stacked span is a filled stretch of one row and the direction to look in. The
   open runs of the next row that touch it are filled at once, extended both ways, and
   stacked in turn; the row it came from is looked at again only where a run reaches past
   the span. So each pixel is read and written about once.

   The filled pixels are the open ones connected to (x, y) or, when (x, y) is not open, to
   its left neighbour. Returns their bounds together with (x, y), inclusive; a start
   outside the image fills nothing. */
template <class Rule>
SxRectF fillOpenRuns (Rule& rule, int width, int height, int x, int y)
{
    SxRectF bounds ((float) x, (float) y, (float) x, (float) y);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return bounds;

    constexpr int block = 16;
    constexpr unsigned fullBlock = 0xffffu;

    // Narrow runs (corridors one pixel wide) are common, so the first pixel is looked
    // at alone before any block.
    const auto fillRight = [&] (size_t rowStart, int from)
    {
        int at = from;
        if (at >= width || ! rule.open (rowStart + (size_t) at))
            return at;
        if (at + 1 == width || ! rule.open (rowStart + (size_t) at + 1))
        {
            rule.fill (rowStart + (size_t) at, 1);
            return at + 1;
        }
        for (; at + block <= width; at += block)
        {
            const auto i = rowStart + (size_t) at;
            const unsigned bits = rule.openBits (i);
            const int n = bits == fullBlock ? block : std::countr_one (bits);
            rule.fill (i, n);
            if (n < block)
                return at + n;
        }
        for (; at < width && rule.open (rowStart + (size_t) at); ++at)
            rule.fill (rowStart + (size_t) at, 1);
        return at;
    };
    // Fills from from - 1 leftwards and returns the run's first pixel.
    const auto fillLeft = [&] (size_t rowStart, int from)
    {
        int at = from;
        if (at <= 0 || ! rule.open (rowStart + (size_t) (at - 1)))
            return at;
        for (; at >= block; at -= block)
        {
            const auto i = rowStart + (size_t) (at - block);
            const unsigned bits = rule.openBits (i);
            const int n = bits == fullBlock ? block : std::countl_one ((unsigned short) bits);
            rule.fill (i + (size_t) (block - n), n);
            if (n < block)
                return at - n;
        }
        for (; at > 0 && rule.open (rowStart + (size_t) (at - 1)); --at)
            rule.fill (rowStart + (size_t) (at - 1), 1);
        return at;
    };
    // The first open pixel at or after from, or a value >= to when there is none before to.
    const auto nextOpen = [&] (size_t rowStart, int from, int to)
    {
        int at = from;
        while (at < to)
        {
            if (to - at < block || at + block > width)
            {
                for (; at < to && ! rule.open (rowStart + (size_t) at); ++at) {}
                return at;
            }
            const unsigned bits = rule.openBits (rowStart + (size_t) at);
            if (bits != 0)
                return at + std::countr_zero (bits);
            at += block;
        }
        return at;
    };
    const auto rowStart = [width] (int row) { return (size_t) row * (size_t) width; };

    const int end = fillRight (rowStart (y), x);
    const int start = fillLeft (rowStart (y), x);
    if (start == end)
        return bounds;

    int minX = std::min (x, start), maxX = std::max (x, end - 1), minY = y, maxY = y;

    struct Span
    {
        int row, left, right, step; // [left, right] of row is filled; look at row + step
    };
    std::vector<Span> stack { { y, start, end - 1, 1 }, { y, start, end - 1, -1 } };

    while (! stack.empty())
    {
        const auto span = stack.back();
        stack.pop_back();
        const int row = span.row + span.step;
        if (row < 0 || row >= height)
            continue;

        const auto at = rowStart (row);
        for (int i = nextOpen (at, span.left, span.right + 1); i <= span.right; i = nextOpen (at, i, span.right + 1))
        {
            const int runEnd = fillRight (at, i);
            const int runStart = fillLeft (at, i);
            minX = std::min (minX, runStart);
            maxX = std::max (maxX, runEnd - 1);
            minY = std::min (minY, row);
            maxY = std::max (maxY, row);

            stack.push_back ({ row, runStart, runEnd - 1, span.step });
            // Where the run reaches past the span, the row it came from is looked at there.
            if (runStart < span.left)
                stack.push_back ({ row, runStart, span.left - 1, -span.step });
            if (runEnd - 1 > span.right)
                stack.push_back ({ row, span.right + 1, runEnd - 1, -span.step });
            i = runEnd + 1; // runEnd is not open
        }
    }

    return { (float) minX, (float) minY, (float) maxX, (float) maxY };
}

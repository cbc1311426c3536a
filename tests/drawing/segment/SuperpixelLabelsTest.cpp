/*
 * Checks the helpers that work on a finished label grid: counting, renumbering, drawing contours,
 * and painting in random or mean colours. The grids are written by hand, so the expected result
 * can be read off them. Negative labels mean unlabelled throughout, but each helper treats such
 * pixels in its own way. Renumbering changes the grid in place, while the painting helpers return
 * a new picture.
 */
#include "SegmentTestImages.h"
#include "drawing/segment/SuperpixelLabels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace segmenttest;

TEST (SuperpixelLabels, CountsAndRenumbersInOrderOfFirstAppearance)
{
    // Two rows of three. 5 appears first and becomes 0, then 2 becomes 1 and 9 becomes 2.
    std::vector<int> grid { 5, 5, 2, 2, 9, 5 };
    EXPECT_EQ (countSuperpixels (grid.data(), 2, 3), 3);
    relabelSuperpixels (grid.data(), 2, 3);
    EXPECT_EQ (grid, (std::vector<int> { 0, 0, 1, 1, 2, 0 }));

    // Labels far beyond the cell count take no table of their size.
    const int big = std::numeric_limits<int>::max();
    // Three distinct labels count: the largest int, 7 and 1000000000. The -4 is neither counted
    // nor renumbered.
    std::vector<int> sparse { big, 7, big, 1000000000, 7, -4 };
    EXPECT_EQ (countSuperpixels (sparse.data(), 3, 2), 3);
    relabelSuperpixels (sparse.data(), 3, 2);
    EXPECT_EQ (sparse, (std::vector<int> { 0, 1, 0, 2, 1, -4 }));

    std::vector<int> none { -1, -2 };
    EXPECT_EQ (countSuperpixels (none.data(), 1, 2), 0);
    relabelSuperpixels (none.data(), 1, 2);
    EXPECT_EQ (none, (std::vector<int> { -1, -2 }));
    EXPECT_EQ (countSuperpixels (nullptr, 0, 0), 0);
}

TEST (SuperpixelLabels, ContoursMarkBothSidesOfABorder)
{
    auto image = photo (8, 5);
    // With one label everywhere there is no border, so the result equals the picture.
    std::vector<int> oneLabel (40, 3);
    EXPECT_EQ (wordsOf (*drawContours (oneLabel.data(), *image, { 1, 2, 3 })), wordsOf (*image));

    std::vector<int> split (40);
    // Columns 0 to 2 get label 0 and columns 3 to 7 label 1, so the border runs through columns 2
    // and 3.
    for (int i = 0; i < 40; ++i)
        split[(size_t) i] = (i % 8) < 3 ? 0 : 1;
    auto result = drawContours (split.data(), *image, { 0x110, 0x220, 0x330 }); // low bytes used
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool border = x == 2 || x == 3;
            // The colour triple is given blue first: 0x110 keeps its low byte 0x10 and lands in
            // blue, 0x330 gives red 0x30. Contour pixels get alpha 0.
            EXPECT_EQ (result->getPixel (x, y), border ? makeSxColour (0, 0x30, 0x20, 0x10) : image->getPixel (x, y)) << x << "," << y;
        }
}

TEST (SuperpixelLabels, RandomColoursKeepAlphaAndMeanColoursClearIt)
{
    auto image = photo (6, 4);
    // Six columns by four rows, with two unlabelled pixels at the right edge.
    std::vector<int> labels { 0, 0, 1, 1, 2, 2,
                              0, 0, 1, 1, 2, 2,
                              3, 3, 3, 1, 2, -1,
                              3, 3, 3, 1, 2, -1 };
    SegmentRandom random (4);
    auto coloured = labelsToRandomColorImage (labels.data(), *image, random);
    std::map<int, juce::uint32> colourOf;
    for (int i = 0; i < 24; ++i)
    {
        const auto word = coloured->getPixel (i % 6, i / 6);
        EXPECT_EQ (sxAlpha (word), sxAlpha (image->getPixel (i % 6, i / 6)));
        if (labels[(size_t) i] < 0)
        {
            // Unlabelled pixels turn black but keep their alpha.
            EXPECT_EQ (word & 0xffffff00u, 0u);
        }
        else if (colourOf.count (labels[(size_t) i]) > 0)
        {
            // Compares with the previous pixel of the same label. Only the colour must agree,
            // since each pixel carries its own alpha.
            EXPECT_EQ (word, (colourOf[labels[(size_t) i]] & 0xffffff00u) | sxAlpha (word));
        }
        colourOf[labels[(size_t) i]] = word;
    }
    // The same seed gives the same colours.
    SegmentRandom again (4);
    EXPECT_EQ (wordsOf (*labelsToRandomColorImage (labels.data(), *image, again)), wordsOf (*coloured));

    auto means = labelsToMeanColorImage (labels.data(), *image);
    for (int label = 0; label < 4; ++label)
    {
        long long r = 0, n = 0;
        for (int i = 0; i < 24; ++i)
            if (labels[(size_t) i] == label)
                r += sxRed (image->getPixel (i % 6, i / 6)), ++n;
        for (int i = 0; i < 24; ++i)
            if (labels[(size_t) i] == label)
            {
                EXPECT_EQ (sxAlpha (means->getPixel (i % 6, i / 6)), 0);
                // Integer division, so the mean is rounded down: a sum of 25 over 6 pixels gives
                // 4.
                EXPECT_EQ (sxRed (means->getPixel (i % 6, i / 6)), r / n);
            }
    }
    EXPECT_EQ (means->getPixel (5, 3), image->getPixel (5, 3)); // unlabelled pixels keep their colour
}

TEST (SuperpixelLabels, EmptyAndSparseGridsPaintWithoutHugeTables)
{
    SxImageRgbaBytes empty;
    // A null grid is accepted here because the picture has no pixels to look up.
    EXPECT_EQ (labelsToMeanColorImage (nullptr, empty)->width, 0);
    EXPECT_EQ (labelsToRandomColorImage (nullptr, empty)->width, 0);
    EXPECT_EQ (drawContours (nullptr, empty, { 0, 0, 0 })->width, 0);

    auto image = photo (2, 1);
    std::vector<int> sparse { std::numeric_limits<int>::max(), 5 };
    auto coloured = labelsToRandomColorImage (sparse.data(), *image);
    EXPECT_EQ (coloured->width, 2);
    auto means = labelsToMeanColorImage (sparse.data(), *image);
    EXPECT_EQ (wordsOf (*means), wordsOf (*image)); // labels outside 0 .. K - 1 are left alone
}

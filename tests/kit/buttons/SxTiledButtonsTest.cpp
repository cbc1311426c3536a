/*
 * Checks a component that turns added tiles into a row of captioned buttons at half the image
 * size. Tiles are only collected when they are added; layoutTiles then builds the row, which
 * becomes the component's child, and has to be called again after later additions. The tests read
 * the row's bounds expression and the tiles' bounds and looks, and the last one renders a row to a
 * picture. The constructor flag decides whether the row is centred or starts at the left.
 */
#include "KitTestHelpers.h"
#include "TestSupport.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/buttons/SxTiledButtons.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"

#include <gtest/gtest.h>

using kittest::solidImage;

namespace
{
// Images of 120 x 80 make tiles of 60 x 40, so the three together give the row width of 180 that
// the tests expect.
void addThreeTiles (SxTiledButtons& tiles)
{
    const juce::Colour colours[] = { juce::Colours::darkred, juce::Colours::darkgreen, juce::Colours::darkblue };
    const char* captions[] = { "Portrait", "Landscape", "Street" };

    for (int i = 0; i < 3; ++i)
        tiles.addTile (solidImage (120, 80, colours[i]), solidImage (120, 80, colours[i].brighter()),
                       solidImage (120, 80, colours[i].darker()), captions[i]);
}

// Returns the first label among the tile's children, or null if there is none, which the caller
// has to check.
juce::Label* captionOf (juce::Component& tile)
{
    for (auto* c : tile.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (c))
            return label;
    return nullptr;
}
} // namespace

TEST (SxTiledButtons, ThreeTilesMakeARowOfHalfSizeButtonsWithCaptions)
{
    SxTiledButtons tiles (false);
    tiles.setSize (600, 100);
    addThreeTiles (tiles);
    EXPECT_EQ (tiles.getNumChildComponents(), 0) << "nothing shows before the layout";

    tiles.layoutTiles();
    auto* row = tiles.getRow();
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (tiles.getNumChildComponents(), 1);
    EXPECT_EQ (row->getName(), "");
    // The width is written as the fixed sum of the tile widths, while the height follows the
    // parent. More tiles therefore need a new layout, but a taller parent does not.
    EXPECT_EQ (SxBounds::get (*row), "0, 0, left + 180, top + parent.height");
    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 0, 180, 100));
    ASSERT_EQ (row->getNumChildComponents(), 3);

    const char* captions[] = { "Portrait", "Landscape", "Street" };
    for (int i = 0; i < 3; ++i)
    {
        auto* tile = tiles.getTile (i);
        ASSERT_NE (tile, nullptr);
        EXPECT_EQ (tile->getParentComponent(), row);
        EXPECT_EQ (tile->getName(), juce::String (i));
        // Tiles keep their own height of 40 at the top of the row, even though the row is 100
        // high.
        EXPECT_EQ (tile->getBounds(), juce::Rectangle<int> (i * 60, 0, 60, 40));
        EXPECT_FLOAT_EQ (tile->getNormalLook().opacity, 0.9f);
        EXPECT_FLOAT_EQ (tile->getOverLook().opacity, 1.0f);
        EXPECT_TRUE (tile->getRescaleImages());
        EXPECT_TRUE (tile->getPreserveProportions());

        auto* label = captionOf (*tile);
        ASSERT_NE (label, nullptr) << i;
        EXPECT_EQ (label->getName(), "SxTiledButtonsLabel");
        EXPECT_EQ (label->getText(), captions[i]);
        EXPECT_EQ (label->getWidth(), 190);
        EXPECT_EQ (label->getHeight(), 23);
        // The label is far wider than the tile, 190 against 60, so it is centred on the tile and
        // hangs over equally on both sides.
        EXPECT_EQ (label->getBounds().getCentre(), juce::Point<int> (30, 20));
        // Both start as true, so the false checked below must have come from the label.
        bool clicks = true, childClicks = true;
        label->getInterceptsMouseClicks (clicks, childClicks);
        // A label that took clicks would cover the tile and keep them from reaching the button.
        EXPECT_FALSE (clicks);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (250, 250, 250));
    }

    // A second layout rebuilds the row without doubling anything.
    tiles.layoutTiles();
    ASSERT_EQ (tiles.getNumChildComponents(), 1);
    // The row is fetched again because the layout rebuilds it and the earlier pointer may no
    // longer be valid.
    EXPECT_EQ (tiles.getRow()->getNumChildComponents(), 3);
    EXPECT_EQ (tiles.getTile (1)->getNumChildComponents(), 1);
}

TEST (SxTiledButtons, ACentredRowSitsInTheMiddleOfItsParent)
{
    SxTiledButtons tiles (true);
    tiles.setSize (600, 100);
    addThreeTiles (tiles);
    tiles.layoutTiles();

    auto* row = tiles.getRow();
    EXPECT_EQ (SxBounds::get (*row), "(parent.width / 2) - (width / 2), 0, left + 180, top + parent.height");
    // 600 / 2 - 180 / 2 = 210. After the resize to 400 the same sum gives 110, without another
    // layout, because the expression is evaluated again.
    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (210, 0, 180, 100));

    tiles.setSize (400, 100);
    EXPECT_EQ (row->getX(), 110) << "and stays there when the parent changes";
}

TEST (SxTiledButtons, PicturesAreKeptButNeverShown)
{
    SxTiledButtons tiles (false);
    tiles.setSize (600, 100);
    tiles.addPicture (solidImage (30, 20, juce::Colours::orange));
    addThreeTiles (tiles);
    tiles.layoutTiles();

    ASSERT_EQ (tiles.getNumPictures(), 1);
    auto* picture = tiles.getPicture (0);
    EXPECT_EQ (picture->getName(), "newComp");
    EXPECT_EQ (picture->getImage().getWidth(), 30);
    bool clicks = true, childClicks = true;
    picture->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    // The picture is held by the component but is nobody's child, so it can be read back without
    // ever being drawn.
    EXPECT_EQ (picture->getParentComponent(), nullptr);
}

TEST (SxTiledButtons, NoTilesGiveAnEmptyRowAndClicksAreIgnored)
{
    SxTiledButtons tiles (true);
    tiles.setSize (600, 100);
    tiles.layoutTiles();
    ASSERT_NE (tiles.getRow(), nullptr);
    // A layout without tiles still makes a row, so callers get a valid pointer with a width of 0.
    EXPECT_EQ (tiles.getRow()->getWidth(), 0);

    addThreeTiles (tiles);
    tiles.layoutTiles();
    tiles.getTile (0)->triggerClick();
    // A triggered click is delivered through the message queue, so it has no effect until messages
    // are pumped. No handler is set, and the row must come through unchanged.
    kittest::pumpMessages (5);
    EXPECT_EQ (tiles.getRow()->getNumChildComponents(), 3);
}

TEST (SxTiledButtons, ScreenshotOfARowOfInterfaceTiles)
{
    SxTiledButtons tiles (true);
    tiles.setSize (500, 40);
    const char* names[][3] = { { "butn-style-bar-l_mac", "butn-style-bar-l_mac", "butn-style-bar-l-active_mac" },
                               { "butn-style-bar-l_mac", "butn-style-bar-l_mac", "butn-style-bar-l-active_mac" },
                               { "butn-style-bar_mac", "butn-style-bar_mac", "butn-style-bar-active_mac" } };
    const char* captions[] = { "Portrait", "Landscape", "Street" };

    for (int i = 0; i < 3; ++i)
    {
        const auto normal = kitimages::get (names[i][0]);
        // Stops here with the image's name if it is missing, instead of failing later on the row
        // width.
        ASSERT_TRUE (normal.isValid()) << names[i][0];
        tiles.addTile (normal, kitimages::get (names[i][1]), kitimages::get (names[i][2]), captions[i]);
    }
    tiles.layoutTiles();
    // The row of 360 is centred in 500: (500 - 360) / 2 = 70.
    EXPECT_EQ (tiles.getRow()->getBounds(), juce::Rectangle<int> (70, 0, 360, 40));

    juce::Image image (juce::Image::ARGB, 500, 40, true);
    {
        // The inner scope ends the drawing context before the image is saved, so that all drawing
        // has reached it.
        juce::Graphics g (image);
        // The ground is filled first, so clear parts of the tiles show dark grey instead of
        // staying transparent.
        g.fillAll (juce::Colour (49, 49, 49));
        tiles.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (testsupport::saveScreenshot (image, "tiled-buttons"));
}

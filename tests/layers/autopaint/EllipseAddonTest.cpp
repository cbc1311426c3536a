/*
 * These tests drive the ellipse mask of the auto-paint layer through a real layer, with a callback
 * standing in for the application and supplying the working image size. Ellipses live in a list in
 * working-image pixels. Saving maps them to a frame of 1000 x 1000, and loading maps them to
 * whatever size the callback then reports. Rendering turns the list into a byte mask that the
 * checks read at single pixels, with a little slack at both ends. The remaining tests cover
 * resizing, inversion and the shape a new ellipse starts with.
 */
#include "AutoPaintTestSupport.h"

#include "layers/autopaint/EllipseAddon.h"

#include <gtest/gtest.h>

using namespace autopainttest;

namespace
{
struct EllipseSetup
{
    // The layer needs its callback before anything touches the addon, because saving, loading and
    // rendering depend on the image size behind it.
    EllipseSetup (int width, int height) : callback (width, height) { layer.layerCallback = &callback; }

    EllipseAddon& addon() { return layer.getEllipseAddon(); }

    // The reference returned points into the addon's own list, so treat it as good only until the
    // next add, which may move the elements.
    FalloffShape& add (SxPoint centre, SxPoint radius, double angle = 0.0)
    {
        FalloffShape shape;
        shape.centre = centre;
        shape.radius = radius;
        shape.mOrientation = angle;
        shape.inner = EllipseAddon::defaultFalloff;
        // Called once the angle is in place, since it takes no argument and can work only from the
        // shape's own fields.
        shape.updateTrig();
        addon().getEllipses().push_back (shape);
        return addon().getEllipses().back();
    }

    /** The ellipse mask as the layer's render makes it, at the working image's size. */
    const SxImageAlphaByte& render()
    {
        RenderContext context;
        context.previous = callback.working.get();
        addon().render (context);
        // This is the addon's own mask and not a copy, so finish checking one render before
        // starting the next.
        return *addon().getMask();
    }

    // Declared ahead of the layer, so it is built first and destroyed last, and the pointer the
    // layer holds stays valid for the layer's whole life.
    WorkingImageCallback callback;
    CorvellaAutoLayer layer;
};
} // namespace

TEST (EllipseAddon, SavedOnOneImageSizeLoadsAtTheSameRelativePlaceOnAnother)
{
    EllipseSetup saver (2000, 1000);
    // Each axis is scaled by its own factor: x 500 of 2000 is stored as 250, while y 250 of 1000
    // stays 250.
    saver.add ({ 500.0f, 250.0f }, { 200.0f, 100.0f }, 0.3);
    saver.add ({ 1500.0f, 800.0f }, { 60.0f, 40.0f });
    saver.add ({ 1000.0f, 500.0f }, { 300.0f, 300.0f }, -0.2);

    SxPropertySet set;
    saver.addon().saveToPropertySet (set, nullptr);
    // The first ellipse under the plain keys, the others suffixed; stored in a 1000 x 1000 frame.
    EXPECT_EQ (set.getIntValue ("numberEllipses", 0), 3);
    EXPECT_DOUBLE_EQ (set.getDoubleValue ("ellipseXValue", 0), 250.0);
    EXPECT_DOUBLE_EQ (set.getDoubleValue ("ellipseYValue", 0), 250.0);
    EXPECT_DOUBLE_EQ (set.getDoubleValue ("ellipseXValue1", 0), 750.0);
    EXPECT_DOUBLE_EQ (set.getDoubleValue ("ellipseRadiusYValue2", 0), 300.0);
    EXPECT_FALSE (set.containsKey ("ellipseXValue3"));
    // Saving leaves the ellipses in use where they were.
    EXPECT_FLOAT_EQ (saver.addon().getEllipses()[0].centre.x, 500.0f);

    // Half the size in both directions, so every length must come back halved. The stored x of 250
    // becomes 250 * 1000 / 1000 = 250, and the stored y of 250 becomes 250 * 500 / 1000 = 125.
    EllipseSetup loader (1000, 500);
    loader.addon().loadFromPropertySet (set, nullptr);
    const auto& loaded = loader.addon().getEllipses();
    ASSERT_EQ (loaded.size(), 3u);
    const auto& original = saver.addon().getEllipses();

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (loaded[i].centre.x, original[i].centre.x / 2.0f, 1.0e-3f) << i;
        EXPECT_NEAR (loaded[i].centre.y, original[i].centre.y / 2.0f, 1.0e-3f) << i;
        EXPECT_NEAR (loaded[i].radius.x, original[i].radius.x / 2.0f, 1.0e-3f) << i;
        EXPECT_NEAR (loaded[i].radius.y, original[i].radius.y / 2.0f, 1.0e-3f) << i;
        // The angle is compared unscaled, as it must survive the trip through the square frame
        // unchanged.
        EXPECT_NEAR (loaded[i].mOrientation, original[i].mOrientation, 1.0e-6) << i;
        EXPECT_EQ (loaded[i].inner, 0.0) << i; // the falloff is not stored
        EXPECT_FALSE (loaded[i].selected);
    }
}

TEST (EllipseAddon, NothingIsWrittenWithoutAnEllipse)
{
    EllipseSetup setup (100, 100);
    SxPropertySet set;
    setup.addon().saveToPropertySet (set, nullptr);
    EXPECT_EQ (set.getAllProperties().size(), 0);
}

TEST (EllipseAddon, StoredEllipsesAreBoundedByTheKeysPresentAndKeepRadiiOfAtLeastOnePixel)
{
    struct Case
    {
        const char* name;
        std::function<void (SxPropertySet&)> fill;
        size_t expectedCount;
        float minimumRadius;
    };

    // Writes one stored ellipse, with no suffix for index 0 and the index itself for the others.
    // The orientation is not a number in every case, which loading must turn into 0.
    auto ellipseKeys = [] (SxPropertySet& set, int i, const char* radius)
    {
        const auto s = i == 0 ? juce::String() : juce::String (i);
        set.setValue ("ellipseXValue" + s, "500");
        set.setValue ("ellipseYValue" + s, "500");
        set.setValue ("ellipseRadiusXValue" + s, radius);
        set.setValue ("ellipseRadiusYValue" + s, radius);
        set.setValue ("mOrientation" + s, "nan");
    };

    // Stored lengths shrink to the 200 x 100 image: a radius of 100 becomes 20 by 10, and the
    // radius of 10 in the last case becomes 2 by 1, just on the lower limit.
    const Case cases[] = {
        { "a huge count with two ellipses stored gives two",
          [&] (SxPropertySet& set) { set.setValue ("numberEllipses", "1000000"); ellipseKeys (set, 0, "100"); ellipseKeys (set, 1, "100"); },
          2u, 1.0f },
        { "a negative count gives none", [&] (SxPropertySet& set) { set.setValue ("numberEllipses", "-5"); ellipseKeys (set, 0, "100"); }, 0u, 1.0f },
        { "zero, negative and not-a-number radii become one pixel",
          [&] (SxPropertySet& set) { set.setValue ("numberEllipses", "3"); ellipseKeys (set, 0, "0"); ellipseKeys (set, 1, "-40"); ellipseKeys (set, 2, "nan"); },
          3u, 1.0f },
        { "never more than the tool can edit",
          [&] (SxPropertySet& set) { set.setValue ("numberEllipses", "6"); for (int i = 0; i < 6; ++i) ellipseKeys (set, i, "10"); },
          4u, 1.0f },
    };

    for (const auto& c : cases)
    {
        EllipseSetup setup (200, 100);
        SxPropertySet set;
        c.fill (set);
        setup.addon().loadFromPropertySet (set, nullptr);
        const auto& loaded = setup.addon().getEllipses();
        EXPECT_EQ (loaded.size(), c.expectedCount) << c.name;

        for (const auto& e : loaded)
        {
            EXPECT_GE (e.radius.x, c.minimumRadius) << c.name;
            EXPECT_GE (e.radius.y, c.minimumRadius) << c.name;
            EXPECT_EQ (e.mOrientation, 0.0) << c.name;
        }

        // Whatever was stored, the mask renders.
        const auto& mask = setup.render();
        EXPECT_EQ (mask.width, 200) << c.name;
    }
}

TEST (EllipseAddon, MaskIsHighInsideAndReachesZeroAtOnePointTwoTimesTheRadii)
{
    // The mask fades out at 1.2 times the radii, here 48 pixels across and 24 down. Full strength
    // holds for 0.4 of that, 19.2 pixels across, so an offset of 16 is in the core and 49 is
    // outside.
    EllipseSetup setup (200, 200);
    setup.add ({ 100.0f, 100.0f }, { 40.0f, 20.0f });
    const auto& mask = setup.render();

    EXPECT_GE (mask.getLine (100)[100], 253);
    EXPECT_GE (mask.getLine (100)[100 + 16], 253); // within the full-strength core (0.4 of 48)
    EXPECT_LE (mask.getLine (100)[100 + 49], 1);   // beyond 1.2 x 40
    EXPECT_LE (mask.getLine (100 + 25)[100], 1);   // beyond 1.2 x 20
    EXPECT_LE (mask.getLine (5)[5], 1);
    // An offset of 34 lies about midway between 19.2 and 48. The bounds are wide, so they prove a
    // gradual fade without fixing its curve.
    const int halfway = mask.getLine (100)[100 + 34];
    EXPECT_GT (halfway, 20);
    EXPECT_LT (halfway, 235);

    // A foreign control that only shares the Invert button's name changes nothing.
    juce::Component foreign ("invertEllipseButton");
    setup.addon().controlChanged (&foreign);
    EXPECT_TRUE (setup.addon().getMode());

    // Inverted: high outside, low inside.
    setup.addon().invertMode();
    EXPECT_FALSE (setup.addon().getMode());
    const auto& inverted = setup.render();
    EXPECT_LE (inverted.getLine (100)[100], 1);
    EXPECT_GE (inverted.getLine (5)[5], 253);
}

TEST (EllipseAddon, SeveralEllipsesMergeAndNoEllipseLeavesTheMaskEmpty)
{
    EllipseSetup setup (200, 100);
    const auto& empty = setup.render();
    int sum = 0;
    for (int i = 0; i < 200 * 100; ++i)
        sum += empty.pixels[i];
    EXPECT_EQ (sum, 0);

    // With radii of 20 each ellipse reaches 24 pixels, covering x from 16 to 64 and from 136 to
    // 184. The pixel at x = 100 is in the gap.
    setup.add ({ 40.0f, 50.0f }, { 20.0f, 20.0f });
    setup.add ({ 160.0f, 50.0f }, { 20.0f, 20.0f });
    const auto& both = setup.render();
    EXPECT_GE (both.getLine (50)[40], 253);
    EXPECT_GE (both.getLine (50)[160], 253);
    EXPECT_LE (both.getLine (50)[100], 1);

    // Into a caller's mask: several are merged into what it holds.
    SxImageAlphaByte own (200, 100);
    // Row 0 is out of reach of both ellipses, which start at y = 26, so this value survives only
    // if the caller's mask is not cleared first.
    own.getLine (0)[100] = 200;
    setup.addon().renderEllipsesInto (own);
    EXPECT_EQ (own.getLine (0)[100], 200);
    EXPECT_GE (own.getLine (50)[40], 253);
}

TEST (EllipseAddon, ResizeMapsEllipsesAndRevertMapsThemBack)
{
    EllipseSetup setup (200, 100);
    setup.add ({ 50.0f, 50.0f }, { 20.0f, 10.0f });
    auto small = makeSxRef<SxImageRgbaBytes> (200, 100);
    auto large = makeSxRef<SxImageRgbaBytes> (400, 300);

    // Width doubles and height triples, so x goes from 50 to 100, y from 50 to 150 and the
    // vertical radius from 10 to 30.
    setup.addon().documentResized (small.get(), large.get());
    EXPECT_FLOAT_EQ (setup.addon().getEllipses()[0].centre.x, 100.0f);
    EXPECT_FLOAT_EQ (setup.addon().getEllipses()[0].centre.y, 150.0f);
    EXPECT_FLOAT_EQ (setup.addon().getEllipses()[0].radius.y, 30.0f);

    // The images are passed in the same order as for the resize, old size first, and not swapped.
    setup.addon().revertDocumentResize (small.get(), large.get());
    EXPECT_FLOAT_EQ (setup.addon().getEllipses()[0].centre.x, 50.0f);
    EXPECT_FLOAT_EQ (setup.addon().getEllipses()[0].radius.y, 10.0f);
}

TEST (EllipseAddon, DefaultEllipseSitsInTheMiddleWithAFifthOfTheSize)
{
    // The odd width shows the rounding down: 1001 / 2 gives 500 and 1001 / 5 gives 200.
    const auto shape = EllipseAddon::makeDefaultEllipse (1001, 500, true);
    EXPECT_FLOAT_EQ (shape.centre.x, 500.0f);
    EXPECT_FLOAT_EQ (shape.centre.y, 250.0f);
    EXPECT_FLOAT_EQ (shape.radius.x, 200.0f);
    EXPECT_FLOAT_EQ (shape.radius.y, 100.0f);
    EXPECT_EQ (shape.mOrientation, 0.0);
    EXPECT_DOUBLE_EQ (shape.inner, 0.4);
    EXPECT_TRUE (shape.selected);

    // With false the angle may lie anywhere from -0.1 to 0.1, so only the limits are checked, over
    // a number of calls.
    for (int i = 0; i < 20; ++i)
    {
        const auto tilted = EllipseAddon::makeDefaultEllipse (100, 100, false);
        EXPECT_GE (tilted.mOrientation, -0.1);
        EXPECT_LE (tilted.mOrientation, 0.1);
    }
}

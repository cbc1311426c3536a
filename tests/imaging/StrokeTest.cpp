/*
 * Exercises point lists and the strokes that carry them: thinning, resampling, text and property
 * storage, rescaling, colouring from an image and repeatable shuffling. For storage, a list or
 * stroke goes out through toText or save, comes back through fromText or load, and the point lists
 * at the two ends are compared as text made by pointsText. Damaged or oversized input takes the
 * same route, to pin that sizes and values stay bounded. The last test checks that reading time
 * grows in step with the number of points.
 */
#include "ImagingTestHelpers.h"
#include "ManyKeys.h"
#include "core/SxPropertySet.h"
#include "imaging/SxStroke.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
using imagingtest::listOf;

// Rounds each coordinate to three decimals, so a whole list compares as one readable string and
// differences well under 0.001 do not fail a test.
juce::String pointsText (const SxPointList& list)
{
    juce::StringArray parts;
    for (auto p : list.points)
        parts.add (juce::String (p.x, 3) + "," + juce::String (p.y, 3));
    return parts.joinIntoString (" ");
}
} // namespace

TEST (SxPointList, ThinAndResampleExamples)
{
    auto thinned = listOf ({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2.5f, 0 } });
    // (1, 0) lies only 1 from the kept (0, 0) and goes, (2, 0) lies at exactly the distance and
    // stays, and the last point stays although it is just 0.5 further on.
    thinned.thin (2.0f);
    EXPECT_EQ (pointsText (thinned), "0.000,0.000 2.000,0.000 2.500,0.000");

    auto line = listOf ({ { 0, 0 }, { 3, 0 } });
    EXPECT_EQ (pointsText (line.resampled (1.0f)), "0.000,0.000 1.000,0.000 2.000,0.000 3.000,0.000");

    auto single = listOf ({ { 4, 4 } });
    // A single point has no length to walk, yet the result still holds a start and an end, both at
    // that point.
    EXPECT_EQ (pointsText (single.resampled (1.0f)), "4.000,4.000 4.000,4.000");

    auto longer = listOf ({ { 0, 0 }, { 5.5f, 0 } });
    auto r = longer.resampled (1.0f);
    // Six points at 0 to 5 plus the true end at 5.5 make 7. The stepped points get a tolerance for
    // float rounding, but the end must be exact.
    ASSERT_EQ (r.size(), 7);
    EXPECT_NEAR (r.points[1].x, 1.0f, 1.0e-5f);
    EXPECT_NEAR (r.points[5].x, 5.0f, 1.0e-5f);
    EXPECT_EQ (r.points[6].x, 5.5f);
}

TEST (SxPointList, BadSpacingsAndFarPointsStayBounded)
{
    // A step of 0, a negative one or NaN would never bring a walk along the line to its end. The
    // bound is the length 10 divided by the smallest spacing, plus a little slack for the ends.
    for (float spacing : { 0.0f, -1.0f, std::nanf ("") })
    {
        auto list = listOf ({ { 0, 0 }, { 10, 0 } });
        auto r = list.resampled (spacing);
        EXPECT_LE (r.size(), 10 / SxPointList::minimumSpacing + 3) << spacing;
    }
    // The expected text is what (0, 0) and (2, 0) alone would give: the point at 1e30 and the one
    // with a NaN coordinate must drop out without breaking the line between their neighbours.
    auto far = listOf ({ { 0, 0 }, { 1.0e30f, 0 }, { std::nanf (""), 2 }, { 2, 0 } });
    auto r = far.resampled (1.0f);
    EXPECT_EQ (pointsText (r), "0.000,0.000 1.000,0.000 2.000,0.000");
}

TEST (SxPointList, TextRoundTripsAndReadsTheOlderForm)
{
    auto list = listOf ({ { 1.5f, 2.0f }, { -3.0f, 4.25f } });
    list.documentWidth = 800.0f;
    list.documentHeight = 600.0f;
    SxPointList back;
    back.fromText (list.toText());
    EXPECT_EQ (pointsText (back), pointsText (list));
    EXPECT_EQ (back.documentWidth, 800.0f);

    SxPointList empty;
    // The explicit length 4 is needed because the literal consists of zero bytes, which would
    // otherwise end the string at once.
    EXPECT_EQ (empty.toText(), juce::MemoryBlock ("\0\0\0\0", 4).toBase64Encoding()) << "4 bytes: no size when 0 x 0";

    SxPropertySet old;
    setIntProperty (old, "Count", 2);
    setFloatProperty (old, "Item=0ValueX", 1.0f);
    setFloatProperty (old, "Item=0ValueY", 2.0f);
    setFloatProperty (old, "Item=1ValueX", 3.0f);
    setFloatProperty (old, "Item=1ValueY", 4.0f);
    SxPointList fromOld;
    fromOld.fromText (old.createXml()->toString());
    EXPECT_EQ (pointsText (fromOld), "1.000,2.000 3.000,4.000");

    // A count larger than the block holds gives only the whole points, no size.
    juce::MemoryOutputStream lying;
    // After the count come 12 bytes. One point takes 8 of them, and the 4 left over must become
    // neither half a point nor a document width.
    lying.writeInt (1000000);
    lying.writeFloat (7.0f);
    lying.writeFloat (8.0f);
    lying.writeFloat (9.0f);
    SxPointList bounded;
    bounded.fromText (lying.getMemoryBlock().toBase64Encoding());
    EXPECT_EQ (pointsText (bounded), "7.000,8.000");
    EXPECT_EQ (bounded.documentWidth, 0.0f);

    SxPointList refused;
    // JUCE's base64 text starts with a byte count and a dot. This one claims about 10^12 bytes for
    // four characters of data, and the list must end up empty.
    refused.fromText ("999999999999.AAAA");
    EXPECT_TRUE (refused.isEmpty());
}

TEST (SxStroke, CorvellaStrokeRoundTrips)
{
    SxCorvellaStroke stroke;
    stroke.mLine = listOf ({ { 10, 20 }, { 30, 40 } });
    stroke.mColor = 0x30201040u;
    stroke.mOpacity = 0.5f;
    stroke.mDiameter = 33.0f;
    stroke.mSoftness = 0.25f;
    stroke.strokeStyle = 1;
    // The second colour lies above the signed 32-bit range, so it shows that the top bit survives
    // storage. The fractions in this test are exact in binary, which is why they can be compared
    // with EXPECT_EQ.
    stroke.colorMaskColors = { 0x01020304u, 0xfffefdfcu };
    stroke.hueVariance = 0.125f;
    stroke.brushDiameterList = { 12.0f, 13.5f };

    SxPropertyValues parent;
    stroke.save (parent, "stroke0");
    // The whole stroke becomes XML text inside one value of the parent, and that text has to stay
    // on a single line.
    EXPECT_TRUE (parent.getValue ("stroke0").startsWith ("<?xml"));
    EXPECT_FALSE (parent.getValue ("stroke0").containsChar ('\n'));

    SxCorvellaStroke back;
    back.load (parent, "stroke0");
    EXPECT_EQ (pointsText (back.mLine), pointsText (stroke.mLine));
    EXPECT_EQ (back.mColor, stroke.mColor);
    EXPECT_EQ (back.mOpacity, 0.5f);
    EXPECT_EQ (back.mDiameter, 33.0f);
    EXPECT_EQ (back.mSoftness, 0.25f);
    EXPECT_EQ (back.strokeStyle, 1);
    EXPECT_EQ (back.colorMaskColors, stroke.colorMaskColors);
    EXPECT_EQ (back.hueVariance, 0.125f);
    EXPECT_EQ (back.brushDiameterList, stroke.brushDiameterList);
}

TEST (SxStroke, DefaultsMissingKeysAndRangeOfStoredValues)
{
    SxPropertySet record;
    setIntProperty (record, "strokeStyle", 0);
    SxPointList points = listOf ({ { 1, 1 }, { 2, 2 }, { 3, 3 } });
    points.save (record, "mLine");
    SxPropertyValues parent;
    setChildSetProperty (parent, "s", record);

    SxCorvellaStroke stroke;
    stroke.load (parent, "s");
    EXPECT_EQ (stroke.mDiameter, 50.0f) << "a record without mDiameter reads 50";
    EXPECT_EQ (stroke.mColor, 0xffffffffu);
    // With no diameter list in the record, load fills in the default diameter once per point:
    // three points, three entries of 50.
    EXPECT_EQ (stroke.brushDiameterList, juce::Array<float> ({ 50.0f, 50.0f, 50.0f }));

    // When the key itself is absent, load leaves the stroke as it was, unlike a present record
    // with missing fields, which gets the defaults.
    SxStroke untouched;
    untouched.mDiameter = 7.0f;
    untouched.load (parent, "missing");
    EXPECT_EQ (untouched.mDiameter, 7.0f);

    // Out-of-range values are limited on load: 1e30 to maximumDiameter and 300 to 255. The count
    // of two billion has no colours behind it in the record and must not size the mask colour
    // list.
    setStringProperty (record, "mDiameter", "1e30");
    setStringProperty (record, "mOpacity", "300");
    setStringProperty (record, "count", "2000000000");
    setChildSetProperty (parent, "s", record);
    stroke.load (parent, "s");
    EXPECT_EQ (stroke.mDiameter, SxStroke::maximumDiameter);
    EXPECT_EQ (stroke.mOpacity, 255.0f);
    EXPECT_LT (stroke.colorMaskColors.size(), 10);
}

TEST (SxStroke, RescaleUsesTheWidthRatioForDiameters)
{
    SxCorvellaStroke stroke;
    stroke.mLine = listOf ({ { 100, 100 } });
    stroke.mDiameter = 20.0f;
    stroke.brushDiameterList = { 10.0f };
    // The new size comes first, the old one second. The ratios are 2000 / 1000 = 2 across and 2000
    // / 500 = 4 down, so (100, 100) becomes (200, 400), while diameters take only the 2.
    stroke.rescale ({ 2000, 2000 }, { 1000, 500 });
    EXPECT_EQ (stroke.mLine.points[0], SxPoint (200.0f, 400.0f));
    EXPECT_EQ (stroke.mDiameter, 40.0f);
    EXPECT_EQ (stroke.brushDiameterList[0], 20.0f);
    EXPECT_EQ (stroke.mLine.documentWidth, 2000.0f);

    stroke.rescale ({ 2000, 2000 }, { 0, 0 });
    EXPECT_EQ (stroke.mDiameter, 40.0f) << "from a stored size of 0 the stroke stays unscaled";
}

TEST (SxStroke, MoveConstructorShuffleAndColourFromImage)
{
    auto list = listOf ({ { 1, 1 }, { 2, 1 }, { 3, 1 } });
    list.documentWidth = 4.0f;
    list.documentHeight = 4.0f;
    SxStroke stroke (std::move (list), 0x11223344u, 0.5f);
    EXPECT_EQ (stroke.mLine.size(), 3);
    EXPECT_EQ (stroke.mLine.documentWidth, 4.0f);
    EXPECT_EQ (stroke.mDiameter, 10.0f);

    SxImageRgbaBytes image (4, 4);
    // The image has the same 4 x 4 size as the stroke's document, so point coordinates are pixel
    // coordinates here. The default stroke has no points to sample and keeps its white.
    image.setPixel (0xaabbccddu, 2, 1);
    juce::Array<SxStroke> strokes { stroke, SxStroke() };
    colourStrokesFromImage (image, strokes);
    EXPECT_EQ (strokes[0].mColor, 0xaabbccddu) << "the middle point (2, 1)";
    EXPECT_EQ (strokes[1].mColor, 0xffffffffu);

    juce::Array<SxStroke> a, b;
    for (int i = 0; i < 5; ++i)
    {
        SxStroke s;
        // The diameters 0 to 4 serve as labels, so equal diameters at each index prove that the
        // same seed gave both copies the same order.
        s.mDiameter = (float) i;
        a.add (s);
    }
    b = a;
    EXPECT_EQ (shuffleStrokes (a, 9), 4);
    shuffleStrokes (b, 9);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (a[i].mDiameter, b[i].mDiameter);
}

// The older point list form names every coordinate ("Item=<i>ValueX"): 20,000
// points read in time proportional to the points (counted and timed in this
// run), each coordinate found by name.
TEST (SxPointList, AnOlderListOfManyPointsReadsInLinearTime)
{
    const auto olderList = [] (int count)
    {
        SxPropertySet old;
        setIntProperty (old, "Count", count);
        for (int i = 0; i < count; ++i)
        {
            setIntProperty (old, "Item=" + juce::String (i) + "ValueX", i);
            // Y counts down while X counts up, so swapped coordinates or a shifted index show at
            // the ends: with 20,000 points the first is (0, 20000) and the last (19999, 1).
            setIntProperty (old, "Item=" + juce::String (i) + "ValueY", count - i);
        }
        return old.createXml()->toString();
    };
    const auto growth = testsupport::measureGrowth ([&] (int count) -> std::function<void()>
    {
        // The text is built before the callable is returned, so the callable itself holds only the
        // reading and the check of the count.
        auto text = std::make_shared<juce::String> (olderList (count));
        return [text, count] {
            SxPointList list;
            list.fromText (*text);
            EXPECT_EQ (list.points.size(), count);
        };
    }, 312);
    EXPECT_LINEAR_GROWTH (growth);

    constexpr int count = 20000;
    const auto text = olderList (count);
    SxPointList list;
    const auto seconds = testsupport::processSecondsFor ([&] { list.fromText (text); });
    EXPECT_SECONDS_LT (seconds, testsupport::manyKeysBackstopSeconds);
    ASSERT_EQ (list.points.size(), count);
    EXPECT_EQ (list.points.getFirst(), (juce::Point<float> (0.0f, (float) count)));
    EXPECT_EQ (list.points.getLast(), (juce::Point<float> ((float) count - 1, 1.0f)));
}

#include "TestSupport.h"
#include "core/SxPropertySet.h"
#include "imaging/SxSegment.h"
#include "imaging/SxShading.h"
#include "imaging/SxStroke.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// JUCE 7.0.5's XML parser never returns on a processing instruction after
// element text. Records nest XML inside XML, so the text reaches the parser
// both as a record and, escaped, as a value inside an outer record.
const juce::String hangingXml = "<a><?p?>x</a>";

/** A property list holding the hanging text under the key (escaped by the writer). */
juce::String listHolding (const juce::String& key, const juce::String& countKey = {})
{
    SxPropertySet outer;
    setStringProperty (outer, key, hangingXml);
    if (countKey.isNotEmpty())
        setIntProperty (outer, countKey, 1);
    return outer.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
}
} // namespace

TEST (StoredRecordXml, TextThatWouldHangTheParserIsRefusedPlainOrEscaped)
{
    struct Case
    {
        const char* what;
        juce::String stored;
        std::function<bool (const SxPropertyValues&)> readsAsMissing;
    };
    auto stroke = [] (const SxPropertyValues& set)
    {
        SxCorvellaStroke s;
        s.mLine.add ({ 1.0f, 2.0f });
        s.load (set, "r");
        return s.mLine.size() <= 1;
    };
    auto pointList = [] (const SxPropertyValues& set)
    {
        SxPointList list;
        list.add ({ 1.0f, 2.0f });
        list.load (set, "r");
        return list.isEmpty() || (list.size() == 1 && list.points[0].x == 0.0f); // refused, or no number
    };
    auto shading = [] (const SxPropertyValues& set)
    {
        SxShading s;
        s.load (set, "r");
        for (auto& light : s.lights)
            if (light->lightStrength != SxLight().lightStrength)
                return false;
        return true;
    };
    auto segment = [] (const SxPropertyValues& set)
    {
        SxSegment s ({ 3.0f, 4.0f }, { 5.0f, 6.0f });
        s.loadFromPropertySet (set, "r");
        return s.mPt1.x == 3.0f || s.mPt1.x == 0.0f; // unchanged, or a value that is no number
    };

    const Case cases[] = {
        { "stroke record", hangingXml, stroke },
        { "stroke line inside its record", listHolding ("mLine"), stroke },
        { "point list", hangingXml, pointList },
        { "point list in the older form", listHolding ("Item=0ValueX", "Count"), pointList },
        { "shading record", hangingXml, shading },
        { "light inside a shading record", listHolding ("light0", "lightCount"), shading },
        { "segment record", hangingXml, segment },
        { "segment point inside its record", listHolding ("mPt1.x"), segment },
    };
    for (const auto& c : cases)
    {
        SxPropertySet parent;
        setStringProperty (parent, "r", c.stored);
        EXPECT_TRUE (c.readsAsMissing (parent)) << c.what;
    }
}

// The seed corpus of fuzz/StrokeTextFuzz: the first byte picks the reader (0
// stroke, 1 colourise stroke, 2 point list, 3 shading, 4 segment), the rest is
// the text stored under the record's key.
TEST (StoredRecordXml, WritesTheFuzzSeedCorpus)
{
    const auto folder = testsupport::fuzzSeedFolder ("StrokeTextFuzz");
    auto write = [&] (const juce::String& name, juce::uint8 reader, const juce::String& text)
    {
        juce::MemoryBlock seed (&reader, 1);
        seed.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        EXPECT_TRUE (folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize()));
    };

    SxPropertySet record;
    SxCorvellaStroke stroke;
    stroke.mLine.add ({ 1.0f, 2.0f });
    stroke.mLine.add ({ 30.5f, 4.0f });
    stroke.colorMaskColors.add (0xff102030u);
    stroke.brushDiameterList.add (12.0f);
    stroke.SxStroke::save (record, "plain");
    stroke.save (record, "corvella");
    stroke.mLine.save (record, "line");
    SxShading shading;
    shading.lights.push_back (std::make_unique<SxLight> (SxLight::fromDegrees (45.0f, 30.0f, 0xffeeddccu)));
    shading.save (record, "shading");
    SxSegment ({ 1.0f, 2.0f }, { 3.0f, 4.0f }).saveToPropertySet (record, "segment");

    write ("stroke", 0, record.getValue ("plain"));
    write ("corvella-stroke", 1, record.getValue ("corvella"));
    write ("point-list", 2, record.getValue ("line"));
    write ("point-list-older-form", 2, listHolding ("Item=0ValueX", "Count"));
    write ("shading", 3, record.getValue ("shading"));
    write ("segment", 4, record.getValue ("segment"));
    write ("stroke-escaped-instruction", 0, listHolding ("mLine"));
}

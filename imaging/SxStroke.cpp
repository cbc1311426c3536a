/*
 * Turns brush strokes into nested property records and back, fits them to a new image size,
 * shuffles their order and colours them from an image. Saving fills a fresh record through
 * saveFields, and the derived stroke adds its own keys before the record is stored under the
 * parent's key. Loading goes through readRecord and loadFields, with fallbacks for absent values.
 * The key names are the contract between the two directions, so a change in one needs the same
 * change in the other.
 */
#include "imaging/SxStroke.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "imaging/SxBlockText.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float largestByteOpacity = 255.0f; // above 1 an opacity is a byte value

void setColourBytes (SxPropertyValues& set, const juce::String& key, juce::uint32 colour)
{
    setIntProperty (set, key + ".red", sxRed (colour));
    setIntProperty (set, key + ".green", sxGreen (colour));
    setIntProperty (set, key + ".blue", sxBlue (colour));
    setIntProperty (set, key + ".alpha", sxAlpha (colour));
}

// The fallback stands in for each channel by itself, so a record that lacks just one key keeps the
// other three. The cast keeps the low eight bits: a stored 256 reads as 0.
juce::uint32 getColourBytes (const SxPropertyValues& set, const juce::String& key, int fallback)
{
    auto byte = [&] (const char* suffix) { return (juce::uint8) set.getIntValue (key + suffix, fallback); };
    return makeSxColour (byte (".alpha"), byte (".red"), byte (".green"), byte (".blue"));
}

/** The record stored under the key, or false (leaving the stroke alone) when missing or not XML. */
bool readRecord (const SxPropertyValues& parent, const juce::String& key, SxPropertySet& record)
{
    auto xml = parseXmlText (parent.getValue (key));
    if (xml == nullptr)
        return false;
    record.restoreFromXml (*xml);
    return true;
}

// NaN or infinity in the stored text gives the fallback. That matters to the callers that clamp,
// because std::clamp passes NaN through unchanged.
float readFloat (const SxPropertyValues& set, const juce::String& key, float fallback)
{
    const auto value = set.getDoubleValue (key, fallback);
    return std::isfinite (value) ? (float) value : fallback;
}
} // namespace

SxStroke::SxStroke (SxPointList&& line, juce::uint32 colour, float opacity)
    : mLine (std::move (line)), mColor (colour), mOpacity (opacity)
{
    // A moved-from object may keep its plain numbers, so the source is emptied by hand and the
    // caller is left with no points and no document size.
    line.clear();
    line.documentWidth = line.documentHeight = 0.0f;
}

bool SxStroke::scaleRatios (SxPoint newSize, SxPoint oldSize, float& rx, float& ry) noexcept
{
    // Floating-point division by zero yields infinity or NaN, which the test below catches; the
    // comparisons with 0 also turn down negative old sizes. rx and ry are written even on failure,
    // so callers must look at the result first.
    rx = newSize.x / oldSize.x;
    ry = newSize.y / oldSize.y;
    return std::isfinite (rx) && std::isfinite (ry) && oldSize.x > 0.0f && oldSize.y > 0.0f;
}

void SxStroke::rescale (SxPoint newSize, SxPoint oldSize)
{
    float rx, ry;
    if (! scaleRatios (newSize, oldSize, rx, ry))
        return; // no recorded size to scale from
    for (auto& p : mLine.points)
        p = { p.x * rx, p.y * ry };
    mLine.documentWidth = newSize.x;
    mLine.documentHeight = newSize.y;
    // A brush stays round, so one ratio has to serve: from 100 x 100 to 200 x 300 the point (10,
    // 10) becomes (20, 30) and a diameter of 10 becomes 20.
    mDiameter *= rx;
}

void SxStroke::saveFields (SxPropertyValues& record) const
{
    mLine.save (record, "mLine");
    setColourBytes (record, "mColor", mColor);
    setFloatProperty (record, "mOpacity", mOpacity);
    setFloatProperty (record, "mDiameter", mDiameter);
    setFloatProperty (record, "mSoftness", mSoftness);
    setIntProperty (record, "strokeStyle", strokeStyle);
}

// The fallbacks need not equal the member initialisers: a record without "mDiameter" gives 50,
// while a new stroke starts at 10. A missing colour reads as opaque white.
void SxStroke::loadFields (const SxPropertyValues& record)
{
    mLine.load (record, "mLine");
    mColor = getColourBytes (record, "mColor", 255);
    mOpacity = std::clamp (readFloat (record, "mOpacity", 1.0f), 0.0f, largestByteOpacity);
    mDiameter = std::clamp (readFloat (record, "mDiameter", defaultStoredDiameter), 0.0f, maximumDiameter);
    mSoftness = readFloat (record, "mSoftness", 1.0f);
    strokeStyle = record.getIntValue ("strokeStyle", 0);
}

void SxStroke::save (SxPropertyValues& parent, const juce::String& key) const
{
    SxPropertySet record;
    saveFields (record);
    setChildSetProperty (parent, key, record);
}

void SxStroke::load (const SxPropertyValues& parent, const juce::String& key)
{
    SxPropertySet record;
    if (readRecord (parent, key, record))
        loadFields (record);
}

//==============================================================================
void SxCorvellaStroke::rescale (SxPoint newSize, SxPoint oldSize)
{
    // The base method doesn't report whether it scaled, so the ratios are worked out here too;
    // otherwise the list could be scaled while the points stay put. The list uses the width ratio,
    // like mDiameter, and so keeps its proportion to it.
    float rx, ry;
    if (! scaleRatios (newSize, oldSize, rx, ry))
        return;
    SxStroke::rescale (newSize, oldSize);
    for (auto& d : brushDiameterList)
        d *= rx;
}

// Calls saveFields and not SxStroke::save, since the whole record, extra keys included, has to be
// stored in one go under the key.
void SxCorvellaStroke::save (SxPropertyValues& parent, const juce::String& key) const
{
    SxPropertySet record;
    saveFields (record);
    setIntProperty (record, "count", colorMaskColors.size());
    for (int i = 0; i < colorMaskColors.size(); ++i)
        setColourBytes (record, "colorMaskColor" + juce::String (i), colorMaskColors[i]);
    setFloatProperty (record, "hueVariance", hueVariance);

    // The count goes first, then the floats, so three diameters take 16 bytes. The text is JUCE's
    // own base64 form, which starts with the block's size.
    juce::MemoryOutputStream diameters;
    diameters.writeInt (brushDiameterList.size());
    for (auto d : brushDiameterList)
        diameters.writeFloat (d);
    setStringProperty (record, "brushDiameterList", diameters.getMemoryBlock().toBase64Encoding());
    setChildSetProperty (parent, key, record);
}

void SxCorvellaStroke::load (const SxPropertyValues& parent, const juce::String& key)
{
    SxPropertySet record;
    if (! readRecord (parent, key, record))
        return;
    // Has to come before the diameter list is read, because the fallback at the end uses the
    // loaded mLine and mDiameter.
    loadFields (record);

    hueVariance = readFloat (record, "hueVariance", 0.0f);

    // Every colour takes four keys: a count beyond the keys present finds nothing.
    constexpr int keysPerColour = 4;
    // Bounds the loop when the stored count is damaged: a record of 30 keys allows at most 7
    // colours, whatever "count" says, and a negative count gives none.
    const int colours = juce::jlimit (0, record.size() / keysPerColour, record.getIntValue ("count", 0));
    colorMaskColors.clearQuick();
    for (int i = 0; i < colours; ++i)
        colorMaskColors.add (getColourBytes (record, "colorMaskColor" + juce::String (i), 0));

    brushDiameterList.clearQuick();
    juce::MemoryBlock block;
    const auto text = record.getValue ("brushDiameterList");
    if (text.isNotEmpty() && decodeBlockText (text, block))
    {
        juce::MemoryInputStream in (block, false);
        constexpr juce::int64 bytesPerDiameter = 4;
        // The count is held to what the block's size allows, so a damaged one can't make the list
        // grow without end; a negative one gives an empty list.
        const auto count = std::clamp<juce::int64> (in.readInt(), 0, in.getNumBytesRemaining() / bytesPerDiameter);
        for (juce::int64 i = 0; i < count; ++i)
            brushDiameterList.add (in.readFloat());
    }
    else
    {
        // Without readable diameter text each point gets the stroke's single diameter, so the list
        // still matches the points one to one.
        for (int i = 0; i < mLine.size(); ++i)
            brushDiameterList.add (mDiameter);
    }
}

//==============================================================================
namespace
{
// Draws once per swap, so the same sequence of draws and the same number of strokes give the same
// order. Lists of none or one draw nothing and return 0.
template <class Draw>
int swapStrokes (juce::Array<SxStroke>& strokes, Draw&& draw)
{
    const int count = strokes.size();
    int swaps = 0;
    for (int i = 0; i < count - 1; ++i)
    {
        // With 4 strokes a draw of 0.9 gives 2.6, cut to 2; a draw of 0.1 gives -0.6, and the
        // lower bound keeps the index at 0.
        const int j = std::max (sxTruncate (draw() * (float) count - 1.0f), 0);
        // SxStroke declares copy operations and so gets no implicit move: each swap copies whole
        // strokes, points included.
        std::swap (strokes.getReference (i), strokes.getReference (j));
        ++swaps;
    }
    return swaps;
}
} // namespace

int shuffleStrokes (juce::Array<SxStroke>& strokes, int seed)
{
    seedSharedRandom (seed);
    return swapStrokes (strokes, [] { return sharedRandomFloat(); });
}

int shuffleStrokes (juce::Array<SxStroke>& strokes, juce::Random& random)
{
    return swapStrokes (strokes, [&] { return random.nextFloat(); });
}

void colourStrokesFromImage (const SxImageRgbaBytes& image, juce::Array<SxStroke>& strokes)
{
    if (! image.hasPixels())
        return;
    for (auto& stroke : strokes)
    {
        if (stroke.mLine.isEmpty())
            continue;
        // The middle index is cut down: 5 points give index 2, a single point gives 0. An empty
        // line would have no valid index, hence the test above.
        const auto p = stroke.mLine.points[sxTruncate ((float) stroke.mLine.size() * 0.5f)];
        // Points may lie outside the image, so the position is clamped to the nearest edge pixel.
        // The pixel's alpha comes along in the colour, while mOpacity stays as it was.
        stroke.mColor = image.getPixel (std::clamp (sxTruncate (p.x), 0, image.width - 1),
                                        std::clamp (sxTruncate (p.y), 0, image.height - 1));
    }
}

#pragma once

#include "core/SxPropertyValues.h"
#include "imaging/SxPointList.h"

/** One recorded brush stroke: its path and what it was painted with.

    Stored as the one-line XML text of its own property set under one key of
    the parent: "mLine" (point-list text), "mColor.red/.green/.blue/.alpha",
    "mOpacity", "mDiameter", "mSoftness", "strokeStyle". Reading a record
    without "mDiameter" gives 50. Values read from files are kept in range: a
    diameter to 0..maximumDiameter (NaN gives the default), an opacity to 0..255.
*/
class SxStroke
{
public:
    SxStroke() = default;
    SxStroke (const SxStroke&) = default;
    SxStroke& operator= (const SxStroke&) = default;
    /** Takes over the list (left empty) with its document size. */
    SxStroke (SxPointList&& line, juce::uint32 colour, float opacity);
    virtual ~SxStroke() = default;

    /** Scales the points from oldSize to newSize and the diameter by the width
        ratio; an old size of 0 (or not a number) leaves the stroke unscaled. */
    virtual void rescale (SxPoint newSize, SxPoint oldSize);
    virtual void save (SxPropertyValues& parent, const juce::String& key) const;
    /** Leaves the stroke unchanged when the key is missing or not XML. */
    virtual void load (const SxPropertyValues& parent, const juce::String& key);

    void setDiameter (float d) noexcept { mDiameter = d; }
    float getDiameter() const noexcept { return mDiameter; }
    void setSoftness (float s) noexcept { mSoftness = s; }
    float getSoftness() const noexcept { return mSoftness; }
    void setOpacity (float o) noexcept { mOpacity = o; }
    float getOpacity() const noexcept { return mOpacity; }
    void setColour (juce::uint32 c) noexcept { mColor = c; }
    juce::uint32 getColour() const noexcept { return mColor; }

    /** Big enough for the largest brush on a very large photograph. */
    static constexpr float maximumDiameter = 8192.0f;
    static constexpr float defaultStoredDiameter = 50.0f;

    SxPointList mLine;
    juce::uint32 mColor = 0xffffffffu;
    float mOpacity = 1.0f;
    float mDiameter = 10.0f;
    float mSoftness = 1.0f;
    int strokeStyle = 0; // 1 erases

protected:
    /** The ratio newWidth / oldWidth (and height), or false when a size is unusable. */
    static bool scaleRatios (SxPoint newSize, SxPoint oldSize, float& rx, float& ry) noexcept;
    void saveFields (SxPropertyValues& record) const;
    void loadFields (const SxPropertyValues& record);
};

/** The stroke of the paint and colourise layers: adds colour-mask sample
    colours ("count", "colorMaskColor<i>.red" ...), a hue variance and one
    brush diameter per point ("brushDiameterList", memory-block text of int32 m
    and m float32). */
class SxCorvellaStroke : public SxStroke
{
public:
    SxCorvellaStroke() = default;

    void rescale (SxPoint newSize, SxPoint oldSize) override;
    void save (SxPropertyValues& parent, const juce::String& key) const override;
    void load (const SxPropertyValues& parent, const juce::String& key) override;

    juce::Array<juce::uint32> colorMaskColors;
    float hueVariance = 0.0f;
    juce::Array<float> brushDiameterList;
};

/** Seeds the shared generator, then swaps strokes i and max (trunc (r * count - 1), 0)
    for i from 0 to count - 2. Returns the number of swaps. */
int shuffleStrokes (juce::Array<SxStroke>& strokes, int seed);
/** The same swaps, drawing from the given generator. */
int shuffleStrokes (juce::Array<SxStroke>& strokes, juce::Random& random);

/** Each stroke's colour becomes the image pixel under its middle point. */
void colourStrokesFromImage (const SxImageRgbaBytes& image, juce::Array<SxStroke>& strokes);

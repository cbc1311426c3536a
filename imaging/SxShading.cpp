/*
 * Turns a height field, less the depth of an optional texture, into a grey relief in a byte mask,
 * and shades single pixels with coloured lights. The material's prepare and the shading's prepare
 * must both run first, as they derive the sharpness, texture scale, normal height and brightness
 * norm used here. shadeAlphaWith samples heights, takes slopes between neighbours, forms the
 * cosine to a default light and maps it to a byte, in bands of rows that may run on several
 * threads. Settings and lights are stored as nested property sets without the prepared values, so
 * prepare has to follow a load.
 */
#include "imaging/SxShading.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "imaging/SxGeometry.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr double halfPi = 1.5707963267948966;
constexpr double preparePi = 3.141592;            // the lighting set-up's own rounding of pi
constexpr float referenceImageSide = 1024.0f;     // image scale 1 at this size
constexpr float untiledTextureBoost = 1.35f;
constexpr float textureWeight = 0.03f * 0.1f;
constexpr float displacementReach = 2.75f;
constexpr float typeZeroStrengthScale = 0.75f;
constexpr float otherTypeAlpha = 0.7f;
constexpr int testGrey = 64;                      // the grey whose shading sets the brightness norm
constexpr float normalBase = 0.2f;
constexpr float flatShade = 0.125f;
constexpr int minShadeRowsPerBand = 16;           // below this a thread costs more than it saves

// Splits a colour into four entries under the key, such as "lightColor.red" and
// "lightColor.alpha". getColourNumbers rebuilds the colour from the same suffixes, so the two must
// change together.
void setColourNumbers (SxPropertyValues& set, const juce::String& key, juce::uint32 colour, bool asDoubles)
{
    auto store = [&] (const char* suffix, int v)
    {
        if (asDoubles)
            setFloatProperty (set, key + suffix, (float) v);
        else
            setIntProperty (set, key + suffix, v);
    };
    store (".red", sxRed (colour));
    store (".green", sxGreen (colour));
    store (".blue", sxBlue (colour));
    store (".alpha", sxAlpha (colour));
}

juce::uint32 getColourNumbers (const SxPropertyValues& set, const juce::String& key)
{
    // A missing component reads as 0, so a colour stored without its alpha comes back fully
    // transparent.
    auto byte = [&] (const char* suffix) { return (juce::uint8) sxTruncate (set.getDoubleValue (key + suffix, 0.0)); };
    return makeSxColour (byte (".alpha"), byte (".red"), byte (".green"), byte (".blue"));
}

// A stored NaN or infinity gives the fallback as well, which keeps such values out of the
// trigonometry in computeDirection.
float number (const SxPropertyValues& set, const juce::String& key, float fallback)
{
    const auto v = set.getDoubleValue (key, fallback);
    return std::isfinite (v) ? (float) v : fallback;
}

// A child set is held as XML text in the parent's value. Text that does not parse gives null, and
// the load methods then return with their object unchanged.
std::unique_ptr<SxPropertySet> nestedSet (const SxPropertyValues& parent, const juce::String& key)
{
    auto xml = parseXmlText (parent.getValue (key));
    if (xml == nullptr)
        return {};
    auto set = std::make_unique<SxPropertySet>();
    set->restoreFromXml (*xml);
    return set;
}
} // namespace

//==============================================================================
void SxMaterial::prepare (const SxFloatGrid* field, int flag) noexcept
{
    renderFlag = flag;
    // A greater depth lowers the power and so widens the highlight: depth 0 gives (0.9 * 10)^2 =
    // 81, depth 1 gives (0.25 * 10)^2 = 6.25.
    sharpness = std::pow ((1.0f - (depth * 0.65f + 0.2f) + 0.1f) * 10.0f, 2.0f);
    // Falls from 3 at depth 0 to 1.5 at depth 1, so the wide highlight of a deep material is also
    // the weaker one.
    highlightWeight = (1.0f - depth * 0.75f) * 2.0f + 1.0f;
    heightField = field;
    // The longer side counts, so a 2048 by 1000 field gives 2. Without a field the scale is 1 and
    // a tiled texture keeps its own size. The pointer is kept, so the field must outlive the
    // sampling.
    imageScale = field != nullptr && field->hasValues() ? (float) std::max (field->width, field->height) / referenceImageSide : 1.0f;
}

// The position is in image pixels and passed by value, so the displacement moves the texture
// lookup but not the caller's point.
float SxMaterial::sampleTexture (float x, float y, int width, int height) const noexcept
{
    if (texture == nullptr || ! texture->hasPixels())
        return 0.0f;
    if (displacement != 0.0f && heightField != nullptr && heightField->hasValues())
        displacePointByHeight (x, y, *heightField, displacement);
    return textureAt (textureColumn (x, width), textureRow (y, height));
}

// Displacement shifts x by a height that depends on y as well, and the other way round. Without it
// the texture column follows from x alone and the row from y alone, which lets shadeAlphaWith work
// them out once per column and row.
bool SxMaterial::texturePositionsAreSeparable() const noexcept
{
    return displacement == 0.0f || heightField == nullptr || ! heightField->hasValues();
}

float SxMaterial::textureColumn (float x, int width) const noexcept
{
    const auto tw = (float) texture->width;
    // Tiled positions repeat after the texture's width; untiled ones stretch the texture over the
    // image, so with a texture 256 wide on an image 1024 wide, x = 512 reads column 128. The
    // texture pointer is used unchecked, so callers test it first.
    const float tx = tile ? std::fmod ((x + textureOffsetX) / textureScale / imageScale, tw) : tw / (float) width * x;
    // A scale of 0 makes the remainder NaN, which becomes column 0. fmod keeps the sign of its
    // first argument, so a negative position ends at 0 too. The upper bound is the width itself,
    // one past the last column, and BilinearTap::at allows for that.
    return std::clamp (std::isfinite (tx) ? tx : 0.0f, 0.0f, tw);
}

float SxMaterial::textureRow (float y, int height) const noexcept
{
    const auto th = (float) texture->height;
    const float ty = tile ? std::fmod ((y + textureOffsetY) / textureScale / imageScale, th) : th / (float) height * y;
    return std::clamp (std::isfinite (ty) ? ty : 0.0f, 0.0f, th);
}

float SxMaterial::textureAt (float textureX, float textureY) const noexcept
{
    // Starts at 0 so that a sample call that writes nothing still gives a defined depth.
    juce::uint8 v = 0;
    constexpr int bilinear = 1;
    texture->sample (v, textureX, textureY, bilinear);
    return textureDepth (v);
}

// Converts a texture byte to height units. The boost depends on renderFlag and not on tile: at
// strength 1 a byte of 255 gives 0.003 * 255 = 0.765 with the flag set and about 1.033 without it.
float SxMaterial::textureDepth (juce::uint8 v) const noexcept
{
    return (renderFlag != 0 ? 1.0f : untiledTextureBoost) * textureWeight * (float) v * strength;
}

void displacePointByHeight (float& x, float& y, const SxFloatGrid& field, float factor) noexcept
{
    if (! field.hasValues())
        return;
    // The height is read at the original point, before either coordinate moves, so the order of
    // the two moves below does not matter.
    const float g = field.atClamped (sxTruncate (x), sxTruncate (y));
    const float halfW = (float) field.width * 0.5f, halfH = (float) field.height * 0.5f;
    auto move = [&] (float v, float half, int size)
    {
        // The shift grows with the distance from the centre and points towards it when height and
        // factor are positive. In a field 200 wide, x = 150 with height 1 and factor 1 moves by
        // 0.5 * 2.75 to 148.625, while the centre stays put.
        v = v - (v - half) / half * g * displacementReach * factor;
        if (v < 0.0f)
            return 0.0f;
        // Only a result at or beyond the size is pulled back to the last column or row; one
        // between size - 1 and size passes unchanged.
        return v >= (float) size ? (float) (size - 1) : v;
    };
    x = move (x, halfW, field.width);
    y = move (y, halfH, field.height);
}

//==============================================================================
SxLight::SxLight (float azimuthTurns, float elevationShare, juce::uint32 colour) noexcept
    : azimuth (azimuthTurns), elevation (elevationShare), lightColor (colour)
{
    computeDirection();
}

SxLight SxLight::fromDegrees (float azimuthDegrees, float elevationDegrees, juce::uint32 colour) noexcept
{
    constexpr float quarterTurnDegrees = 90.0f, fullTurnDegrees = 360.0f;
    // The azimuth is counted from 90 degrees and stored in turns, so 180 degrees is stored as
    // 0.25. The elevation is divided by 360 with no offset, so 90 is stored as 0.25.
    return SxLight ((azimuthDegrees - quarterTurnDegrees) / fullTurnDegrees, elevationDegrees / fullTurnDegrees, colour);
}

void SxLight::computeDirection() noexcept
{
    // The elevation is a share between the two modifiers, and the result is a share of a quarter
    // turn. With modifiers 0 and 1, an elevation of 1 points straight along z and 0 lies in the
    // image plane.
    const double e = ((double) (lightElevationUpperModifier - lightElevationLowerModifier) * elevation + lightElevationLowerModifier) * halfPi;
    const double a = (double) azimuth * 2.0 * juce::MathConstants<double>::pi;
    double v[3] = { std::cos (a) * std::cos (e), std::sin (a) * std::cos (e), std::sin (e) };
    // The vector has length 1 by construction, so dividing by the length only takes out rounding.
    const double length = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        direction[i] = (float) (v[i] / length);
}

// The direction is not stored, because load derives it again from the angles and modifiers.
void SxLight::save (SxPropertyValues& parent, const juce::String& key) const
{
    SxPropertySet set;
    setIntProperty (set, "lightType", lightType);
    setFloatProperty (set, "lightDirection.azimuth", azimuth);
    setFloatProperty (set, "lightDirection.elevation", elevation);
    setColourNumbers (set, "lightColor", lightColor, true);
    setFloatProperty (set, "lightStrength", lightStrength);
    setColourNumbers (set, "shadowColor", shadowColor, true);
    setFloatProperty (set, "shadowStrength", shadowStrength);
    setFloatProperty (set, "shadowHeight", shadowHeight);
    setFloatProperty (set, "shadowRadius", shadowRadius);
    setFloatProperty (set, "featherDistance", featherDistance);
    setIntProperty (set, "selected", selected ? 1 : 0);
    setFloatProperty (set, "lightElevationLowerModifier", lightElevationLowerModifier);
    setFloatProperty (set, "lightElevationUpperModifier", lightElevationUpperModifier);
    setChildSetProperty (parent, key, set);
}

void SxLight::load (const SxPropertyValues& parent, const juce::String& key)
{
    auto set = nestedSet (parent, key);
    if (set == nullptr)
        return;
    lightType = set->getIntValue ("lightType", 0);
    azimuth = number (*set, "lightDirection.azimuth", 0.0f);
    elevation = number (*set, "lightDirection.elevation", 0.0f);
    lightColor = getColourNumbers (*set, "lightColor");
    lightStrength = number (*set, "lightStrength", 0.0f);
    shadowColor = getColourNumbers (*set, "shadowColor");
    shadowStrength = number (*set, "shadowStrength", 0.0f);
    shadowHeight = number (*set, "shadowHeight", 0.0f);
    shadowRadius = number (*set, "shadowRadius", 0.0f);
    featherDistance = number (*set, "featherDistance", 0.0f);
    selected = set->getIntValue ("selected", 0) != 0;
    lightElevationLowerModifier = number (*set, "lightElevationLowerModifier", 0.0f);
    // The fallback is 1 here and 0 for the lower modifier, so a set without these entries still
    // covers the full range of elevations.
    lightElevationUpperModifier = number (*set, "lightElevationUpperModifier", 1.0f);
    // Must come after the angles and both modifiers are read, since the direction is worked out
    // from all four.
    computeDirection();
}

//==============================================================================
SxShading::SxShading()
{
    auto light = std::make_unique<SxLight>();
    light->selected = true;
    lights.push_back (std::move (light));
}

SxShading::SxShading (const SxShading& other) { copySettingsFrom (other); }

SxShading& SxShading::operator= (const SxShading& other)
{
    // Without this test a self-assignment would clear the lights before copying them, as the
    // source list would be the same list.
    if (this != &other)
        copySettingsFrom (other);
    return *this;
}

void SxShading::copySettingsFrom (const SxShading& other)
{
    ambientLight = other.ambientLight;
    caustic = other.caustic;
    highlightWidth = other.highlightWidth;
    edgeIlliminate = other.edgeIlliminate;
    heightScale = other.heightScale;
    imageScale = other.imageScale;
    imageWidth = other.imageWidth;
    imageHeight = other.imageHeight;
    illuminateAsTranslucent = other.illuminateAsTranslucent;
    highlightColor = other.highlightColor;
    flagA = other.flagA;
    flagB = other.flagB;
    normalZ = other.normalZ;
    std::copy_n (other.ambientFactors, 4, ambientFactors);
    brightnessNorm = other.brightnessNorm;
    useFixedColour = other.useFixedColour;
    fixedColour = other.fixedColour;
    // The lights are owned through unique pointers, so each one is cloned and the two shadings
    // never share a light. The prepared values above are copied too, so a copy of a prepared
    // shading can be used at once.
    lights.clear();
    for (auto& light : other.lights)
    {
        auto copy = std::make_unique<SxLight> (*light);
        // The selection is not carried over: a copy starts with no selected light.
        copy->selected = false;
        lights.push_back (std::move (copy));
    }
}

void SxShading::prepare (int width, int height, bool normalise) noexcept
{
    for (auto& light : lights)
    {
        auto& l = *light;
        // Overwrites the direction set by computeDirection. The lower modifier is added here as an
        // angle in radians, whereas computeDirection scales it by a quarter turn; with a lower
        // modifier of 0 the two agree but for the rounding of pi.
        const double e = (double) (l.lightElevationUpperModifier - l.lightElevationLowerModifier) * ((double) l.elevation * preparePi / 2.0)
                       + l.lightElevationLowerModifier;
        const double a = (double) l.azimuth * preparePi * 2.0;
        l.direction[0] = (float) (std::cos (a) * std::cos (e));
        l.direction[1] = (float) (std::sin (a) * std::cos (e));
        l.direction[2] = (float) std::sin (e);

        const float r = sxRed (l.lightColor) / 255.0f, g = sxGreen (l.lightColor) / 255.0f, b = sxBlue (l.lightColor) / 255.0f;
        const float alpha = sxAlpha (l.lightColor) / 255.0f * l.lightStrength;
        // shadePixel reads the prepared colours of type 0 lights only. For those a strength of
        // 0.75 gives s = 1 and leaves red, green and blue as they are.
        if (l.lightType == 0)
        {
            const float s = l.lightStrength / typeZeroStrengthScale;
            l.preparedColor[0] = alpha * s;
            l.preparedColor[1] = r * s;
            l.preparedColor[2] = g * s;
            l.preparedColor[3] = b * s;
        }
        else
        {
            l.preparedColor[0] = alpha * otherTypeAlpha;
            l.preparedColor[1] = r;
            l.preparedColor[2] = g;
            l.preparedColor[3] = b;
        }
    }

    const float ambientAlpha = sxAlpha (ambientLight) / 255.0f;
    // Slot 0 is alpha and the others are colours already multiplied by it, in the channel order of
    // the pixels in shadePixel. White ambient light with alpha 51 gives 0.2 in all four slots.
    ambientFactors[0] = ambientAlpha;
    ambientFactors[1] = ambientAlpha * sxRed (ambientLight) / 255.0f;
    ambientFactors[2] = ambientAlpha * sxGreen (ambientLight) / 255.0f;
    ambientFactors[3] = ambientAlpha * sxBlue (ambientLight) / 255.0f;

    brightnessNorm = 1.0f;
    if (normalise)
    {
        // The test pixel goes through shadePixel itself, so this must follow the set-up of the
        // directions, prepared colours and ambient factors above. A mean of 128 gives a norm of
        // 0.5, and a mean of 32 gives 2.
        juce::uint8 test[4] = { 255, testGrey, testGrey, testGrey };
        const float up[3] = { 0.0f, 0.0f, 1.0f };
        shadePixel (test, up);
        const int mean = (test[1] + test[2] + test[3]) / 3;
        // Without any light or ambient light the test pixel is black: keep the norm at 1.
        if (mean > 0)
            brightnessNorm = (float) testGrey / (float) mean;
    }

    imageScale = (float) std::max (width, height) / referenceImageSide;
    // A smaller z tilts the normals further for the same slope. A 2048 pixel image with
    // heightScale 1 gets 0.2 / 2 = 0.1, half the value at 1024, so the relief looks steeper. The
    // size and heightScale are divisors and must not be 0.
    normalZ = normalBase / imageScale / heightScale;
    imageWidth = (float) width;
    imageHeight = (float) height;
}

// The pixel holds alpha, red, green and blue in that order and is shaded in place. n should have
// unit length, since its dot product with the direction serves as the cosine.
void SxShading::shadePixel (juce::uint8* pixel, const float* n) const noexcept
{
    const float channels[4] = { pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f };
    float sum[4];
    for (int c = 0; c < 4; ++c)
        sum[c] = channels[c] * ambientFactors[c];

    for (auto& light : lights)
    {
        if (light->lightType != 0)
            continue;
        const float d = n[0] * light->direction[0] + n[1] * light->direction[1] + n[2] * light->direction[2];
        // A light behind the surface adds nothing; without the test it would darken what the other
        // lights gave.
        if (d > 0.0f)
            for (int c = 0; c < 4; ++c)
                sum[c] += channels[c] * light->preparedColor[c] * d;
    }

    // Alpha adds the light to its old value, while the colours below are replaced by the lit sum,
    // so a pixel that no light reaches turns black but keeps its alpha.
    pixel[0] = sxTruncateToByte (std::max (channels[0] + sum[0], 0.0f) * 255.0f);
    for (int c = 1; c < 4; ++c)
        pixel[c] = sxTruncateToByte (std::max (sum[c], 0.0f) * 255.0f);
}

// Jumps at a cosine of 0: below it the byte is 0, at it the flat shade applies, above it a linear
// part and a highlight are added. With a norm of 1 and no highlight, d = 1 gives 0.625 * 255 =
// 159.375 before truncation. A NaN cosine fails both tests and gets the flat shade.
juce::uint8 SxShading::shadeByte (float d, const SxMaterial& material) const noexcept
{
    float b = flatShade;
    if (d > 0.0f)
        b = 0.5f * d + flatShade + std::pow (d, material.sharpness) * material.highlightWeight * material.highlight;
    else if (d < 0.0f)
        b = 0.0f;
    return sxTruncateToByte (b * brightnessNorm * 255.0f);
}

bool SxShading::shadeBytesRiseWithCosine (const SxMaterial& material) noexcept
{
    // Every step after the power multiplies by a factor of at least 0 or adds, and
    // rounding keeps the order; the power itself rises from one float to the next
    // when d^s moves by several of its units while powf errs by less than one.
    return material.sharpness >= lowestTabledSharpness && material.sharpness <= highestTabledSharpness
        && material.highlightWeight >= 0.0f && material.highlight >= 0.0f;
}

namespace
{
/* shadeByte (d) for every float d in [2^-10, 1), looked up instead of worked out.
   The floats of that range fall into buckets by their exponent and top mantissa
   bits; where the byte rises with d, a bucket narrow enough holds at most one
   step: its byte below the step, and the first float (as bits) at the step. The
   steps are found with shadeByte itself, so a looked-up byte is the one it gives.
   Cosines outside the range (rare: light grazing the surface, or rounding to 1)
   are worked out. */
class ShadeByteTable
{
public:
    static constexpr int bucketBits = 10;                              // mantissa bits that pick a bucket
    static constexpr int shift = 23 - bucketBits;
    // Positive floats sort in the same order as their bit patterns, which is why ranges, buckets
    // and the step search can all work on integers.
    static constexpr juce::uint32 firstBits = (127u - 10u) << 23;     // 2^-10
    static constexpr juce::uint32 endBits = 127u << 23;                // 1.0
    // Ten exponents of 1024 buckets each make 10240 buckets, and each bucket holds 8192
    // neighbouring floats.
    static constexpr size_t bucketCount = (endBits - firstBits) >> shift;

    /** False when a bucket holds more than one step or the byte falls somewhere:
        the caller then works every byte out. */
    template <typename ByteOf>
    bool build (ByteOf byteOf)
    {
        low.resize (bucketCount);
        stepBits.resize (bucketCount);
        auto bucketStart = [] (size_t i) { return firstBits + ((juce::uint32) i << shift); };
        // The byte at a bucket's end is also the byte at the next one's start, so carrying it over
        // saves one evaluation per bucket.
        int next = byteOf (std::bit_cast<float> (bucketStart (0)));
        for (size_t i = 0; i < bucketCount; ++i)
        {
            const juce::uint32 first = bucketStart (i), end = first + (1u << shift);
            const int here = next;
            next = byteOf (std::bit_cast<float> (end));
            // A fall is noticed only between bucket starts, not inside a bucket. The caller must
            // therefore have checked shadeBytesRiseWithCosine before trusting the table.
            if (next < here)
                return false;
            low[i] = (juce::uint8) here;
            stepBits[i] = end; // no float of the bucket reaches it
            if (next == here)
                continue;
            // A jump of more than 1 is still fine when it falls exactly on end, which belongs to
            // the next bucket. The last float inside decides: above here + 1, this bucket could
            // not be described by one step of 1.
            if (next > here + 1 && byteOf (std::bit_cast<float> (end - 1)) > here + 1)
                return false;
            // The first float of (first, end] whose byte is above here.
            juce::uint32 below = first, above = end;
            // Throughout, below has a byte of at most here and above has a greater one. The 8192
            // floats are halved 13 times until the two are neighbours, and above is then the first
            // float past the step.
            while (above - below > 1)
            {
                const juce::uint32 middle = below + (above - below) / 2;
                (byteOf (std::bit_cast<float> (middle)) > here ? above : below) = middle;
            }
            stepBits[i] = above;
        }
        return true;
    }

    // Negative floats have the sign bit set and so compare above endBits; like NaN, they are left
    // to byteOf.
    static bool covers (juce::uint32 bits) noexcept { return bits >= firstBits && bits < endBits; }

    /** The bytes of count cosines into out, the ones outside the table from byteOf. */
    template <typename ByteOf>
    void lookUpRow (juce::uint8* out, const float* cosines, int count, ByteOf byteOf) const noexcept
    {
        // Held in locals: the compiler cannot tell that the bytes written leave them alone.
        const juce::uint8* lows = low.data();
        const juce::uint32* steps = stepBits.data();
        for (int i = 0; i < count; ++i)
        {
            const auto bits = std::bit_cast<juce::uint32> (cosines[i]);
            if (covers (bits))
            {
                // A cosine of 0.5 has exponent 126 and no mantissa bits, so it lands in bucket
                // (126 - 117) * 1024 = 9216.
                const size_t b = (bits - firstBits) >> shift;
                out[i] = (juce::uint8) (lows[b] + (bits >= steps[b] ? 1 : 0));
            }
            else
            {
                out[i] = byteOf (cosines[i]);
            }
        }
    }

private:
    std::vector<juce::uint8> low;
    std::vector<juce::uint32> stepBits;
};

/** Where a bilinear read of a texture takes its two neighbours along one axis and
    the second's weight, with the arithmetic of SxImageAlphaByte::sampleBilinear:
    for positions that depend on the column alone or the row alone, worked out once. */
struct BilinearTap
{
    int first = 0, second = 0, fraction = 0;

    static constexpr int weightOne = 256, roundingHalf = 127;

    static BilinearTap at (float position, int size) noexcept
    {
        BilinearTap tap;
        tap.first = std::clamp (sxTruncate (position), 0, size - 1);
        // In the last column or row both neighbours are the same, so the weight has no effect
        // there. That also covers a position equal to size.
        tap.second = tap.first < size - 1 ? tap.first + 1 : tap.first;
        // The weight is in 256ths: position 3.25 gives first 3, second 4 and fraction 64.
        tap.fraction = std::clamp (sxTruncate ((position - (float) tap.first) * (float) weightOne), 0, weightOne);
        return tap;
    }

    /** sampleBilinear's byte from the rows of the row tap, at this column tap. */
    juce::uint8 sample (const juce::uint8* upper, const juce::uint8* lower, int rowFraction) const noexcept
    {
        // Values 100 and 200 at fraction 64 give (19200 + 12800 + 127) >> 8 = 125. Adding 127 and
        // not 128 rounds an exact half down.
        const int top = ((upper[first] * (weightOne - fraction) + upper[second] * fraction + roundingHalf) >> 8) & 0xff;
        const int bottom = ((lower[first] * (weightOne - fraction) + lower[second] * fraction + roundingHalf) >> 8) & 0xff;
        // rowFraction is the weight of the lower row. The two rows are already rounded to whole
        // bytes here, and blending unrounded values could give a different byte.
        return (juce::uint8) ((bottom * rowFraction + top * (weightOne - rowFraction) + roundingHalf) >> 8);
    }
};

/** The cosine between the normal of (dx, dy, z) and the light l for each of count
    pixels, with the operations and order of normalise3 and the dot product. */
void cosinesOfRow (float* out, const float* dx, const float* dy, float z, const float* l, int count) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // z must not be 0: a flat spot has no slope, so z alone keeps the length above 0 and the
    // inverse finite.
    const __m128 zz = _mm_set1_ps (z * z), zv = _mm_set1_ps (z), one = _mm_set1_ps (1.0f);
    const __m128 l0 = _mm_set1_ps (l[0]), l1 = _mm_set1_ps (l[1]), l2 = _mm_set1_ps (l[2]);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 a = _mm_loadu_ps (dx + i), b = _mm_loadu_ps (dy + i);
        const __m128 length = _mm_sqrt_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (a, a), _mm_mul_ps (b, b)), zz));
        // Multiplying by the inverse rounds differently from dividing by the length, so it has to
        // match normalise3 for a pixel to get the same byte in either loop.
        const __m128 inverse = _mm_div_ps (one, length);
        const __m128 d = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (a, inverse), l0), _mm_mul_ps (_mm_mul_ps (b, inverse), l1)),
                                     _mm_mul_ps (_mm_mul_ps (zv, inverse), l2));
        _mm_storeu_ps (out + i, d);
    }
#endif
    // Takes the last one to three pixels after the groups of four, or the whole row where SSE2 is
    // not available.
    for (; i < count; ++i)
    {
        float n[3] = { dx[i], dy[i], z };
        normalise3 (n);
        out[i] = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
    }
}
} // namespace

void SxShading::shadeAlpha (SxImageAlphaByte& mask, const SxFloatGrid* field, const SxMaterial& material, const SxRectF* region) const
{
    shadeAlphaWith (mask, field, material, region, false);
}

void SxShading::shadeAlphaPlain (SxImageAlphaByte& mask, const SxFloatGrid* field, const SxMaterial& material, const SxRectF* region) const
{
    shadeAlphaWith (mask, field, material, region, true);
}

void SxShading::shadeAlphaWith (SxImageAlphaByte& mask, const SxFloatGrid* field, const SxMaterial& material,
                                const SxRectF* region, bool plain) const
{
    if (! mask.hasPixels())
        return;
    auto box = region != nullptr ? *region : SxRectF();
    box.clipTo (SxRectF::wholeImage (mask.width, mask.height));

    const SxLight light; // the default light: the shading's own lights do not take part
    const float* l = light.direction;
    const int w = mask.width, h = mask.height;
    // A field whose size differs from the mask is ignored and the height taken as 0, leaving just
    // the texture to give relief. This is not the field used for displacement, which the material
    // keeps from its own prepare.
    const bool usesField = field != nullptr && field->hasValues() && field->width == w && field->height == h;
    const bool textured = material.texture != nullptr && material.strength != 0.0f;

    auto heightAt = [&] (int x, int y)
    {
        float v = usesField ? field->getLine (y)[x] : 0.0f;
        if (textured)
            v -= material.sampleTexture ((float) x, (float) y, w, h);
        // The hasPixels test matters because the separable paths read the texture directly,
        // without the check in sampleTexture.
        return v;
    };
    // Texture positions worked out once per column and row instead of per pixel.
    const bool separable = textured && material.texture->hasPixels() && material.texturePositionsAreSeparable();

    // Both ends are inclusive, hence the <= in the loops and the + 1 in the counts; a region of
    // one pixel has x1 equal to x0.
    const int x0 = sxTruncate (box.left), y0 = sxTruncate (box.top);
    const int x1 = sxTruncate (std::floor (box.right)), y1 = sxTruncate (std::floor (box.bottom));
    if (x1 < x0 || y1 < y0)
        return;

    // std::pow for every pixel was half the relief's time: the bytes are looked up
    // by the cosine where they rise with it (see ShadeByteTable).
    ShadeByteTable table;
    // The tests come first so that the table is built only where it can be used. A negative norm
    // would turn the rising bytes into falling ones. Once built, the table is only read, so the
    // bands can share it.
    const bool tabled = ! plain && shadeBytesRiseWithCosine (material) && brightnessNorm >= 0.0f
                     && table.build ([&] (float d) { return (int) shadeByte (d, material); });

    // Each height is sampled once into a band's own table (rows and columns one
    // beyond the band, clamped as the neighbours are); bands of rows run on the
    // processors' threads and write only their own rows.
    const int cx0 = std::max (x0 - 1, 0), cx1 = std::min (x1 + 1, w - 1), columns = cx1 - cx0 + 1;

    sxParallelRows (y1 - y0 + 1, minShadeRowsPerBand, [&] (int firstRow, int endRow)
    {
        // endRow is exclusive, so y0 + endRow is already the row below the band. Rows 0 to 15 at
        // the top of a tall mask need heights for rows 0 to 16.
        const int top = std::max (y0 + firstRow - 1, 0), bottom = std::min (y0 + endRow, h - 1);
        std::vector<float> heights ((size_t) (bottom - top + 1) * (size_t) columns);
        if (separable && ! plain)
        {
            // The texture's bilinear taps once per column and row, its depth once per byte.
            const auto& texture = *material.texture;
            std::vector<BilinearTap> columnTaps ((size_t) columns);
            for (int c = cx0; c <= cx1; ++c)
                columnTaps[(size_t) (c - cx0)] = BilinearTap::at (material.textureColumn ((float) c, w), texture.width);
            // Only 256 depths are possible because the texture is blended to a byte first, so the
            // conversion can be done ahead for every byte.
            float depthOfByte[256];
            for (int v = 0; v < 256; ++v)
                depthOfByte[v] = material.textureDepth ((juce::uint8) v);
            for (int r = top; r <= bottom; ++r)
            {
                const auto rowTap = BilinearTap::at (material.textureRow ((float) r, h), texture.height);
                const auto* upper = texture.getLine (rowTap.first);
                const auto* lower = texture.getLine (rowTap.second);
                const float* fieldRow = usesField ? field->getLine (r) : nullptr;
                auto* out = heights.data() + (size_t) (r - top) * (size_t) columns;
                for (int c = cx0; c <= cx1; ++c)
                    out[c - cx0] = (fieldRow != nullptr ? fieldRow[c] : 0.0f)
                                   - depthOfByte[columnTaps[(size_t) (c - cx0)].sample (upper, lower, rowTap.fraction)];
            }
        }
        else if (separable)
        {
            std::vector<float> textureColumns ((size_t) columns);
            for (int c = cx0; c <= cx1; ++c)
                textureColumns[(size_t) (c - cx0)] = material.textureColumn ((float) c, w);
            for (int r = top; r <= bottom; ++r)
            {
                const float textureRow = material.textureRow ((float) r, h);
                const float* fieldRow = usesField ? field->getLine (r) : nullptr;
                auto* out = heights.data() + (size_t) (r - top) * (size_t) columns;
                for (int c = cx0; c <= cx1; ++c)
                    out[c - cx0] = (fieldRow != nullptr ? fieldRow[c] : 0.0f)
                                   - material.textureAt (textureColumns[(size_t) (c - cx0)], textureRow);
            }
        }
        else
        {
            for (int r = top; r <= bottom; ++r)
                for (int c = cx0; c <= cx1; ++c)
                    heights[(size_t) (r - top) * (size_t) columns + (size_t) (c - cx0)] = heightAt (c, r);
        }

        // Takes image coordinates, which must lie within the band's margin: rows top to bottom,
        // columns cx0 to cx1.
        auto cached = [&] (int x, int y) { return heights[(size_t) (y - top) * (size_t) columns + (size_t) (x - cx0)]; };

        if (plain)
        {
            for (int y = y0 + firstRow; y < y0 + endRow; ++y)
            {
                auto* line = mask.getLine (y);
                const int up = std::max (y - 1, 0), down = std::min (y + 1, h - 1);
                for (int x = x0; x <= x1; ++x)
                {
                    const int left = std::max (x - 1, 0), right = std::min (x + 1, w - 1);
                    // Each slope is the height before minus the height after, so the normal leans
                    // downhill. At the mask's edge the missing neighbour is the pixel itself and
                    // the difference spans one step, not two.
                    float n[3] = { cached (left, y) - cached (right, y), cached (x, up) - cached (x, down), normalZ * 0.5f };
                    normalise3 (n);
                    line[x] = shadeByte (n[0] * l[0] + n[1] * l[1] + n[2] * l[2], material);
                }
            }
            // Leaves this band's function only; the other bands still run.
            return;
        }

        // Row by row: the slopes, then the cosines four at a time, then the bytes.
        const int count = x1 - x0 + 1;
        // One block holds three rows of count floats: dx, dy and the cosines. It belongs to the
        // band, so threads do not share it.
        std::vector<float> slopes ((size_t) count * 3);
        float* dx = slopes.data();
        float* dy = dx + count;
        float* cosines = dy + count;
        for (int y = y0 + firstRow; y < y0 + endRow; ++y)
        {
            const int up = std::max (y - 1, 0), down = std::min (y + 1, h - 1);
            // Rows of the band's heights; column x is at x - cx0.
            const float* here = heights.data() + (size_t) (y - top) * (size_t) columns;
            const float* above = heights.data() + (size_t) (up - top) * (size_t) columns;
            const float* below = heights.data() + (size_t) (down - top) * (size_t) columns;
            for (int x = x0; x <= x1; ++x)
                dy[x - x0] = above[x - cx0] - below[x - cx0];
            // The neighbours are clamped only in the image's first and last columns.
            const int inner0 = std::max (x0, 1), inner1 = std::min (x1, w - 2);
            for (int x = x0; x <= x1; ++x)
            {
                // Runs the inner columns in a tight loop without clamping. In a full row 100 wide,
                // column 0 is clamped, 1 to 98 run here and 99 falls through to the clamped line
                // below. A mask one or two columns wide has no inner columns.
                if (x == inner0 && inner0 <= inner1)
                {
                    for (; x <= inner1; ++x)
                        dx[x - x0] = here[x - 1 - cx0] - here[x + 1 - cx0];
                    // The inner loop has moved x on, so without this break the line below would
                    // write past the end of the slopes when the region stops short of the last
                    // column.
                    if (x > x1)
                        break;
                }
                dx[x - x0] = here[std::max (x - 1, 0) - cx0] - here[std::min (x + 1, w - 1) - cx0];
            }
            cosinesOfRow (cosines, dx, dy, normalZ * 0.5f, l, count);

            auto* line = mask.getLine (y) + x0;
            if (tabled)
                table.lookUpRow (line, cosines, count, [&] (float d) { return shadeByte (d, material); });
            else
                for (int i = 0; i < count; ++i)
                    line[i] = shadeByte (cosines[i], material);
        }
    });
}

void SxShading::save (SxPropertyValues& parent, const juce::String& key) const
{
    SxPropertySet set;
    setColourNumbers (set, "ambientLight", ambientLight, true);
    setFloatProperty (set, "caustic", caustic);
    setFloatProperty (set, "highlightWidth", highlightWidth);
    setBoolProperty (set, "edgeIlliminate", edgeIlliminate);
    setBoolProperty (set, "illuminateAsTranslucent", illuminateAsTranslucent);
    // The lights are stored as "light0", "light1" and so on; the count tells load how many of
    // these keys to read.
    setIntProperty (set, "lightCount", (int) lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i]->save (set, "light" + juce::String ((int) i));
    setChildSetProperty (parent, key, set);
}

void SxShading::load (const SxPropertyValues& parent, const juce::String& key)
{
    auto set = nestedSet (parent, key);
    if (set == nullptr)
        return;
    ambientLight = getColourNumbers (*set, "ambientLight");
    caustic = number (*set, "caustic", 0.0f);
    highlightWidth = number (*set, "highlightWidth", 0.0f);
    // A missing flag reads as 0 and so as false, while a missing set has already returned above
    // and left every setting alone.
    edgeIlliminate = set->getIntValue ("edgeIlliminate", 0) != 0;
    illuminateAsTranslucent = set->getIntValue ("illuminateAsTranslucent", 0) != 0;

    // Each light is one entry: a count beyond the entries present is bounded by them.
    const int count = juce::jlimit (0, set->size(), set->getIntValue ("lightCount", 0));
    // The old lights go only once the set has been parsed, so a failed load keeps them. A count of
    // 0 leaves the shading without lights.
    clearLights();
    for (int i = 0; i < count; ++i)
    {
        auto light = std::make_unique<SxLight>();
        // If the entry for this light is missing, load changes nothing and the light keeps its
        // default settings, so the number of lights still matches the count.
        light->load (*set, "light" + juce::String (i));
        lights.push_back (std::move (light));
    }
}

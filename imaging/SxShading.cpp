#include "imaging/SxShading.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "imaging/SxGeometry.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

void setColourNumbers (juce::PropertySet& set, const juce::String& key, juce::uint32 colour, bool asDoubles)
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

juce::uint32 getColourNumbers (const juce::PropertySet& set, const juce::String& key)
{
    auto byte = [&] (const char* suffix) { return (juce::uint8) sxTruncate (set.getDoubleValue (key + suffix, 0.0)); };
    return makeSxColour (byte (".alpha"), byte (".red"), byte (".green"), byte (".blue"));
}

float number (const juce::PropertySet& set, const juce::String& key, float fallback)
{
    const auto v = set.getDoubleValue (key, fallback);
    return std::isfinite (v) ? (float) v : fallback;
}

std::unique_ptr<SxPropertySet> nestedSet (const juce::PropertySet& parent, const juce::String& key)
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
    sharpness = std::pow ((1.0f - (depth * 0.65f + 0.2f) + 0.1f) * 10.0f, 2.0f);
    highlightWeight = (1.0f - depth * 0.75f) * 2.0f + 1.0f;
    heightField = field;
    imageScale = field != nullptr && field->hasValues() ? (float) std::max (field->width, field->height) / referenceImageSide : 1.0f;
}

float SxMaterial::sampleTexture (float x, float y, int width, int height) const noexcept
{
    if (texture == nullptr || ! texture->hasPixels())
        return 0.0f;
    if (displacement != 0.0f && heightField != nullptr && heightField->hasValues())
        displacePointByHeight (x, y, *heightField, displacement);
    return textureAt (textureColumn (x, width), textureRow (y, height));
}

bool SxMaterial::texturePositionsAreSeparable() const noexcept
{
    return displacement == 0.0f || heightField == nullptr || ! heightField->hasValues();
}

float SxMaterial::textureColumn (float x, int width) const noexcept
{
    const auto tw = (float) texture->width;
    const float tx = tile ? std::fmod ((x + textureOffsetX) / textureScale / imageScale, tw) : tw / (float) width * x;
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
    juce::uint8 v = 0;
    constexpr int bilinear = 1;
    texture->sample (v, textureX, textureY, bilinear);
    return (renderFlag != 0 ? 1.0f : untiledTextureBoost) * textureWeight * (float) v * strength;
}

void displacePointByHeight (float& x, float& y, const SxFloatGrid& field, float factor) noexcept
{
    if (! field.hasValues())
        return;
    const float g = field.atClamped (sxTruncate (x), sxTruncate (y));
    const float halfW = (float) field.width * 0.5f, halfH = (float) field.height * 0.5f;
    auto move = [&] (float v, float half, int size)
    {
        v = v - (v - half) / half * g * displacementReach * factor;
        if (v < 0.0f)
            return 0.0f;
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
    return SxLight ((azimuthDegrees - quarterTurnDegrees) / fullTurnDegrees, elevationDegrees / fullTurnDegrees, colour);
}

void SxLight::computeDirection() noexcept
{
    const double e = ((double) (lightElevationUpperModifier - lightElevationLowerModifier) * elevation + lightElevationLowerModifier) * halfPi;
    const double a = (double) azimuth * 2.0 * juce::MathConstants<double>::pi;
    double v[3] = { std::cos (a) * std::cos (e), std::sin (a) * std::cos (e), std::sin (e) };
    const double length = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        direction[i] = (float) (v[i] / length);
}

void SxLight::save (juce::PropertySet& parent, const juce::String& key) const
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

void SxLight::load (const juce::PropertySet& parent, const juce::String& key)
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
    lightElevationUpperModifier = number (*set, "lightElevationUpperModifier", 1.0f);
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
    lights.clear();
    for (auto& light : other.lights)
    {
        auto copy = std::make_unique<SxLight> (*light);
        copy->selected = false;
        lights.push_back (std::move (copy));
    }
}

void SxShading::prepare (int width, int height, bool normalise) noexcept
{
    for (auto& light : lights)
    {
        auto& l = *light;
        const double e = (double) (l.lightElevationUpperModifier - l.lightElevationLowerModifier) * ((double) l.elevation * preparePi / 2.0)
                       + l.lightElevationLowerModifier;
        const double a = (double) l.azimuth * preparePi * 2.0;
        l.direction[0] = (float) (std::cos (a) * std::cos (e));
        l.direction[1] = (float) (std::sin (a) * std::cos (e));
        l.direction[2] = (float) std::sin (e);

        const float r = sxRed (l.lightColor) / 255.0f, g = sxGreen (l.lightColor) / 255.0f, b = sxBlue (l.lightColor) / 255.0f;
        const float alpha = sxAlpha (l.lightColor) / 255.0f * l.lightStrength;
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
    ambientFactors[0] = ambientAlpha;
    ambientFactors[1] = ambientAlpha * sxRed (ambientLight) / 255.0f;
    ambientFactors[2] = ambientAlpha * sxGreen (ambientLight) / 255.0f;
    ambientFactors[3] = ambientAlpha * sxBlue (ambientLight) / 255.0f;

    brightnessNorm = 1.0f;
    if (normalise)
    {
        juce::uint8 test[4] = { 255, testGrey, testGrey, testGrey };
        const float up[3] = { 0.0f, 0.0f, 1.0f };
        shadePixel (test, up);
        const int mean = (test[1] + test[2] + test[3]) / 3;
        // Without any light or ambient light the test pixel is black: keep the norm at 1.
        if (mean > 0)
            brightnessNorm = (float) testGrey / (float) mean;
    }

    imageScale = (float) std::max (width, height) / referenceImageSide;
    normalZ = normalBase / imageScale / heightScale;
    imageWidth = (float) width;
    imageHeight = (float) height;
}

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
        if (d > 0.0f)
            for (int c = 0; c < 4; ++c)
                sum[c] += channels[c] * light->preparedColor[c] * d;
    }

    pixel[0] = sxTruncateToByte (std::max (channels[0] + sum[0], 0.0f) * 255.0f);
    for (int c = 1; c < 4; ++c)
        pixel[c] = sxTruncateToByte (std::max (sum[c], 0.0f) * 255.0f);
}

void SxShading::shadeAlpha (SxImageAlphaByte& mask, const SxFloatGrid* field, const SxMaterial& material, const SxRectF* region) const
{
    if (! mask.hasPixels())
        return;
    auto box = region != nullptr ? *region : SxRectF();
    box.clipTo (SxRectF::wholeImage (mask.width, mask.height));

    const SxLight light; // the default light: the shading's own lights do not take part
    const float* l = light.direction;
    const int w = mask.width, h = mask.height;
    const bool usesField = field != nullptr && field->hasValues() && field->width == w && field->height == h;
    const bool textured = material.texture != nullptr && material.strength != 0.0f;

    auto heightAt = [&] (int x, int y)
    {
        float v = usesField ? field->getLine (y)[x] : 0.0f;
        if (textured)
            v -= material.sampleTexture ((float) x, (float) y, w, h);
        return v;
    };
    // Texture positions worked out once per column and row instead of per pixel.
    const bool separable = textured && material.texture->hasPixels() && material.texturePositionsAreSeparable();

    const int x0 = sxTruncate (box.left), y0 = sxTruncate (box.top);
    const int x1 = sxTruncate (std::floor (box.right)), y1 = sxTruncate (std::floor (box.bottom));
    if (x1 < x0 || y1 < y0)
        return;

    // Each height is sampled once into a band's own table (rows and columns one
    // beyond the band, clamped as the neighbours are); bands of rows run on the
    // processors' threads and write only their own rows.
    const int cx0 = std::max (x0 - 1, 0), cx1 = std::min (x1 + 1, w - 1), columns = cx1 - cx0 + 1;

    sxParallelRows (y1 - y0 + 1, minShadeRowsPerBand, [&] (int firstRow, int endRow)
    {
        const int top = std::max (y0 + firstRow - 1, 0), bottom = std::min (y0 + endRow, h - 1);
        std::vector<float> heights ((size_t) (bottom - top + 1) * (size_t) columns);
        if (separable)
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

        auto cached = [&] (int x, int y) { return heights[(size_t) (y - top) * (size_t) columns + (size_t) (x - cx0)]; };

        for (int y = y0 + firstRow; y < y0 + endRow; ++y)
        {
            auto* line = mask.getLine (y);
            const int up = std::max (y - 1, 0), down = std::min (y + 1, h - 1);
            for (int x = x0; x <= x1; ++x)
            {
                const int left = std::max (x - 1, 0), right = std::min (x + 1, w - 1);
                float n[3] = { cached (left, y) - cached (right, y), cached (x, up) - cached (x, down), normalZ * 0.5f };
                normalise3 (n);
                const float d = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];

                float b = flatShade;
                if (d > 0.0f)
                    b = 0.5f * d + flatShade + std::pow (d, material.sharpness) * material.highlightWeight * material.highlight;
                else if (d < 0.0f)
                    b = 0.0f;
                line[x] = sxTruncateToByte (b * brightnessNorm * 255.0f);
            }
        }
    });
}

void SxShading::save (juce::PropertySet& parent, const juce::String& key) const
{
    SxPropertySet set;
    setColourNumbers (set, "ambientLight", ambientLight, true);
    setFloatProperty (set, "caustic", caustic);
    setFloatProperty (set, "highlightWidth", highlightWidth);
    setBoolProperty (set, "edgeIlliminate", edgeIlliminate);
    setBoolProperty (set, "illuminateAsTranslucent", illuminateAsTranslucent);
    setIntProperty (set, "lightCount", (int) lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i]->save (set, "light" + juce::String ((int) i));
    setChildSetProperty (parent, key, set);
}

void SxShading::load (const juce::PropertySet& parent, const juce::String& key)
{
    auto set = nestedSet (parent, key);
    if (set == nullptr)
        return;
    ambientLight = getColourNumbers (*set, "ambientLight");
    caustic = number (*set, "caustic", 0.0f);
    highlightWidth = number (*set, "highlightWidth", 0.0f);
    edgeIlliminate = set->getIntValue ("edgeIlliminate", 0) != 0;
    illuminateAsTranslucent = set->getIntValue ("illuminateAsTranslucent", 0) != 0;

    // Each light is one entry: a count beyond the entries present is bounded by them.
    const int count = juce::jlimit (0, set->getAllProperties().size(), set->getIntValue ("lightCount", 0));
    clearLights();
    for (int i = 0; i < count; ++i)
    {
        auto light = std::make_unique<SxLight>();
        light->load (*set, "light" + juce::String (i));
        lights.push_back (std::move (light));
    }
}

#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxFloatGrid.h"

#include <memory>
#include <vector>

/** The surface that the paper shading lights: a texture that lowers the
    height field, its strength and the highlight's weight and sharpness. */
struct SxMaterial
{
    virtual ~SxMaterial() = default;

    /** Binds the height field (or none) and derives imageScale, highlightWeight and sharpness. */
    void prepare (const SxFloatGrid* field, int flag) noexcept;
    /** The texture's contribution at an image position of a width x height image; 0 without a texture. */
    float sampleTexture (float x, float y, int width, int height) const noexcept;
    /** Without displacement a texture column depends on the image column alone and
        a texture row on the image row alone: sampleTexture is
        textureAt (textureColumn (x, width), textureRow (y, height)). */
    bool texturePositionsAreSeparable() const noexcept;
    float textureColumn (float x, int width) const noexcept;
    float textureRow (float y, int height) const noexcept;
    float textureAt (float textureX, float textureY) const noexcept;
    /** What a texture byte v lowers the height by: textureAt is textureDepth of the sampled byte. */
    float textureDepth (juce::uint8 v) const noexcept;

    int renderFlag = 0;
    float highlight = 0.15f, depth = 1.0f, reserved = 0.2f, strength = 0.3f, textureScale = 0.5f;
    float textureOffsetX = 0.0f, textureOffsetY = 0.0f;
    bool tile = false;
    int sampleCount = 5;
    float displacement = 0.0f;
    // The colour lighting's surface: 'reserved' is the weight of blendImage (the
    // image blend), refraction how far the background is sampled along the
    // normal, reflectionBlend the weight of reflectionImage. None is owned.
    float refraction = 0.0f, reflectionBlend = 0.0f;
    const SxImageRgbaBytes* blendImage = nullptr;
    const SxImageRgbaBytes* reflectionImage = nullptr;
    const SxFloatGrid* heightField = nullptr;
    const SxImageAlphaByte* texture = nullptr;
    float imageScale = 1.0f, highlightWeight = 1.5f, sharpness = 6.25f;
};

/** Moves a point away from the field's centre by the height under it times the factor. */
void displacePointByHeight (float& x, float& y, const SxFloatGrid& field, float factor) noexcept;

/** One light. Stored as a nested property set ("lightType",
    "lightDirection.azimuth", "lightDirection.elevation", "lightColor.*",
    "lightStrength", "shadowColor.*", "shadowStrength", "shadowHeight",
    "shadowRadius", "featherDistance", "selected", and the elevation modifiers). */
struct SxLight
{
    SxLight() noexcept { computeDirection(); }
    SxLight (float azimuthTurns, float elevationShare, juce::uint32 colour) noexcept;
    static SxLight fromDegrees (float azimuthDegrees, float elevationDegrees, juce::uint32 colour) noexcept;
    virtual ~SxLight() = default;
    SxLight (const SxLight&) = default;
    SxLight& operator= (const SxLight&) = default;

    void computeDirection() noexcept;
    virtual void save (SxPropertyValues& parent, const juce::String& key) const;
    virtual void load (const SxPropertyValues& parent, const juce::String& key);

    int lightType = 0;
    float azimuth = -0.375f, elevation = 0.5f;
    juce::uint32 lightColor = 0xffffff7fu; // white, alpha 127
    float lightStrength = 0.5f;
    juce::uint32 shadowColor = 0x000000ffu;
    float shadowStrength = 0.6f, shadowHeight = 10.0f, shadowRadius = 10.0f, featherDistance = 0.375f;
    float direction[3] {};
    float preparedColor[4] {};
    bool selected = false;
    float lightElevationLowerModifier = 0.0f, lightElevationUpperModifier = 1.0f;
};

/** The lighting set-up of the paper shading: ambient light and a list of
    lights, saved as a nested property set with "lightCount" and "light<i>". */
class SxShading
{
public:
    SxShading();
    SxShading (const SxShading& other);
    SxShading& operator= (const SxShading& other);
    virtual ~SxShading() = default;

    void prepare (int width, int height, bool normalise) noexcept;
    /** Lights the pixel (alpha, red, green, blue bytes) seen along the normal. */
    void shadePixel (juce::uint8* pixel, const float* normal) const noexcept;
    /** Writes the shading bytes of the region (inclusive; null for the whole mask). */
    void shadeAlpha (SxImageAlphaByte& mask, const SxFloatGrid* heightField, const SxMaterial& material, const SxRectF* region) const;
    /** The same bytes worked out pixel by pixel with std::pow: the yardstick of shadeAlpha's tables. */
    void shadeAlphaPlain (SxImageAlphaByte& mask, const SxFloatGrid* heightField, const SxMaterial& material, const SxRectF* region) const;
    /** The byte shadeAlpha writes where the surface normal meets the default light at cosine d. */
    juce::uint8 shadeByte (float d, const SxMaterial& material) const noexcept;
    /** Whether shadeAlpha may look the bytes up by d for this material: the byte must
        never fall as d rises, which holds for std::pow at a sharpness in this range
        (the imaging tests check every float of the tabled cosines). */
    static bool shadeBytesRiseWithCosine (const SxMaterial& material) noexcept;
    static constexpr float lowestTabledSharpness = 4.0f, highestTabledSharpness = 16.0f;

    virtual void save (SxPropertyValues& parent, const juce::String& key) const;
    virtual void load (const SxPropertyValues& parent, const juce::String& key);
    void clearLights() { lights.clear(); }

    juce::uint32 ambientLight = 0xffffff7fu;
    float caustic = 0.0f, highlightWidth = 0.25f;
    bool edgeIlliminate = false;
    float heightScale = 1.0f, imageScale = 1.0f, imageWidth = 0.0f, imageHeight = 0.0f;
    bool illuminateAsTranslucent = false;
    juce::uint32 highlightColor = 0xffffffffu;
    bool flagA = false, flagB = true;
    float normalZ = 0.02f;
    float ambientFactors[4] {};
    std::vector<std::unique_ptr<SxLight>> lights;
    float brightnessNorm = 1.0f;
    /** The colour lighting paints this colour (its alpha scaled by the coverage)
        instead of the target's own pixels when set. */
    bool useFixedColour = false;
    juce::uint32 fixedColour = 0xffffffffu;

private:
    void copySettingsFrom (const SxShading& other);
    void shadeAlphaWith (SxImageAlphaByte& mask, const SxFloatGrid* heightField, const SxMaterial& material,
                         const SxRectF* region, bool plain) const;
    JUCE_LEAK_DETECTOR (SxShading)
};

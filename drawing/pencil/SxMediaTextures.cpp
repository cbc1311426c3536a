/*
 * Embosses a medium's texture into a picture, and tiles two textures into masks. The three emboss
 * effects follow one path: the seed picks two texture variants and a mix, both are loaded at the
 * picture's size, blended into a single relief and lit by emboss(). The gouache effect works the
 * picture's own grey into that relief. The random draws come from the shared generator, so their
 * number and order decide which textures a seed stands for. The loading helpers return null on
 * failure, and the effects then return before touching the picture.
 */
#include "drawing/pencil/SxMediaTextures.h"

#include "core/ContentContainer.h"
#include "core/SxNumeric.h"
#include "drawing/shading/SxEmbossLighting.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/tone/SxToneAdjustments.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxRandom.h"

#include <algorithm>

const char* const mediaContentGroup = "General_Lavisto_Content";

namespace
{
constexpr int variantCount = 4;
constexpr float lightAzimuth = -45.0f, lightElevation = 55.0f; // degrees
constexpr float referenceSide = 1024.0f;
constexpr float gouacheSharpenAmount = 2.2f, gouacheSharpenRadius = 0.8f;
constexpr float gouacheLighterPull = 0.35f, gouacheDarkerPull = 0.65f;
constexpr float paintSpecular = 0.35f;
constexpr float noiseTileScale = 0.25f, grainTileScale = 0.22f;
constexpr int resampleBilinear = 1, resampleByDirection = 4;

// A random value of 0.6 gives 3.4, truncated to variant 3.
int drawVariant() { return sxTruncate (sharedRandomFloat() * (float) variantCount + 1.0f); }

juce::String itemName (const juce::String& prefix, int variant) { return prefix + juce::String (variant); }

/** The item's top-left share min (1, scale) stretched over a width x height mask, inverted. */
SxRef<SxImageAlphaByte> croppedTexture (const juce::String& group, const juce::String& name, int width, int height, float scale)
{
    auto item = loadContentAlphaImage (group, name);
    if (item == nullptr || ! item->hasPixels())
        return {};
    auto mask = makeSxRef<SxImageAlphaByte> (width, height);
    if (! mask->hasPixels())
        return {};
    // A scale above 1 still reads the whole item. The rectangles run from pixel 0 to the last
    // pixel, so a 512 wide item at scale 0.5 is read up to column 255.
    const float k = std::min (1.0f, scale);
    // A share that is not positive still reads the item's first pixel.
    SxRectF source (0.0f, 0.0f, std::max (0.0f, k * (float) item->width - 1.0f), std::max (0.0f, k * (float) item->height - 1.0f));
    SxRectF destination (0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
    mask->copyScaled (*item, source, destination, resampleByDirection);
    invert (*mask);
    return mask;
}

/** The item stretched whole to width x height with the mode, then inverted. */
SxRef<SxImageAlphaByte> stretchedTexture (const juce::String& group, const juce::String& name, int width, int height)
{
    auto item = loadContentAlphaImage (group, name);
    if (item == nullptr || ! item->hasPixels())
        return {};
    resize (*item, width, height, resampleBilinear);
    // No result is taken from the resize, so its success is judged by the size the item ends up
    // with.
    if (item->width != width || item->height != height || ! item->hasPixels())
        return {};
    invert (*item);
    return item;
}

// One light serves the three effects, so they differ in relief, depth and specular alone.
void emboss (SxImageRgbaBytes& picture, const SxImageAlphaByte& relief, float depth, float specular)
{
    applyEmbossLighting (picture, relief, nullptr, 1.0f, lightAzimuth, lightElevation, depth, 0.0f, specular, nullptr);
}
} // namespace

SxMediaVariants chooseMediaVariants (int seed)
{
    // Seeding comes first so that the same seed repeats the same choice. Adding, dropping or
    // reordering a draw below would change the look of existing seeds.
    seedSharedRandom (seed);
    SxMediaVariants v;
    v.first = drawVariant();
    v.second = drawVariant();
    // Redrawn once at most: with draws 2, 2, 2 both variants stay 2. The mix is therefore the
    // third or the fourth number taken after seeding.
    if (v.second == v.first)
        v.second = drawVariant();
    v.mix = sharedRandomFloat();
    return v;
}

void applyMediaTexture (SxImageRgbaBytes& picture, int seed, float depth, const juce::String& group,
                        const juce::String& prefix, float scale)
{
    // Drawn before the empty check, so the shared generator moves on in the same way whether or
    // not there are pixels.
    const auto v = chooseMediaVariants (seed);
    if (! picture.hasPixels())
        return;
    auto first = croppedTexture (group, itemName (prefix, v.first), picture.width, picture.height, scale);
    auto second = croppedTexture (group, itemName (prefix, v.second), picture.width, picture.height, scale);
    if (first == nullptr || second == nullptr)
        return;
    blendTowards (*first, *second, v.mix);
    // Releases the second mask before the lighting runs; the mix already lives in the first.
    second = nullptr;
    // Depth 0 still embosses at 10; 0.5 gives 32.5 and 1 gives 55.
    emboss (picture, *first, depth * 45.0f + 10.0f, 0.0f);
}

void applyGouacheMedia (SxImageRgbaBytes& picture, int seed, float depth, float depthFactor, const juce::String& group,
                        bool lighter, float scale)
{
    if (! picture.hasPixels())
    {
        // The result is dropped; the call is made for its effect on the shared generator.
        chooseMediaVariants (seed);
        return;
    }
    const int w = picture.width, h = picture.height;
    SxImageAlphaByte relief (picture);
    invert (relief);
    // The radius grows with the longer side, 0.8 at 1024 pixels and 1.6 at 2048, so the sharpening
    // keeps its proportion to the picture.
    unsharpMask (relief, relief, gouacheSharpenAmount, (float) std::max (w, h) / referenceSide * gouacheSharpenRadius);

    // The sharpening draws nothing, so the variants follow the seed as in the other effects.
    const auto v = chooseMediaVariants (seed);
    auto first = croppedTexture (group, itemName ("Gouche", v.first), w, h, scale);
    auto second = croppedTexture (group, itemName ("Gouche", v.second), w, h, scale);
    if (first == nullptr || second == nullptr)
        return;
    // croppedTexture() hands the textures back inverted; this second inversion returns them to the
    // item's own light and dark before they are mixed into the inverted grey.
    for (auto* t : { first.get(), second.get() })
    {
        resize (*t, w, h, resampleByDirection);
        invert (*t);
    }
    blendTowards (*first, *second, v.mix);
    // The lighter case keeps 65 % of the picture's own relief, the other one 35 %.
    blendTowards (relief, *first, lighter ? gouacheLighterPull : gouacheDarkerPull);
    // At depth 0.5 and factor 2 this is (22.5 + 15) * 2 = 75; a factor of 0 gives depth 0 despite
    // the base of 15.
    emboss (picture, relief, (depth * 45.0f + 15.0f) * depthFactor, paintSpecular);
}

void applyRealismMedia (SxImageRgbaBytes& picture, int seed, float depth, float depthFactor, const juce::String& group)
{
    const auto v = chooseMediaVariants (seed);
    if (! picture.hasPixels())
        return;
    auto first = stretchedTexture (group, itemName ("Realism-", v.first), picture.width, picture.height);
    auto second = stretchedTexture (group, itemName ("Realism-", v.second), picture.width, picture.height);
    if (first == nullptr || second == nullptr)
        return;
    blendTowards (*first, *second, v.mix);
    // No base depth is added here, so depth 0 gives an emboss depth of 0, unlike in
    // applyMediaTexture().
    emboss (picture, *first, depth * 50.0f * depthFactor, paintSpecular);
}

void tileWatercolourNoise (SxImageAlphaByte& mask, float textureScale)
{
    auto item = loadContentAlphaImage (mediaContentGroup, "GenNoise_t");
    if (item != nullptr && item->hasPixels())
        tileTextureToAlpha (mask, *item, textureScale * noiseTileScale, SxRectF (0.0f, 0.0f, 0.0f, 0.0f));
}

void tileWatercolourGrain (SxImageAlphaByte& mask, int offset, float textureScale)
{
    // The shift is counted in the item's own pixels: offset 3 with a 256 wide item gives 768.
    auto item = loadContentAlphaImage (mediaContentGroup, "GrainF_t");
    if (item != nullptr && item->hasPixels())
        tileTextureToAlpha (mask, *item, textureScale * grainTileScale,
                            SxRectF ((float) offset * (float) item->width, (float) offset * (float) item->height, 0.0f, 0.0f));
}

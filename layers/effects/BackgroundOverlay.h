#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* The pieces the background effect lays over the finished stack: a texture
   seen through a vignette, film grain and a shaded paper relief, each an 8-bit
   mask of the picture's size, and the pass that composites them. Grain and
   relief treat 127 as neutral. Kept apart from the layer so that each piece
   can be built, tested and measured without a stack. */
namespace backgroundoverlay
{
/** One paper surface of the content group "Papers": its item, the factors the
    relief uses, and whether the material repeats over the picture. */
struct PaperSurface
{
    const char* item;
    float factor;   // scales the paper's share of the relief depth
    float extent;   // scales the texture size on the picture
    bool tiled;
};

constexpr int paperSurfaceCount = 6;

/** The surface of a "paperStyle" value; null outside 0..5 (no paper then). */
const PaperSurface* paperSurfaceFor (int style) noexcept;

/** The radius factor of the background vignette: 5 % of the picture at fade 0, 130 % at 1. */
inline float textureVignetteFactor (float textureFade) noexcept { return 1.25f * textureFade + 0.05f; }

/** A width x height falloff centred on the picture with radii factor x the picture's
    size: 0 at the centre rising to 255 at the ellipse, or the reverse with inside. */
SxRef<SxImageAlphaByte> makeVignette (int width, int height, float factor, bool inside);

/** Film grain of the picture's size for the render scale and seed. */
SxRef<SxImageAlphaByte> makeGrain (int width, int height, float scale, int seed);

/** The same masks drawn over spare when it is width x height and nobody else
    holds it (a mask drawn again on every render keeps its memory), otherwise
    into a new mask. The bytes are those of the forms above. */
SxRef<SxImageAlphaByte> makeVignette (SxRef<SxImageAlphaByte> spare, int width, int height, float factor, bool inside);
SxRef<SxImageAlphaByte> makeGrain (SxRef<SxImageAlphaByte> spare, int width, int height, float scale, int seed);

/** The overlay texture of the content group "Overlays" under name, resampled to
    the picture; null when the container has no such item. */
SxRef<SxImageAlphaByte> loadTexture (const juce::String& name, int width, int height);

/** The paper surface of style shaded by the default light into a width x height
    mask. A style outside 0..5, or a paper that does not load, gives the relief of
    a plain surface. */
SxRef<SxImageAlphaByte> makePaperRelief (int width, int height, int style, float paperStrength,
                                         float grainStrength, bool finalRender);
/** The same relief shaded over spare, as makeVignette and makeGrain draw over theirs. */
SxRef<SxImageAlphaByte> makePaperRelief (SxRef<SxImageAlphaByte> spare, int width, int height, int style,
                                         float paperStrength, float grainStrength, bool finalRender);

/** The strengths the composite applies. */
struct Strengths
{
    float texture = 0.0f, grain = 0.0f, paper = 0.0f;
};

/** Composites texture, vignette, grain and paper relief into the image within
    the box (clipped; the empty box means the whole image). Pixels where the
    texture is 0 are left exactly as they are. Every mask must have the image's
    size, otherwise nothing happens. */
void composite (SxImageRgbaBytes& image, const SxRectF& box, const SxImageAlphaByte& texture,
                const SxImageAlphaByte& vignette, const SxImageAlphaByte& grain, const SxImageAlphaByte& relief,
                Strengths strengths) noexcept;

/** The same bytes as copyRect (image, source, box, box's top-left corner) followed by
    composite (image, box, ...) for a box already clipped to the image: each row is
    copied and composited while it is in the cache, on the composite's threads,
    instead of the whole box being copied on the calling thread first. */
void compositeFrom (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF& box,
                    const SxImageAlphaByte& texture, const SxImageAlphaByte& vignette, const SxImageAlphaByte& grain,
                    const SxImageAlphaByte& relief, Strengths strengths) noexcept;

/** One pixel of the composite (four bytes: alpha, red, green, blue), for the tests. */
void compositePixel (juce::uint8* pixel, int textureValue, int vignetteValue, int grainValue, int reliefValue,
                     Strengths strengths) noexcept;
} // namespace backgroundoverlay

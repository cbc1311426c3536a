#include "layers/effects/BackgroundOverlay.h"

#include "core/ContentContainer.h"
#include "core/SxPixelHelpers.h"
#include "imaging/FalloffShape.h"
#include "imaging/SxFloatGrid.h"
#include "imaging/SxGrain.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"
#include "imaging/SxShading.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define BACKGROUND_OVERLAY_AVX2 1
#endif

namespace backgroundoverlay
{
namespace
{
constexpr std::array<PaperSurface, paperSurfaceCount> paperSurfaces { {
    { "SketchPaper_t", 0.6f, 1.0f, true },
    { "Grain", 0.3f, 1.0f, true },
    { "limestone_t", 0.75f, 1.0f, true },
    { "Canvas_Large_t", 0.1f, 0.65f, true },
    { "paper", 0.75f, 1.0f, false },
    { "WaterColor_Fine_t", 0.25f, 1.0f, true },
} };

constexpr float grainSize = 1.8f;
constexpr int neutral = 127;
constexpr float grainShare = 0.75f;        // grain moves a channel by at most 3/4 of its deviation
constexpr float keepOriginal = 0.8f;       // the darkened texture pixel keeps 80 % of the original
constexpr int bilinearMode = 1;
/** Rows per band of the overlay composite: a brush-sized box splits too. */
constexpr int compositeRowsPerBand = 32;
/** A band's pixels: the composite costs about twice a plain pass per pixel, so half an
    interactive box's share keeps a band's work at that share's and lets a brush move's
    box go to two or three threads instead of one. */
constexpr int compositePixelsPerBand = sxBoxPixelsPerBand / 2;
/** From this many pixels on, the composite looks its offsets up in tables. */
constexpr juce::int64 offsetTableMinimumPixels = 1 << 17;

// How the paper and grain strengths become the material's relief and highlight.
constexpr float paperDepthShare = 0.35f, grainDepthShare = 0.1f;
constexpr float paperHighlightShare = 0.05f, baseHighlight = 0.1f;
constexpr float textureScaleShare = 0.5f;

/** Overlay of the channel b with the texture value a, rounded as the blends round. */
inline int overlayChannel (int b, int a) noexcept
{
    auto divide = [] (int product)
    {
        const int c = product + 128;
        return (c + (c >> 8)) >> 8;
    };

    const int v = b < 128 ? divide (2 * b * a) : 255 - divide (2 * (255 - b) * (255 - a));
    return std::clamp (v, 0, 255);
}

inline juce::uint8 offsetChannel (juce::uint8 value, float offset) noexcept
{
    return sxTruncateToByte ((float) value + offset);
}

bool sameSize (const SxImageAlphaByte& mask, const SxImageRgbaBytes& image) noexcept
{
    return mask.hasPixels() && mask.width == image.width && mask.height == image.height;
}

/** The spare mask when it has the size and its one holder is the caller, else
    a new mask of the size; null when it has no pixels. The caller draws over
    every pixel, so what the spare held does not matter. */
SxRef<SxImageAlphaByte> reusedOrNewMask (SxRef<SxImageAlphaByte> spare, int width, int height)
{
    if (spare == nullptr || ! spare->hasPixels() || spare->width != width || spare->height != height
        || spare->getReferenceCount() != 1)
        spare = makeSxRef<SxImageAlphaByte> (width, height);

    if (! spare->hasPixels())
        return {};

    return spare;
}
} // namespace

const PaperSurface* paperSurfaceFor (int style) noexcept
{
    if (style < 0 || style >= paperSurfaceCount)
        return nullptr;

    return &paperSurfaces[(size_t) style];
}

SxRef<SxImageAlphaByte> makeVignette (int width, int height, float factor, bool inside)
{
    return makeVignette (nullptr, width, height, factor, inside);
}

SxRef<SxImageAlphaByte> makeVignette (SxRef<SxImageAlphaByte> spare, int width, int height, float factor, bool inside)
{
    auto mask = reusedOrNewMask (std::move (spare), width, height);

    if (mask == nullptr)
        return {};

    FalloffShape shape;
    shape.centre = { (float) (width / 2), (float) (height / 2) };
    shape.radius = { (float) width * factor, (float) height * factor };
    shape.renderMask (*mask, inside, false);
    return mask;
}

SxRef<SxImageAlphaByte> makeGrain (int width, int height, float scale, int seed)
{
    return makeGrain (nullptr, width, height, scale, seed);
}

SxRef<SxImageAlphaByte> makeGrain (SxRef<SxImageAlphaByte> spare, int width, int height, float scale, int seed)
{
    auto mask = reusedOrNewMask (std::move (spare), width, height);

    if (mask == nullptr)
        return {};

    generateGrain (*mask, grainSize, scale, seed);
    return mask;
}

SxRef<SxImageAlphaByte> loadTexture (const juce::String& name, int width, int height)
{
    auto texture = loadContentAlphaImage ("Overlays", name);

    if (texture == nullptr || ! texture->hasPixels())
        return {};

    if (texture->width != width || texture->height != height)
        resize (*texture, width, height, bilinearMode);

    if (! texture->hasPixels())
        return {};

    return texture;
}

SxRef<SxImageAlphaByte> makePaperRelief (int width, int height, int style, float paperStrength,
                                         float grainStrength, bool finalRender)
{
    return makePaperRelief (nullptr, width, height, style, paperStrength, grainStrength, finalRender);
}

SxRef<SxImageAlphaByte> makePaperRelief (SxRef<SxImageAlphaByte> spare, int width, int height, int style,
                                         float paperStrength, float grainStrength, bool finalRender)
{
    auto relief = reusedOrNewMask (std::move (spare), width, height);

    if (relief == nullptr)
        return {};

    const auto* surface = paperSurfaceFor (style);
    SxRef<SxImageAlphaByte> paper;

    if (surface != nullptr)
        paper = loadContentAlphaImage ("Papers", surface->item);

    const float factor = surface != nullptr ? surface->factor : 0.0f;
    const float extent = surface != nullptr ? surface->extent : 1.0f;

    SxFloatGrid heightMap (width, height);
    SxMaterial material;
    material.texture = paper != nullptr && paper->hasPixels() ? paper.get() : nullptr;
    material.tile = surface != nullptr && surface->tiled;
    material.textureScale = textureScaleShare * extent;
    material.strength = paperStrength * paperDepthShare * factor + grainStrength * grainDepthShare;
    material.highlight = paperStrength * paperHighlightShare + baseHighlight;
    material.displacement = 0.0f;
    material.reserved = 0.0f;
    material.textureOffsetX = 0.0f;
    material.prepare (&heightMap, finalRender ? 1 : 0);

    SxShading shading;
    shading.prepare (width, height, true);
    shading.shadeAlpha (*relief, &heightMap, material, nullptr);
    return relief;
}

namespace
{
/** Steps 1 to 3 of the composite for one pixel: darkened by the texture value a,
    80 % of the original kept, then overlaid with a. */
void textureTarget (juce::uint8* t, const juce::uint8* pixel, int a) noexcept
{
    const auto original = makeSxColour (pixel[0], pixel[1], pixel[2], pixel[3]);
    t[0] = pixel[0];
    for (int c = 1; c < 4; ++c)
        t[c] = (juce::uint8) sxDivide255Rounded (pixel[c] * a);

    lerpPixel (t, original, keepOriginal);

    for (int c = 1; c < 4; ++c)
        t[c] = (juce::uint8) overlayChannel (t[c], a);
}

/** textureTarget for every texture value and channel value: it depends on no setting. */
struct TextureTargets
{
    juce::uint8 colour[256][256];   // [texture value][channel value]
    juce::uint8 alpha[256];         // [alpha]

    TextureTargets() noexcept
    {
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v)
            {
                const juce::uint8 pixel[4] = { (juce::uint8) v, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v };
                juce::uint8 t[4];
                textureTarget (t, pixel, a);
                colour[a][v] = t[1];
                if (a == 1)
                    alpha[v] = t[0];
            }
    }
};

const TextureTargets& textureTargets()
{
    static const TextureTargets targets; // built once, thread-safe
    return targets;
}

#if BACKGROUND_OVERLAY_AVX2
/* Eight pixels at a time, each in one 32-bit lane: a channel is a shift and a
   mask away, and the per-pixel factors sit in the same lanes. Every step is
   compositePixel's: the texture darkening and the overlay in integer lanes
   (every product stays below 65536, so a 16-bit multiply of lanes whose high
   halves are 0 is exact), each mix and offset the same single-precision
   multiplies, sum, clamp and truncation (target avx2 alone, so no multiply and
   add is fused). The alpha keeps its byte: the texture target keeps the
   pixel's alpha, and mixing two equal alphas gives that alpha. Lanes whose
   texture value is 0 keep the pixel. */
#define BACKGROUND_OVERLAY_TARGET __attribute__ ((target ("avx2")))

/** (x + 128 + ((x + 128) >> 8)) >> 8 in each lane: sxDivide255Rounded, and the overlay's divide. */
BACKGROUND_OVERLAY_TARGET inline __m256i divide255Lanes (__m256i x) noexcept
{
    const auto t = _mm256_add_epi32 (x, _mm256_set1_epi32 (128));
    return _mm256_srli_epi32 (_mm256_add_epi32 (t, _mm256_srli_epi32 (t, 8)), 8);
}

/** sxTruncateToByte in each lane, kept as a float (a NaN sum gives 0, as there). */
BACKGROUND_OVERLAY_TARGET inline __m256 truncateToByteLanes (__m256 value) noexcept
{
    const auto clamped = _mm256_min_ps (_mm256_max_ps (value, _mm256_setzero_ps()), _mm256_set1_ps (255.0f));
    return _mm256_round_ps (clamped, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

/** Eight mask bytes as 32-bit lanes. */
BACKGROUND_OVERLAY_TARGET inline __m256i maskLanes (const juce::uint8* bytes) noexcept
{
    return _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (bytes)));
}

/** The composite of the row's first pixels, eight at a time; gives how many it did
    (a multiple of eight: the plain loop does the rest). */
BACKGROUND_OVERLAY_TARGET int compositeRowAvx2 (juce::uint8* pixels, const juce::uint8* textureLine,
                                                const juce::uint8* vignetteLine, const juce::uint8* grainLine,
                                                const juce::uint8* reliefLine, int count, Strengths strengths) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto byteMask = _mm256_set1_epi32 (0xff);
    const auto c128 = _mm256_set1_epi32 (128), c255 = _mm256_set1_epi32 (255), neutralLanes = _mm256_set1_epi32 (neutral);
    const auto one = _mm256_set1_ps (1.0f), f255 = _mm256_set1_ps (255.0f);
    const auto textureStrength = _mm256_set1_ps (strengths.texture);
    const auto grainStrength = _mm256_set1_ps (strengths.grain), grainShareLanes = _mm256_set1_ps (grainShare);
    const auto paperStrength = _mm256_set1_ps (strengths.paper);
    // lerpPixel's weights for keeping the original: f = keepOriginal, keep = 1 - f.
    const auto originalF = _mm256_set1_ps (keepOriginal), originalKeep = _mm256_set1_ps (1.0f - keepOriginal);

    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto a = maskLanes (textureLine + i);
        const auto untouched = _mm256_cmpeq_epi32 (a, zero);
        if (_mm256_movemask_epi8 (untouched) == -1)
            continue;

        auto* out = reinterpret_cast<__m256i*> (pixels + 4 * i);
        const auto dv = _mm256_loadu_si256 (out);

        // The per-pixel factors, as composite's tables hold them.
        const auto toward = _mm256_mul_ps (_mm256_div_ps (_mm256_cvtepi32_ps (maskLanes (vignetteLine + i)), f255), textureStrength);
        const auto keep = _mm256_sub_ps (one, toward);
        const auto grainOffset = _mm256_mul_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_sub_epi32 (maskLanes (grainLine + i), neutralLanes)),
                                                               grainStrength), grainShareLanes);
        const auto paperOffset = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_sub_epi32 (maskLanes (reliefLine + i), neutralLanes)),
                                                paperStrength);
        const auto inverseA = _mm256_sub_epi32 (c255, a);

        auto result = _mm256_and_si256 (dv, byteMask); // the alpha
        const auto channel = [&] (int shift) BACKGROUND_OVERLAY_TARGET
        {
            const auto p = _mm256_and_si256 (_mm256_srli_epi32 (dv, shift), byteMask);
            const auto pf = _mm256_cvtepi32_ps (p);

            // Darkened by the texture value, then 80 % of the original kept.
            const auto darkened = divide255Lanes (_mm256_mullo_epi16 (p, a));
            const auto kept = _mm256_cvttps_epi32 (truncateToByteLanes (_mm256_add_ps (_mm256_mul_ps (pf, originalF),
                                                                                       _mm256_mul_ps (_mm256_cvtepi32_ps (darkened), originalKeep))));

            // Overlaid with the texture value (overlayChannel).
            const auto low = _mm256_cmpgt_epi32 (c128, kept);
            const auto b = _mm256_blendv_epi8 (_mm256_sub_epi32 (c255, kept), kept, low);
            const auto with = _mm256_blendv_epi8 (inverseA, a, low);
            const auto divided = divide255Lanes (_mm256_mullo_epi16 (_mm256_add_epi32 (b, b), with));
            auto overlaid = _mm256_blendv_epi8 (_mm256_sub_epi32 (c255, divided), divided, low);
            overlaid = _mm256_min_epi32 (_mm256_max_epi32 (overlaid, zero), c255);

            // Toward the target by the vignette, then the grain and paper offsets.
            auto v = truncateToByteLanes (_mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (overlaid), toward), _mm256_mul_ps (pf, keep)));
            v = truncateToByteLanes (_mm256_add_ps (v, grainOffset));
            v = truncateToByteLanes (_mm256_add_ps (v, paperOffset));
            result = _mm256_or_si256 (result, _mm256_slli_epi32 (_mm256_cvttps_epi32 (v), shift));
        };
        channel (8);
        channel (16);
        channel (24);

        _mm256_storeu_si256 (out, _mm256_blendv_epi8 (result, dv, untouched));
    }
    return i;
}

/* The same steps on sixteen pixels. With AVX-512 the processor also has fused
   multiply-add, which the compiler may otherwise form from a multiply and an add:
   every float operation is the explicitly rounded form (the current rounding, as
   the plain loop's), which the compiler leaves as it is. */
#define BACKGROUND_OVERLAY_AVX512 __attribute__ ((target ("avx512f,avx512bw")))

/** Every lane: the zero-masked forms of the operations, which give the plain forms'
    results, keep this compiler from warning about its own headers' unset sources. */
constexpr __mmask16 all16 = 0xffff;

BACKGROUND_OVERLAY_AVX512 inline __m512i divide255Lanes16 (__m512i x) noexcept
{
    const auto t = _mm512_add_epi32 (x, _mm512_set1_epi32 (128));
    return _mm512_maskz_srli_epi32 (all16, _mm512_add_epi32 (t, _mm512_maskz_srli_epi32 (all16, t, 8)), 8);
}

BACKGROUND_OVERLAY_AVX512 inline __m512 truncateToByteLanes16 (__m512 value) noexcept
{
    const auto clamped = _mm512_maskz_min_ps (all16, _mm512_maskz_max_ps (all16, value, _mm512_setzero_ps()), _mm512_set1_ps (255.0f));
    return _mm512_maskz_roundscale_ps (all16, clamped, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

BACKGROUND_OVERLAY_AVX512 inline __m512i maskLanes16 (const juce::uint8* bytes) noexcept
{
    return _mm512_maskz_cvtepu8_epi32 (all16, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes)));
}

BACKGROUND_OVERLAY_AVX512 inline __m512 mul16 (__m512 a, __m512 b) noexcept { return _mm512_maskz_mul_round_ps (all16, a, b, _MM_FROUND_CUR_DIRECTION); }
BACKGROUND_OVERLAY_AVX512 inline __m512 add16 (__m512 a, __m512 b) noexcept { return _mm512_maskz_add_round_ps (all16, a, b, _MM_FROUND_CUR_DIRECTION); }

/** compositeRowAvx2 on sixteen pixels at a time, then eight (a multiple of eight done). */
BACKGROUND_OVERLAY_AVX512 int compositeRowAvx512 (juce::uint8* pixels, const juce::uint8* textureLine,
                                                  const juce::uint8* vignetteLine, const juce::uint8* grainLine,
                                                  const juce::uint8* reliefLine, int count, Strengths strengths) noexcept
{
    const auto zero = _mm512_setzero_si512();
    const auto byteMask = _mm512_set1_epi32 (0xff);
    const auto c128 = _mm512_set1_epi32 (128), c255 = _mm512_set1_epi32 (255), neutralLanes = _mm512_set1_epi32 (neutral);
    const auto one = _mm512_set1_ps (1.0f), f255 = _mm512_set1_ps (255.0f);
    const auto textureStrength = _mm512_set1_ps (strengths.texture);
    const auto grainStrength = _mm512_set1_ps (strengths.grain), grainShareLanes = _mm512_set1_ps (grainShare);
    const auto paperStrength = _mm512_set1_ps (strengths.paper);
    const auto originalF = _mm512_set1_ps (keepOriginal), originalKeep = _mm512_set1_ps (1.0f - keepOriginal);

    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const auto a = maskLanes16 (textureLine + i);
        const __mmask16 untouched = _mm512_cmpeq_epi32_mask (a, zero);
        if (untouched == 0xffff)
            continue;

        auto* out = pixels + 4 * i;
        const auto dv = _mm512_loadu_si512 (out);

        const auto toward = mul16 (_mm512_maskz_div_round_ps (all16, _mm512_maskz_cvtepi32_ps (all16, maskLanes16 (vignetteLine + i)), f255, _MM_FROUND_CUR_DIRECTION),
                                   textureStrength);
        const auto keep = _mm512_maskz_sub_round_ps (all16, one, toward, _MM_FROUND_CUR_DIRECTION);
        const auto grainOffset = mul16 (mul16 (_mm512_maskz_cvtepi32_ps (all16, _mm512_sub_epi32 (maskLanes16 (grainLine + i), neutralLanes)),
                                               grainStrength), grainShareLanes);
        const auto paperOffset = mul16 (_mm512_maskz_cvtepi32_ps (all16, _mm512_sub_epi32 (maskLanes16 (reliefLine + i), neutralLanes)),
                                        paperStrength);
        const auto inverseA = _mm512_sub_epi32 (c255, a);

        auto result = _mm512_and_si512 (dv, byteMask);
        const auto channel = [&] (int shift) BACKGROUND_OVERLAY_AVX512
        {
            const auto p = _mm512_and_si512 (_mm512_maskz_srl_epi32 (all16, dv, _mm_cvtsi32_si128 (shift)), byteMask);
            const auto pf = _mm512_maskz_cvtepi32_ps (all16, p);

            const auto darkened = divide255Lanes16 (_mm512_mullo_epi16 (p, a));
            const auto kept = _mm512_maskz_cvttps_epi32 (all16, truncateToByteLanes16 (add16 (mul16 (pf, originalF),
                                                                                 mul16 (_mm512_maskz_cvtepi32_ps (all16, darkened), originalKeep))));

            const __mmask16 low = _mm512_cmplt_epi32_mask (kept, c128);
            const auto b = _mm512_mask_blend_epi32 (low, _mm512_sub_epi32 (c255, kept), kept);
            const auto with = _mm512_mask_blend_epi32 (low, inverseA, a);
            const auto divided = divide255Lanes16 (_mm512_mullo_epi16 (_mm512_add_epi32 (b, b), with));
            auto overlaid = _mm512_mask_blend_epi32 (low, _mm512_sub_epi32 (c255, divided), divided);
            overlaid = _mm512_maskz_min_epi32 (all16, _mm512_maskz_max_epi32 (all16, overlaid, zero), c255);

            auto v = truncateToByteLanes16 (add16 (mul16 (_mm512_maskz_cvtepi32_ps (all16, overlaid), toward), mul16 (pf, keep)));
            v = truncateToByteLanes16 (add16 (v, grainOffset));
            v = truncateToByteLanes16 (add16 (v, paperOffset));
            result = _mm512_or_si512 (result, _mm512_maskz_sll_epi32 (all16, _mm512_maskz_cvttps_epi32 (all16, v), _mm_cvtsi32_si128 (shift)));
        };
        channel (8);
        channel (16);
        channel (24);

        _mm512_storeu_si512 (out, _mm512_mask_blend_epi32 (untouched, result, dv));
    }
    return i + compositeRowAvx2 (pixels + 4 * i, textureLine + i, vignetteLine + i, grainLine + i, reliefLine + i, count - i,
                                 strengths);
}
#endif

/** The widest row loop the processor runs (and the width is not held below); null: the plain loop. */
using FastRow = int (*) (juce::uint8*, const juce::uint8*, const juce::uint8*, const juce::uint8*, const juce::uint8*, int,
                         Strengths) noexcept;

FastRow fastCompositeRow() noexcept
{
#if BACKGROUND_OVERLAY_AVX2
    if (sxAvx512LoopsRun())
        return compositeRowAvx512;
    if (sxAvx2LoopsRun())
        return compositeRowAvx2;
#endif
    return nullptr;
}
} // namespace

void compositePixel (juce::uint8* pixel, int a, int vignetteValue, int grainValue, int reliefValue,
                     Strengths strengths) noexcept
{
    if (a == 0)
        return;

    juce::uint8 t[4];
    textureTarget (t, pixel, a);
    lerpPixel (pixel, makeSxColour (t[0], t[1], t[2], t[3]), (float) vignetteValue / 255.0f * strengths.texture);

    const float grainOffset = (float) (grainValue - neutral) * strengths.grain * grainShare;
    const float paperOffset = (float) (reliefValue - neutral) * strengths.paper;

    for (int c = 1; c < 4; ++c)
        pixel[c] = offsetChannel (offsetChannel (pixel[c], grainOffset), paperOffset);
}

namespace
{
bool masksFit (const SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte& vignette,
               const SxImageAlphaByte& grain, const SxImageAlphaByte& relief) noexcept
{
    return image.hasPixels() && sameSize (texture, image) && sameSize (vignette, image) && sameSize (grain, image)
           && sameSize (relief, image);
}

/** composite, each row of the box first copied from source when there is one
    (source then has the image's size and is another image). */
void compositeRows (SxImageRgbaBytes& image, const SxImageRgbaBytes* source, const SxRectF& region,
                    const SxImageAlphaByte& texture, const SxImageAlphaByte& vignette, const SxImageAlphaByte& grain,
                    const SxImageAlphaByte& relief, Strengths strengths) noexcept
{

    auto box = region;
    box.clipTo (SxRectF::wholeImage (image.width, image.height));
    const int x0 = std::max (0, sxTruncate (box.left)), x1 = std::min (image.width - 1, sxTruncate (box.right));
    const int y0 = std::max (0, sxTruncate (box.top)), y1 = std::min (image.height - 1, sxTruncate (box.bottom));

    // Everything that depends on a mask value alone is worked out once per call,
    // with the very expressions of compositePixel, so the bytes are the same.
    const auto& targets = textureTargets();
    float toward[256], keep[256], grainOffsets[256], paperOffsets[256];
    for (int v = 0; v < 256; ++v)
    {
        toward[v] = (float) v / 255.0f * strengths.texture;
        keep[v] = 1.0f - toward[v];
        grainOffsets[v] = (float) (v - neutral) * strengths.grain * grainShare;
        paperOffsets[v] = (float) (v - neutral) * strengths.paper;
    }

    if (y1 < y0 || x1 < x0)
        return;

    // On a large box the two offsets are looked up: for each grain and relief
    // value, the byte offsetChannel makes of every channel value (built with
    // offsetChannel itself, so the bytes are the same). A brush-sized box
    // costs less than the tables and keeps the arithmetic, and so does every box
    // where a vector loop runs: it leaves the plain loop only the last few
    // pixels of each row.
    const auto fast = fastCompositeRow();
    const bool lookUpOffsets = fast == nullptr && (juce::int64) (x1 - x0 + 1) * (y1 - y0 + 1) >= offsetTableMinimumPixels;
    std::vector<juce::uint8> grainTable, paperTable;
    if (lookUpOffsets)
    {
        grainTable.resize (256 * 256);
        paperTable.resize (256 * 256);
        for (int m = 0; m < 256; ++m)
            for (int v = 0; v < 256; ++v)
            {
                grainTable[(size_t) (256 * m + v)] = offsetChannel ((juce::uint8) v, grainOffsets[m]);
                paperTable[(size_t) (256 * m + v)] = offsetChannel ((juce::uint8) v, paperOffsets[m]);
            }
    }

    // Each pixel depends on its own values alone: bands of rows on several threads give the same bytes.
    sxParallelRows (y1 - y0 + 1, sxRowsPerBand (x1 - x0 + 1, compositePixelsPerBand, compositeRowsPerBand), [&] (int first, int end)
    {
        for (int y = y0 + first; y < y0 + end; ++y)
        {
            auto* line = image.getLine (y);
            const auto* textureLine = texture.getLine (y);
            const auto* vignetteLine = vignette.getLine (y);
            const auto* grainLine = grain.getLine (y);
            const auto* reliefLine = relief.getLine (y);
            if (source != nullptr)
                std::memcpy (line + 4 * x0, source->getLine (y) + 4 * x0, (size_t) (x1 - x0 + 1) * 4);

            int x = x0;
            if (fast != nullptr)
                x += fast (line + 4 * x0, textureLine + x0, vignetteLine + x0, grainLine + x0, reliefLine + x0,
                           x1 - x0 + 1, strengths);
            for (; x <= x1; ++x)
            {
                const int a = textureLine[x];
                if (a == 0)
                    continue;

                auto* pixel = line + 4 * x;
                const auto* target = targets.colour[a];
                const float f = toward[vignetteLine[x]], k = keep[vignetteLine[x]];
                const juce::uint8 t[4] = { targets.alpha[pixel[0]], target[pixel[1]], target[pixel[2]], target[pixel[3]] };

                if (lookUpOffsets)
                {
                    const auto* grainRow = grainTable.data() + 256 * grainLine[x];
                    const auto* paperRow = paperTable.data() + 256 * reliefLine[x];
                    for (int c = 1; c < 4; ++c)
                        pixel[c] = paperRow[grainRow[sxTruncateToByte ((float) t[c] * f + (float) pixel[c] * k)]];
                }
                else
                {
                    const float grainOffset = grainOffsets[grainLine[x]], paperOffset = paperOffsets[reliefLine[x]];
                    for (int c = 1; c < 4; ++c)
                        pixel[c] = offsetChannel (offsetChannel (sxTruncateToByte ((float) t[c] * f + (float) pixel[c] * k),
                                                                 grainOffset), paperOffset);
                }

                pixel[0] = sxLerpAlpha (t[0], pixel[0], f, k);
            }
        }
    });
}
} // namespace

void composite (SxImageRgbaBytes& image, const SxRectF& region, const SxImageAlphaByte& texture,
                const SxImageAlphaByte& vignette, const SxImageAlphaByte& grain, const SxImageAlphaByte& relief,
                Strengths strengths) noexcept
{
    if (masksFit (image, texture, vignette, grain, relief))
        compositeRows (image, nullptr, region, texture, vignette, grain, relief, strengths);
}

void compositeFrom (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF& box,
                    const SxImageAlphaByte& texture, const SxImageAlphaByte& vignette, const SxImageAlphaByte& grain,
                    const SxImageAlphaByte& relief, Strengths strengths) noexcept
{
    // The rows copied are those composited only when the source has the image's size
    // and the box is clipped already and not the all-zero box (which the composite
    // takes as the whole image); anything else takes the two steps.
    auto clipped = box;
    clipped.clipTo (SxRectF::wholeImage (image.width, image.height));
    if (&source == &image || ! source.hasPixels() || source.width != image.width || source.height != image.height
        || ! masksFit (image, texture, vignette, grain, relief) || clipped != box || box.isEmpty())
    {
        copyRect (image, source, box, { box.left, box.top });
        composite (image, box, texture, vignette, grain, relief, strengths);
        return;
    }

    compositeRows (image, &source, box, texture, vignette, grain, relief, strengths);
}
} // namespace backgroundoverlay

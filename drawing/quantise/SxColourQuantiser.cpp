/*
 * Reduces a picture to a small palette with libimagequant and repaints its pixels in those
 * colours. learnPalette builds a histogram and a result from the picture or a small copy, and
 * repaint maps the full-size pixels through that result. quantiseWithPaletteFrom joins the two for
 * the quantise functions, computeQuantisedPalette stops once the palette is learned, and
 * remapToPalette skips learning and supplies fixed colours. The attributes from makeAttr serve
 * every library step of one call. Pixels are written only after the library's work has succeeded,
 * so a failure leaves the image as it was.
 */
#include "SxColourQuantiser.h"

#include "core/SxPixelHelpers.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxToneBlend.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Given for images and fixed colours alike, so that the library compares both on the same scale.
constexpr double quantiserGamma = 0.45455;
constexpr int analysisSize = 250, largeSide = 500;

// The library's handles are plain C objects, each kind with its own destroy call; these let
// unique_ptr release them on every return path.
struct AttrDeleter { void operator() (liq_attr* p) const noexcept { liq_attr_destroy (p); } };
struct ImageDeleter { void operator() (liq_image* p) const noexcept { liq_image_destroy (p); } };
struct HistogramDeleter { void operator() (liq_histogram* p) const noexcept { liq_histogram_destroy (p); } };
struct ResultDeleter { void operator() (liq_result* p) const noexcept { liq_result_destroy (p); } };

using Attr = std::unique_ptr<liq_attr, AttrDeleter>;
using Image = std::unique_ptr<liq_image, ImageDeleter>;
using Histogram = std::unique_ptr<liq_histogram, HistogramDeleter>;
using Result = std::unique_ptr<liq_result, ResultDeleter>;

// The library refuses values outside these ranges, so they are clamped: 1 colour becomes 2 and
// 1000 become 256, which also keeps each palette index within one byte. Gives null when the
// library cannot create the attributes; callers check for that.
Attr makeAttr (int maxColours, int speed)
{
    Attr attr (liq_attr_create());
    if (attr != nullptr)
    {
        liq_set_max_colors (attr.get(), std::clamp (maxColours, 2, 256));
        liq_set_speed (attr.get(), std::clamp (speed, 1, 10));
        liq_set_quality (attr.get(), 0, 100); // never give up for quality
    }
    return attr;
}

/** Hands the quantiser rows converted to its red, green, blue, alpha order, so our
    pixels are never rotated in place. */
void readRow (liq_color rowOut[], int row, int width, void* user) noexcept
{
    const auto* in = static_cast<const SxImageRgbaBytes*> (user)->getLine (row);
    // Our pixels lie in memory as alpha, red, green, blue: the bytes 255, 10, 20, 30 become { 10,
    // 20, 30, 255 }.
    for (int x = 0; x < width; ++x, in += 4)
        rowOut[x] = { in[1], in[2], in[3], in[0] };
}

// No pixels are copied: the library calls readRow when it wants a row, so the image must outlive
// the handle and stay unchanged while the handle is in use. The const_cast only satisfies the void
// pointer; readRow reads through a const one. An empty image gives null.
Image makeImage (const liq_attr* attr, const SxImageRgbaBytes& image)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return nullptr;
    return Image (liq_image_create_custom (attr, readRow, const_cast<SxImageRgbaBytes*> (&image), image.width, image.height,
                                           quantiserGamma));
}

// One long side is enough: 500 x 10 counts as large, 499 x 499 does not.
bool isLarge (const SxImageRgbaBytes& image) noexcept { return image.width >= largeSide || image.height >= largeSide; }

/** The whole of source drawn into 250 x 250 (mode 1 bilinear, 0 nearest). */
SxRef<SxImageRgbaBytes> drawnSmall (const SxImageRgbaBytes& source, int mode)
{
    // Proportions are not kept, so 1000 x 500 shrinks by 4 across and 2 down. The copy serves only
    // to count colours.
    auto small = makeSxRef<SxImageRgbaBytes> (analysisSize, analysisSize);
    drawScaled (*small, source, SxRectF::wholeImage (source.width, source.height), SxRectF::wholeImage (analysisSize, analysisSize), mode);
    return small;
}

/** Learns a palette from the analysis image (the source itself unless drawn small). */
Result learnPalette (liq_attr* attr, const SxImageRgbaBytes& source, bool drawSmall, int mode)
{
    // Declared ahead of the image handle so that the small copy outlives it; the handle still
    // reads its rows from here.
    SxRef<SxImageRgbaBytes> small;
    const SxImageRgbaBytes* analysis = &source;
    if (drawSmall)
    {
        small = drawnSmall (source, mode);
        analysis = small.get();
    }

    Image image = makeImage (attr, *analysis);
    Histogram histogram (liq_histogram_create (attr));
    if (image == nullptr || histogram == nullptr || liq_histogram_add_image (histogram.get(), attr, image.get()) != LIQ_OK)
        return nullptr;

    // The library fills in a raw pointer; it gets its owner only after the call has succeeded.
    liq_result* result = nullptr;
    if (liq_histogram_quantize (histogram.get(), attr, &result) != LIQ_OK)
        return nullptr;
    return Result (result);
}

// Drops the entry's own alpha: palette colours are always handed out as opaque.
juce::uint32 packed (const liq_color& c) noexcept { return makeSxColour (255, c.r, c.g, c.b); }

/** Remaps the image with the result's palette and repaints it: own alpha, palette colour
    (or the matching entry of colours when given), index into the map when it fits. */
bool repaint (SxImageRgbaBytes& image, liq_attr* attr, liq_result* result, bool dither, SxImageAlphaByte* indexMap,
              const std::vector<juce::uint32>* colours = nullptr)
{
    Image input = makeImage (attr, image);
    if (input == nullptr)
        return false;

    // Has to precede the remapping, which reads the level from the result.
    liq_set_dithering_level (result, dither ? 1.0f : 0.0f);
    // Widened before multiplying: 50000 x 50000 pixels would overflow an int.
    const size_t count = (size_t) image.width * (size_t) image.height;
    std::vector<unsigned char> indices (count);
    if (liq_write_remapped_image (result, input.get(), indices.data(), indices.size()) != LIQ_OK)
        return false;

    // The palette belongs to the result and must not be freed or used after it.
    const liq_palette* palette = liq_get_palette (result);
    if (palette == nullptr || palette->count == 0)
        return false;

    juce::uint32 entryColour[256] = {};
    for (unsigned i = 0; i < palette->count; ++i)
        entryColour[i] = packed (palette->entries[i]);
    // The list must not be empty, since entry 0 is the fallback; remapToPalette returns early for
    // an empty one.
    if (colours != nullptr)
    {
        // The quantiser orders fixed colours its own way: map each entry back to the given colour it came from.
        for (unsigned i = 0; i < palette->count; ++i)
        {
            const auto& e = palette->entries[i];
            int best = 0, bestDistance = 1 << 30;
            for (size_t k = 0; k < colours->size(); ++k)
            {
                const auto c = (*colours)[k];
                const int dr = e.r - sxRed (c), dg = e.g - sxGreen (c), db = e.b - sxBlue (c), da = e.a - sxAlpha (c);
                // Squared distance over all four channels: entry (254, 0, 1, 255) lies 1 + 0 + 1 =
                // 2 from the given (255, 0, 0, 255). The largest possible value, 4 * 255 * 255 =
                // 260100, is far below the starting distance, and on a tie the earlier colour
                // wins.
                const int distance = dr * dr + dg * dg + db * db + da * da;
                if (distance < bestDistance)
                    bestDistance = distance, best = (int) k;
            }
            entryColour[i] = (*colours)[(size_t) best];
        }
    }

    // A map of another size is skipped without an error; the image is still repainted.
    const bool writeIndices = indexMap != nullptr && indexMap->width == image.width && indexMap->height == image.height
                              && indexMap->pixels != nullptr;
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        const auto* in = indices.data() + (size_t) y * (size_t) image.width;
        for (int x = 0; x < image.width; ++x)
        {
            // The bound keeps the lookup among the filled entries. Byte 0 of each pixel, its
            // alpha, is not written below.
            const auto colour = entryColour[std::min<unsigned> (in[x], palette->count - 1)];
            row[4 * x + 1] = sxRed (colour);
            row[4 * x + 2] = sxGreen (colour);
            row[4 * x + 3] = sxBlue (colour);
        }
        if (writeIndices)
            std::copy_n (in, image.width, indexMap->getLine (y));
    }
    return true;
}

// Copies the colours out, so the list stays valid after the result is destroyed.
std::vector<juce::uint32> paletteOf (liq_result* result)
{
    std::vector<juce::uint32> colours;
    if (const liq_palette* palette = liq_get_palette (result))
        for (unsigned i = 0; i < palette->count; ++i)
            colours.push_back (packed (palette->entries[i]));
    return colours;
}

std::vector<juce::uint32> quantiseWithPaletteFrom (SxImageRgbaBytes& image, int maxColours, bool dither,
                                                   const SxImageRgbaBytes& paletteSource, SxImageAlphaByte* indexMap)
{
    auto attr = makeAttr (maxColours, 6);
    if (attr == nullptr || image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return {};

    auto result = learnPalette (attr.get(), paletteSource, isLarge (image), 1);
    if (result == nullptr)
        return {};

    auto colours = paletteOf (result.get());
    // A failed repaint also discards the learned colours, so an empty list tells the caller that
    // the image was not changed.
    if (! repaint (image, attr.get(), result.get(), dither, indexMap))
        return {};
    return colours;
}
} // namespace

std::vector<juce::uint32> quantiseColours (SxImageRgbaBytes& image, int maxColours, bool dither, SxImageAlphaByte* indexMap)
{
    // The image is its own palette source; this works because learning has finished before repaint
    // writes the first pixel.
    return quantiseWithPaletteFrom (image, maxColours, dither, image, indexMap);
}

std::vector<juce::uint32> quantiseColoursFrom (SxImageRgbaBytes& image, int maxColours, bool dither, const SxImageRgbaBytes& paletteSource)
{
    return quantiseWithPaletteFrom (image, maxColours, dither, paletteSource, nullptr);
}

void quantiseAlphaColours (SxImageAlphaByte& image, int maxColours, bool dither)
{
    SxImageRgbaBytes grey (image.width, image.height);
    setFromAlpha (grey, image);
    // An empty list means that nothing was repainted, so the mask is left alone rather than
    // overwritten with its own grey copy.
    if (quantiseColours (grey, maxColours, dither).empty())
        return;
    setFromRgbaGrey (image, grey);
}

std::vector<juce::uint32> computeQuantisedPalette (const SxImageRgbaBytes& image, int maxColours, bool sort, int speed)
{
    auto attr = makeAttr (maxColours, speed);
    if (attr == nullptr)
        return {};
    // Nearest sampling, so a large picture's palette is learned from pixels that occur in it; the
    // bilinear copy in quantiseWithPaletteFrom also holds blends of neighbours.
    auto result = learnPalette (attr.get(), image, isLarge (image), 0);
    if (result == nullptr)
        return {};

    auto colours = paletteOf (result.get());
    if (sort)
    {
        // Sorts from dark to light by the plain sum of the three channels: (200, 0, 0) with 200
        // comes before (0, 100, 150) with 250. Colours of equal sum may change places. With at
        // most 256 entries the double loop makes no more than 32640 comparisons.
        auto sum = [] (juce::uint32 c) { return sxRed (c) + sxGreen (c) + sxBlue (c); };
        for (size_t i = 0; i < colours.size(); ++i)
            for (size_t j = i + 1; j < colours.size(); ++j)
                if (sum (colours[j]) < sum (colours[i]))
                    std::swap (colours[i], colours[j]);
    }
    return colours;
}

void remapToPalette (SxImageRgbaBytes& image, const std::vector<juce::uint32>& palette, bool dither)
{
    if (palette.empty())
        return;
    // The library's palettes end at 256 entries, so later colours are ignored.
    const std::vector<juce::uint32> colours (palette.begin(), palette.begin() + (std::ptrdiff_t) std::min<size_t> (palette.size(), 256));

    auto attr = makeAttr ((int) colours.size(), 6);
    // Null attributes lead to a null histogram, so the one check below covers both.
    Histogram histogram (attr != nullptr ? liq_histogram_create (attr.get()) : nullptr);
    if (histogram == nullptr)
        return;
    for (auto c : colours)
        liq_histogram_add_fixed_color (histogram.get(), { sxRed (c), sxGreen (c), sxBlue (c), sxAlpha (c) }, quantiserGamma);

    // The quantiser refuses a histogram of fixed colours alone: one pixel of the
    // first colour makes it non-empty without adding a colour of its own.
    SxImageRgbaBytes seed (1, 1);
    seed.pixels[0] = colours.front();
    Image seedImage = makeImage (attr.get(), seed);
    if (seedImage == nullptr || liq_histogram_add_image (histogram.get(), attr.get(), seedImage.get()) != LIQ_OK)
        return;

    liq_result* raw = nullptr;
    if (liq_histogram_quantize (histogram.get(), attr.get(), &raw) != LIQ_OK)
        return;
    Result result (raw);
    // Passing the given colours makes repaint use their exact red, green and blue instead of the
    // library's rounded entries.
    repaint (image, attr.get(), result.get(), dither, nullptr, &colours);
}

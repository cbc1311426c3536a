/*
 * Runs CImg filters on byte images: pixels are copied into a planar CImg, processed there and
 * copied back as the last step, so a filter that stops early leaves the image as it was. RGBA
 * pixels hold alpha in byte 0 and colour in bytes 1 to 3; most colour filters carry only the
 * colours across and leave alpha alone. The anisotropic filters work in two stages, first a tensor
 * field, often computed at a reduced working size, then smoothing along it at image size. An image
 * with nothing to process counts as success.
 */
#include "filters/cimg/SxCImgOperations.h"

#include "core/SxRectF.h"
#include "filters/colour/SxDeriche.h"
#include "filters/equalise/SxFourierEqualisation.h"
#include "filters/median/SxMedianFilter.h"

#include <algorithm>
#include <cmath>

using cimg_library::CImg;

namespace
{
// 1 at a longer side of 1024, 2 at 2048, 0.5 at 512; it ties smoothing strength and radii to the
// picture's size.
float imageScale (int width, int height) noexcept { return (float) std::max (width, height) / 1024.0f; }

// CImg reads negative sizes as percentages, so -100 keeps depth and channels as they are;
// interpolation 1 is nearest neighbour.
void resizeNearest (CImg<unsigned char>& k, int w, int h) { k.resize (w, h, -100, -100, 1, 0); }
void resizeNearest (CImg<float>& k, int w, int h) { k.resize (w, h, -100, -100, 1, 0); }

CImg<float> tensorsOf (const CImg<unsigned char>& k, float alpha, float sigmaOffset)
{
    // Sharpness 0 and anisotropy 1 are fixed; an offset of 0 means a tensor blur sigma of 1.
    return CImg<float> (k).get_diffusion_tensors (0.0f, 1.0f, alpha, sigmaOffset + 1.0f, false);
}

/** The smoothing filters' field: the image's copy k shrunk or enlarged to the working
    size, tensors of it scaled by the image scale, brought back to the image size by
    nearest neighbour. k is left at the working size; the caller refills it. */
CImg<float> tensorsAtWorkingSize (CImg<unsigned char>& k, int width, int height, float sigmaOffset, float alpha)
{
    int ww = 0, wh = 0;
    cimgWorkingSize (width, height, ww, wh);
    resizeNearest (k, ww, wh);
    auto t = tensorsOf (k, alpha, sigmaOffset);
    // Scaled by the original size, not the working one: an image 2048 wide gets its field doubled
    // however small the copy was.
    t *= imageScale (width, height);
    // The smoothing needs one tensor per image pixel; CImg rejects a field of another width or
    // height.
    resizeNearest (t, width, height);
    return t;
}

CImg<unsigned char> greyAsThreeChannels (const SxImageAlphaByte& image)
{
    auto one = alphaToCImg (image);
    CImg<unsigned char> k (one.width(), one.height(), 1, 3);
    // one has a single channel, so its size() is exactly one plane of k.
    for (int c = 0; c < 3; ++c)
        std::copy (one.data(), one.data() + one.size(), k.data (0, 0, 0, c));
    return k;
}

// Takes k by value, since it is resized here. Unlike tensorsAtWorkingSize, the target size comes
// from the caller, and without resizeBack the field stays at that size; the strength still follows
// width and height.
CImg<float> tensorsFrom (CImg<unsigned char> k, int width, int height, float sigmaOffset, float alpha, bool resizeBack,
                         int targetWidth, int targetHeight)
{
    resizeNearest (k, targetWidth, targetHeight);
    auto t = tensorsOf (k, alpha, sigmaOffset);
    t *= imageScale (width, height);
    if (resizeBack)
        resizeNearest (t, width, height);
    return t;
}

/** Seeds of the watershed: strict gradient minima below threshold among the four
    neighbours of the nearest inner pixel. The image is at least 3 x 3. */
CImg<float> watershedSeeds (const CImg<float>& p, float threshold)
{
    const int w = p.width(), h = p.height();
    CImg<float> s (w, h, 1, 1, 0.0f);
    for (int y = 0; y < h; ++y)
    {
        // Needs h of at least 3: with h = 2 this would give 0 and the row above would lie outside
        // the image. The callers return early for smaller images.
        const int cy = std::min (std::max (y, 1), h - 2);
        const float* row = p.data (0, y);
        const float *up = p.data (0, cy - 1), *mid = p.data (0, cy), *down = p.data (0, cy + 1);
        float* out = s.data (0, y);
        for (int x = 0; x < w; ++x)
        {
            const int cx = std::min (std::max (x, 1), w - 2);
            const float d = row[x];
            // The pixel's own value is tested against the neighbours of the clamped position. On
            // an edge, corners aside, one of those four is the pixel itself, so the strict test
            // fails and no seed is set there. A flat area gives no seeds either.
            if (d < threshold && d < mid[cx + 1] && d < mid[cx - 1] && d < down[cx] && d < up[cx])
                out[x] = 1.0f;
        }
    }
    return s;
}

// Boundary 1 repeats the edge pixels outwards; the final false picks CImg's recursive Deriche
// filter over the true Gaussian one.
void blurNeumann (CImg<unsigned char>& k, float sigma) { k.blur (sigma, sigma, sigma, 1, false); }

template <class T>
void blurAnisotropic (CImg<T>& k, const CImg<float>& t, float amplitude, float dl, float da, float precision)
{
    // dl is the step along a path and da the angle between directions in degrees, so 30 means 12
    // directions per pixel. The 0 and true select nearest-neighbour sampling and the fast
    // approximation.
    k.blur_anisotropic (t, amplitude, dl, da, precision, 0, true);
}

SxRef<SxImageAlphaByte> copyOf (const SxImageAlphaByte& image) { return makeSxRef<SxImageAlphaByte> (image); }
} // namespace

//==============================================================================
juce::uint8 cimgFloatToByte (float v) noexcept
{
    // Truncates rather than rounds: 0.5 becomes 127.5 and then 127. Clamping comes before the cast
    // because converting an out-of-range float to an integer is undefined.
    const float scaled = v * 255.0f;
    return (juce::uint8) (int) (scaled > 0.0f ? std::min (scaled, 255.0f) : 0.0f); // NaN fails the test: 0
}

void cimgWorkingSize (int width, int height, int& workingWidth, int& workingHeight) noexcept
{
    SxRectF r (0.0f, 0.0f, (float) width, (float) height);
    r.fitCentred (SxRectF (0.0f, 0.0f, 1000.0f, 1000.0f));
    // Truncated after adding 1, so a fitted rectangle of 1000 by 500 gives 1001 by 501, and a side
    // fitted to less than one pixel still gives 1.
    workingWidth = (int) (r.right - r.left + 1.0f);
    workingHeight = (int) (r.bottom - r.top + 1.0f);
}

CImg<unsigned char> alphaToCImg (const SxImageAlphaByte& image)
{
    CImg<unsigned char> k (image.width, image.height, 1, 1);
    for (int y = 0; y < image.height; ++y)
        std::copy (image.getLine (y), image.getLine (y) + image.width, k.data (0, y));
    return k;
}

CImg<float> alphaToCImgFloat (const SxImageAlphaByte& image)
{
    CImg<float> k (image.width, image.height, 1, 1);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* s = image.getLine (y);
        auto* d = k.data (0, y);
        // Samples become 0..1, the scale that cimgFloatToByte expects on the way back; 51 becomes
        // 0.2.
        for (int x = 0; x < image.width; ++x)
            d[x] = (float) s[x] / 255.0f;
    }
    return k;
}

CImg<unsigned char> rgbaToCImg (const SxImageRgbaBytes& image)
{
    CImg<unsigned char> k (image.width, image.height, 1, 3);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* s = image.getLine (y);
        auto *r = k.data (0, y, 0, 0), *g = k.data (0, y, 0, 1), *b = k.data (0, y, 0, 2);
        for (int x = 0; x < image.width; ++x, s += 4)
        {
            // Interleaved bytes go to three separate planes; s[0], the alpha, is not carried over.
            r[x] = s[1];
            g[x] = s[2];
            b[x] = s[3];
        }
    }
    return k;
}

CImg<float> rgbaToCImgFloat (const SxImageRgbaBytes& image)
{
    CImg<float> k (image.width, image.height, 1, 3);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* s = image.getLine (y);
        auto *r = k.data (0, y, 0, 0), *g = k.data (0, y, 0, 1), *b = k.data (0, y, 0, 2);
        for (int x = 0; x < image.width; ++x, s += 4)
        {
            r[x] = (float) s[1] / 255.0f;
            g[x] = (float) s[2] / 255.0f;
            b[x] = (float) s[3] / 255.0f;
        }
    }
    return k;
}

// Reads channel 0 only and checks no size: source must be at least as wide and high as image, or
// the copy runs past its data.
void cimgToAlpha (const CImg<unsigned char>& source, SxImageAlphaByte& image) noexcept
{
    for (int y = 0; y < image.height; ++y)
        std::copy (source.data (0, y), source.data (0, y) + image.width, image.getLine (y));
}

void cimgFloatToAlpha (const CImg<float>& source, SxImageAlphaByte& image) noexcept
{
    for (int y = 0; y < image.height; ++y)
    {
        const auto* s = source.data (0, y);
        auto* d = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
            d[x] = cimgFloatToByte (s[x]);
    }
}

void cimgToRgba (const CImg<unsigned char>& source, SxImageRgbaBytes& image) noexcept
{
    for (int y = 0; y < image.height; ++y)
    {
        auto* d = image.getLine (y);
        const auto *r = source.data (0, y, 0, 0), *g = source.data (0, y, 0, 1), *b = source.data (0, y, 0, 2);
        for (int x = 0; x < image.width; ++x, d += 4)
        {
            // d[0] is left alone, so the image keeps the alpha it had before the filter.
            d[1] = r[x];
            d[2] = g[x];
            d[3] = b[x];
        }
    }
}

void cimgFloatToRgba (const CImg<float>& source, SxImageRgbaBytes& image) noexcept
{
    for (int y = 0; y < image.height; ++y)
    {
        auto* d = image.getLine (y);
        const auto *r = source.data (0, y, 0, 0), *g = source.data (0, y, 0, 1), *b = source.data (0, y, 0, 2);
        for (int x = 0; x < image.width; ++x, d += 4)
        {
            d[1] = cimgFloatToByte (r[x]);
            d[2] = cimgFloatToByte (g[x]);
            d[3] = cimgFloatToByte (b[x]);
        }
    }
}

void cimgFloatToRgbaOpaque (const CImg<float>& source, SxImageRgbaBytes& image) noexcept
{
    cimgFloatToRgba (source, image);
    // cimgFloatToRgba does not write alpha, so a second sweep sets it.
    for (int y = 0; y < image.height; ++y)
    {
        auto* d = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
            d[x * 4] = 255;
    }
}

//==============================================================================
bool cimgBlurRgba (SxImageRgbaBytes& image, float sigma) noexcept
{
    if (! image.hasPixels())
        return true;
    return cimgGuarded ([&] {
        auto k = rgbaToCImg (image);
        // A negative sigma is a percentage of the longer side: -2 on an 800 x 600 image gives 800
        // * -2 / -100 = 16 pixels.
        const float s = sigma < 0.0f ? (float) std::max (image.width, image.height) * sigma / -100.0f : sigma;
        blurNeumann (k, s);
        cimgToRgba (k, image);
    });
}

bool quantizeRgba (SxImageRgbaBytes& image, int levels) noexcept
{
    if (! image.hasPixels())
        return true;
    return cimgGuarded ([&] {
        auto k = rgbaToCImg (image);
        // CImg throws on 0 levels, and a negative count would turn into a huge unsigned one, hence
        // the clamp before the cast. The true maps the levels back onto the original value range.
        k.quantize ((unsigned int) std::clamp (levels, 1, 256), true);
        cimgToRgba (k, image);
    });
}

bool bilateralBlurRgba (SxImageRgbaBytes& image, float sigmaSpace, float sigmaRange, float grid, int count) noexcept
{
    if (! image.hasPixels() || count <= 0)
        return true;
    return cimgGuarded ([&] {
        auto k = rgbaToCImg (image);
        const float side = (float) std::max (image.width, image.height);
        // Truncated, so a grid between -1 and 1 counts as 0 and leaves the spatial step to CImg. A
        // grid of 20 gives a step of 5; -10 on a longer side of 800 gives 80.
        const int cells = (int) grid;
        // The older call took grid cells (negative: a percentage of the size); CImg now takes
        // the sampling step, the pixels (or values) that one cell spans.
        const float spaceStep = cells > 0 ? 100.0f / (float) cells : (cells < 0 ? side / (float) -cells : 0.0f);
        for (int i = 0; i < count; ++i)
        {
            const float sigma = sigmaSpace < 0.0f ? side * sigmaSpace / -100.0f : sigmaSpace;
            // Each pass is guided by the result of the one before, held in a copy because k is
            // overwritten. The value step follows that guide's range, so it is measured again:
            // 0..255 gives 255 / 32, about 8.
            const CImg<unsigned char> guide (k);
            const float range = (float) guide.max() - (float) guide.min();
            k.blur_bilateral (guide, sigma, sigma, sigma, sigmaRange, spaceStep, spaceStep, spaceStep, range / 32.0f);
        }
        cimgToRgba (k, image);
    });
}

bool resizeLanczos (SxImageRgbaBytes& image, float width, float height) noexcept
{
    // 300.9 becomes 300; anything below 1, and NaN, becomes 0. The cap keeps the conversion within
    // int.
    auto toSize = [] (float v) { return v >= 1.0f ? (int) std::min (v, 1.0e9f) : 0; };
    const int w = toSize (width), h = toSize (height);
    SxImageRgbaBytes resized (w, h);
    if (w > 0 && h > 0 && ! resized.hasPixels())
        return false; // too large to allocate
    const bool ok = cimgGuarded ([&] {
        // A zero target is no failure: the lambda returns, and the swap below gives image the
        // empty size.
        if (w == 0 || h == 0 || ! image.hasPixels())
            return;
        CImg<unsigned char> k (image.width, image.height, 1, 4);
        for (int y = 0; y < image.height; ++y)
        {
            const auto* s = image.getLine (y);
            // (c + 1) & 3 turns planes 0, 1, 2, 3 into bytes 1, 2, 3, 0, so alpha travels as the
            // last plane. Unlike in the other colour filters here, it is resampled too.
            for (int x = 0; x < image.width; ++x, s += 4)
                for (int c = 0; c < 4; ++c)
                    k (x, y, 0, c) = s[(c + 1) & 3];
        }
        // Interpolation 6 is Lanczos; 1 and 4 are the depth and channel count. Each plane is
        // resampled independently.
        k.resize (w, h, 1, 4, 6, 0);
        for (int y = 0; y < h; ++y)
        {
            auto* d = resized.getLine (y);
            for (int x = 0; x < w; ++x, d += 4)
                for (int c = 0; c < 4; ++c)
                    d[(c + 1) & 3] = k (x, y, 0, c);
        }
    });
    if (! ok)
        return false;
    // image changes only once everything has succeeded. ownsPixels must move together with pixels,
    // so that the flag keeps describing its own buffer.
    std::swap (image.pixels, resized.pixels);
    std::swap (image.width, resized.width);
    std::swap (image.height, resized.height);
    std::swap (image.ownsPixels, resized.ownsPixels);
    return true;
}

bool equaliseHistogramDefault (SxImageRgbaBytes& image) noexcept
{
    return applyFourierHistogramEqualisation (image, image, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
}

//==============================================================================
void gradientNorm (CImg<float>& image, float sigma, float exponent, bool normalise, int scheme)
{
    // Smooths in the plane only, and only for a positive sigma.
    if (sigma > 0.0f)
        image.blur (sigma, sigma, 0.0f, 1, false);
    CImg<float> n = image.get_gradient ("x", scheme)[0].sqr();
    n += image.get_gradient ("y", scheme)[0].sqr();
    n.sqrt(); // the correctly rounded single-precision root equals the double one rounded

    if (exponent != 1.0f)
        n.pow (exponent);
    // Comes after the power so that the final values fill 0..1. The range is taken over all
    // channels together, which keeps their relative strengths.
    if (normalise)
        n.normalize (0.0f, 1.0f);
    image.swap (n);
}

bool gradientMagnitude (SxImageRgbaBytes& image, float sigma, float exponent, bool normalise) noexcept
{
    if (! image.hasPixels())
        return true;
    return cimgGuarded ([&] {
        auto f = rgbaToCImgFloat (image);
        // Scheme 3 is CImg's rotation-invariant kernels; the alpha version below passes 2, the
        // Sobel kernels.
        gradientNorm (f, sigma, exponent, normalise, 3);
        for (int y = 0; y < image.height; ++y)
        {
            auto* d = image.getLine (y);
            const auto *r = f.data (0, y, 0, 0), *g = f.data (0, y, 0, 1), *b = f.data (0, y, 0, 2);
            for (int x = 0; x < image.width; ++x, d += 4)
                {
                // The mean of three 0..1 values times 255 is their sum times 85: 0.25, 0.5 and
                // 0.75 give 127.5, stored as 127. NaN fails the test and becomes 0.
                const float v = (r[x] + g[x] + b[x]) * 85.0f;
                d[1] = d[2] = d[3] = v > 0.0f ? (juce::uint8) (int) std::min (v, 255.0f) : (juce::uint8) 0;
            }
        }
    });
}

bool gradientMagnitude (SxImageAlphaByte& image, float sigma, float exponent, bool normalise) noexcept
{
    if (! image.hasPixels())
        return true;
    return cimgGuarded ([&] {
        auto f = alphaToCImgFloat (image);
        gradientNorm (f, sigma, exponent, normalise, 2);
        cimgFloatToAlpha (f, image);
    });
}

bool watershedSegmentAlpha (SxImageAlphaByte& image, float threshold, float sigma) noexcept
{
    if (image.width < 3 || image.height < 3)
        return true;
    return cimgGuarded ([&] {
        auto p = alphaToCImgFloat (image);
        gradientNorm (p, sigma, 1.0f, false, 3);
        // The threshold is given in byte units but the gradient comes from 0..1 samples, so 51 is
        // compared as 0.2.
        const auto seeds = watershedSeeds (p, threshold / 255.0f);
        auto r = alphaToCImgFloat (image);
        if (sigma != 0.0f)
            r.blur (sigma, sigma, 0.0f, 1, false);
        // Keeps the blurred value at the seeds and puts 0 everywhere else; CImg's watershed treats
        // 0 as a pixel still to be labelled.
        r.mul (seeds);
        // The watershed grows the highest priority first, so the gradient is negated: flat areas
        // fill before edges, and regions meet along the edges.
        p *= -1.0f;
        r.watershed (p, false);
        cimgFloatToAlpha (r, image);
    });
}

bool watershedSegment (SxImageRgbaBytes& image, float threshold, float sigma) noexcept
{
    if (image.width < 3 || image.height < 3)
        return true;
    return cimgGuarded ([&] {
        SxImageAlphaByte grey (image.width, image.height);
        for (int y = 0; y < image.height; ++y)
        {
            const auto* s = image.getLine (y);
            auto* d = grey.getLine (y);
            // Integer mean of the colours, so 10, 20 and 31 give 20. The grey copy steers seeds
            // and flooding, while the colours come from k.
            for (int x = 0; x < image.width; ++x, s += 4)
                d[x] = (juce::uint8) ((s[1] + s[2] + s[3]) / 3);
        }
        auto p = alphaToCImgFloat (grey);
        gradientNorm (p, sigma, 1.0f, false, 3);
        // Passed on unscaled, so here threshold is compared directly with gradients of 0..1
        // samples.
        const auto seeds = watershedSeeds (p, threshold);
        auto k = rgbaToCImg (image);
        if (sigma != 0.0f)
            k.blur (sigma, sigma, 0.0f, 1, false);
        // seeds has one channel; CImg repeats it over the three planes of k, so each keeps the
        // same pixels.
        k.mul (seeds);
        p *= -1.0f;
        k.watershed (p, false);
        cimgToRgba (k, image);
    });
}

//==============================================================================
namespace
{
/** Both tensor-field operations: the colour copy k of an image of the given size. */
template <class MakeCopy>
bool diffusionTensorsOf (CImg<float>& result, int width, int height, MakeCopy&& makeCopy, float sigmaOffset, float alpha,
                         bool resizeBack, bool fullResolution) noexcept
{
    return cimgGuarded ([&] {
        if (width <= 0 || height <= 0)
        {
            // Empties the field, so a caller reusing result does not keep the one from an earlier
            // image.
            result.assign();
            return;
        }
        int ww = width, wh = height;
        if (! fullResolution)
            cimgWorkingSize (width, height, ww, wh);
        // makeCopy is called only here, inside the guard and after the size check, so building the
        // colour copy is covered as well.
        result = tensorsFrom (makeCopy(), width, height, sigmaOffset, alpha, resizeBack, ww, wh);
    });
}
} // namespace

bool diffusionTensorsRgba (CImg<float>& result, const SxImageRgbaBytes& image, float sigmaOffset, float alpha, bool resizeBack,
                           bool fullResolution) noexcept
{
    return diffusionTensorsOf (result, image.width, image.height, [&] { return rgbaToCImg (image); }, sigmaOffset, alpha,
                               resizeBack, fullResolution);
}

bool diffusionTensorsAlpha (CImg<float>& result, const SxImageAlphaByte& image, float sigmaOffset, float alpha, bool resizeBack,
                            bool fullResolution) noexcept
{
    return diffusionTensorsOf (result, image.width, image.height, [&] { return greyAsThreeChannels (image); }, sigmaOffset,
                               alpha, resizeBack, fullResolution);
}

bool smoothAnisotropic (SxImageRgbaBytes& image, float sigmaOffset, float alpha, int iterations) noexcept
{
    if (! image.hasPixels())
        return true;
    return cimgGuarded ([&] {
        auto k = rgbaToCImg (image);
        const auto t = tensorsAtWorkingSize (k, image.width, image.height, sigmaOffset, alpha);
        // k was resized while the tensors were made, so it is filled again from the untouched
        // image.
        k = rgbaToCImg (image);
        // At least one pass runs, even for 0 or fewer iterations. The passes share one field,
        // computed from the unsmoothed image.
        for (int i = 0; i < std::max (iterations, 1); ++i)
            blurAnisotropic (k, t, 60.0f, 0.8f, 30.0f, 1.1f);
        cimgToRgba (k, image);
    });
}

bool smoothAnisotropic (SxImageAlphaByte& image, float sigmaOffset, float alpha, int iterations) noexcept
{
    if (! image.hasPixels())
        return true;
    return cimgGuarded ([&] {
        auto k = alphaToCImg (image);
        const auto t = tensorsAtWorkingSize (k, image.width, image.height, sigmaOffset, alpha);
        k = alphaToCImg (image);
        // The first pass always runs, with finer steps (75 degrees, 1.1 pixels); any further ones
        // use coarser steps on the same field.
        blurAnisotropic (k, t, 30.0f, 1.1f, 75.0f, 1.1f);
        for (int i = 1; i < iterations; ++i)
            blurAnisotropic (k, t, 30.0f, 2.0f, 135.0f, 0.65f);
        cimgToAlpha (k, image);
    });
}

bool smoothAnisotropicStyled (SxImageAlphaByte& image, float sigmaOffset, float preBlur, bool prefilter, int style,
                              int iterations) noexcept
{
    if (! image.hasPixels())
        return true;
    const float s = imageScale (image.width, image.height);
    auto work = copyOf (image);
    if (prefilter)
    {
        // (int) s is 0 while the longer side is below 1024, then 1 up to 2047.
        medianFilterAlpha (image, *work, (int) s);
        // photocopyAlpha gets separate images to read and write, so the median result is copied
        // before work is overwritten.
        auto medianed = copyOf (*work);
        photocopyAlpha (*medianed, *work, s * preBlur, 1.0f, 0.2f);
    }
    // Style 2 takes the smallest angular step and so the most directions, style 1 comes next, and
    // any other value gets the coarsest step and the lower precision.
    const float da = style == 2 ? 70.0f : (style == 1 ? 95.0f : 130.0f);
    const float precision = (style == 1 || style == 2) ? 1.1f : 0.65f;
    return cimgGuarded ([&] {
        auto k = alphaToCImg (*work);
        int ww = 0, wh = 0;
        cimgWorkingSize (image.width, image.height, ww, wh);
        CImg<float> t;
        // Only the widths are compared. When the working width is smaller, as 1001 is for an image
        // 3000 wide, the tensors are made on the shrunk copy and scaled by the image size;
        // otherwise they are taken from k directly, unscaled.
        if (ww < image.width)
        {
            t = tensorsAtWorkingSize (k, image.width, image.height, sigmaOffset, 0.0f);
            k = alphaToCImg (*work);
        }
        else
            t = tensorsOf (k, 0.0f, sigmaOffset);
        blurAnisotropic (k, t, 30.0f, 2.0f, da, precision);
        for (int i = 1; i < iterations; ++i)
        {
            // Further passes take a new field from the picture smoothed so far, at full size and
            // without the image scale, unlike smoothAnisotropic, which keeps its first field.
            t = tensorsOf (k, 0.0f, sigmaOffset);
            blurAnisotropic (k, t, 30.0f, 2.0f, da, precision);
        }
        cimgToAlpha (k, image);
    });
}

bool smoothAnisotropicSharpened (SxImageAlphaByte& image, float sigmaOffset, bool equalise) noexcept
{
    if (! image.hasPixels())
        return true;
    const float s = imageScale (image.width, image.height);
    auto work = copyOf (image);
    // Half of s rounded to the nearest whole number: s = 0.5 gives 0, 1 gives 1 and 3 gives 2.
    medianFilterAlpha (image, *work, (int) ((s + 1.0f) * 0.5f));
    return cimgGuarded ([&] {
        const float sigma = 0.3f * s;
        auto k = alphaToCImg (*work);
        blurNeumann (k, sigma);
        // The false selects inverse diffusion rather than shock filters.
        k.sharpen (4000.0f, false, 1.0f, 0.0f, 0.0f);
        const auto t = tensorsAtWorkingSize (k, image.width, image.height, sigmaOffset, 0.0f);
        // The tensor step left k resized, so the same blur and sharpening are repeated on a new
        // copy; field and pixels then stem from the same prepared picture.
        k = alphaToCImg (*work);
        blurNeumann (k, sigma);
        k.sharpen (4000.0f, false, 1.0f, 0.0f, 0.0f);
        blurAnisotropic (k, t, 30.0f, 0.8f, 30.0f, 1.1f);
        if (equalise)
        {
            // equalize (256, 0, 0) now divides by the empty range; the image's own range is
            // meant, and a flat image (which would divide by zero too) has nothing to spread.
            if (k.min() != k.max())
                k.equalize (256);
            // Runs for a flat image too, and CImg then fills it with the lower bound, 0.
            k.normalize (0, 255);
        }
        cimgToAlpha (k, image);
    });
}

bool blurAnisotropicRgba (SxImageRgbaBytes& image, const CImg<float>& tensors, float amplitude, float dl, float da,
                          float gaussPrecision) noexcept
{
    if (! image.hasPixels())
        return true;
    return cimgGuarded ([&] {
        auto k = rgbaToCImg (image);
        // tensors must match the image's width and height, as a field from diffusionTensorsRgba
        // does when made with resizeBack or fullResolution; CImg throws on any other size.
        blurAnisotropic (k, tensors, amplitude, dl, da, gaussPrecision);
        cimgToRgba (k, image);
    });
}

/*
 * Smooths images along the directions of a tensor field, in two ways. Diffusion repeats sweep on a
 * 16-bit copy of one grey plane, and the RGBA version sends its channels through that with one
 * shared field. Stroke smoothing packs the colours once, then for each angle turns the tensors
 * into a direction field and runs walkStrokeRow over the rows, adding up the result. In both, the
 * work that can fail comes before the caller's pixels are overwritten, so new steps that may fail
 * belong before that point.
 */
#include "filters/diffusion/SxTensorDiffusion.h"

#include "core/SxNumeric.h"
#include "core/SxRectF.h"
#include "filters/cimg/SxCImgOperations.h"
#include "filters/diffusion/SxStrokeWalk.h"
#include "imaging/SxParallel.h"
#include "imaging/SxToneBlend.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

using cimg_library::CImg;

namespace
{
// Ties filter sizes to the resolution: a larger side of 1024 gives 1, and 2048 gives 2.
float imageScale (int width, int height) noexcept { return (float) std::max (width, height) / 1024.0f; }

CImg<float> rawGrey (const SxImageAlphaByte& image)
{
    CImg<float> f (image.width, image.height, 1, 1);
    for (int y = 0; y < image.height; ++y)
        std::copy (image.getLine (y), image.getLine (y) + image.width, f.data (0, y));
    return f;
}

// The first three channels are read as the xx, xy and yy parts of a symmetric tensor; further
// channels are ignored.
bool fits (const CImg<float>& tensors, int width, int height) noexcept
{
    return tensors.width() == width && tensors.height() == height && tensors.depth() == 1 && tensors.spectrum() >= 3;
}

/** The sweeps themselves: in place, row by row, so each pixel sees its updated predecessors. */
void sweep (SxImage16& g, const CImg<float>& d)
{
    const int w = g.width, h = g.height;
    for (int y = 0; y < h; ++y)
    {
        // At the borders the missing neighbour is replaced by the edge pixel itself. The row above
        // has already been swept and the row below has not, so the rows depend on each other and
        // cannot be shared out among threads without changing the result.
        const int yu = std::max (y - 1, 0), yd = std::min (y + 1, h - 1);
        auto* row = g.getLine (y);
        const auto* up = g.getLine (yu);
        const auto* down = g.getLine (yd);
        const float* a = d.data (0, y, 0, 0);
        const float* b = d.data (0, y, 0, 1);
        const float* c = d.data (0, y, 0, 2);
        for (int x = 0; x < w; ++x)
        {
            const int xl = std::max (x - 1, 0), xr = std::min (x + 1, w - 1);
            const float centre = row[x];
            const float ixx = (float) row[xr] + (float) row[xl] - 2.0f * centre;
            const float iyy = (float) down[x] + (float) up[x] - 2.0f * centre;
            // Central difference for the mixed derivative; the four diagonal neighbours span two
            // pixels each way, hence the quarter.
            const float ixy = ((float) down[xr] + (float) up[xl] - (float) up[xr] - (float) down[xl]) * 0.25f;
            // With centre 1000, both horizontal neighbours 2000, a = 1 and b = c = 0, ixx is 2000
            // and the new value is 1000 + 2000 * 0.3 = 1600.
            const float v = centre + (a[x] * ixx + 2.0f * b[x] * ixy + c[x] * iyy) * 0.3f;
            row[x] = (juce::uint16) std::clamp (sxTruncate (v), 0, 65535);
        }
    }
}
} // namespace

//==============================================================================
bool greyDiffusionTensors (CImg<float>& result, const SxImageAlphaByte& image) noexcept
{
    const float s = imageScale (image.width, image.height);
    return cimgGuarded ([&] { result = rawGrey (image).get_diffusion_tensors (0.0f, 1.0f, s, 1.1f * s, false); });
}

bool diffuseAlongTensors (SxImageAlphaByte& image, float strength, const CImg<float>* tensors) noexcept
{
    // The comparison with the image's size comes before the test for pixels, so a field that does
    // not fit is refused even for an empty image.
    if (! std::isfinite (strength) || (tensors != nullptr && ! fits (*tensors, image.width, image.height)))
        return false;
    if (! image.hasPixels())
        return true;

    CImg<float> d;
    if (tensors != nullptr)
    {
        if (! cimgGuarded ([&] { d.assign (*tensors); }))
            return false;
    }
    else if (! cimgGuarded ([&] {
                 // The field is computed on a reduced grey image. At 1400 x 700 the fit gives 700
                 // x 350, and the added 1 makes it 701 x 351.
                 SxRectF r (0.0f, 0.0f, (float) image.width, (float) image.height);
                 r.fitCentred (SxRectF (0.0f, 0.0f, 700.0f, 700.0f));
                 const int w2 = (int) (r.right - r.left + 1.0f), h2 = (int) (r.bottom - r.top + 1.0f);
                 auto f = rawGrey (image);
                 // The -100 values mean 100 percent, so depth and channels stay as they are;
                 // interpolation 1 is nearest neighbour.
                 f.resize (w2, h2, -100, -100, 1, 0);
                 d = f.get_diffusion_tensors (0.0f, 1.0f, 1.1f, 1.1f, false);
                 // Tensors from the reduced image are multiplied by the reduction, about 2 for
                 // 1400 pixels brought down to 701, before they are spread back over the full
                 // size.
                 d *= (float) image.width / (float) w2;
                 d.resize (image.width, image.height, -100, -100, 1, 0);
             }))
        return false;

    // Sweeping in 16 bits keeps changes smaller than one grey level, which would be lost if each
    // sweep were rounded to bytes.
    SxImage16 g (image);
    if (g.pixels == nullptr)
        return false;
    const float sweeps = strength * 12.0f * imageScale (image.width, image.height);
    // The clamp comes before the cast because converting an out-of-range float to int is
    // undefined. The loop includes n, so strength 1 with a larger side of 2048 gives 24 and runs
    // 25 sweeps, strength 0 runs one, and n = -1 runs none.
    const int n = (int) std::clamp (sweeps, -1.0f, 1.0e6f);
    for (int i = 0; n >= 0 && i <= n; ++i)
        sweep (g, d);

    for (int y = 0; y < image.height; ++y)
    {
        const auto* s = g.getLine (y);
        auto* out = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
            out[x] = (juce::uint8) (s[x] >> 8);
    }
    return true;
}

bool smoothRgbaAlongTensors (SxImageRgbaBytes& image, float strength) noexcept
{
    if (! std::isfinite (strength))
        return false;
    if (! image.hasPixels())
        return true;
    // The field is taken from the grey image before any channel changes, so all three channels are
    // smoothed along the same edges. After that grey serves as the plane that carries each
    // channel.
    SxImageAlphaByte grey (image);
    CImg<float> t;
    if (! greyDiffusionTensors (t, grey))
        return false;
    // Byte 0 of a pixel is alpha and is skipped.
    for (int channel = 1; channel <= 3; ++channel)
    {
        for (int y = 0; y < image.height; ++y)
        {
            const auto* p = image.getLine (y);
            auto* out = grey.getLine (y);
            for (int x = 0; x < image.width; ++x)
                out[x] = p[x * 4 + channel];
        }
        diffuseAlongTensors (grey, strength, &t);
        for (int y = 0; y < image.height; ++y)
        {
            auto* p = image.getLine (y);
            const auto* in = grey.getLine (y);
            for (int x = 0; x < image.width; ++x)
                p[x * 4 + channel] = in[x];
        }
    }
    return true;
}

//==============================================================================
std::vector<float> strokeAngles (float angleStep) noexcept
{
    std::vector<float> angles;
    // A step that is not finite becomes 360, which yields the single angle 0.
    const float stepDegrees = std::isfinite (angleStep) ? std::clamp (angleStep, 1.0f, 360.0f) : 360.0f;
    // The remainder uses the whole part of the step. Step 60 gives 0, 60 .. 300; step 50 leaves
    // 10, so the angles are 5, 55 .. 355.
    for (float theta = (float) (360 % (int) stepDegrees) * 0.5f; theta < 360.0f; theta += stepDegrees)
        angles.push_back (theta);
    return angles;
}

bool strokeSmooth (CImg<unsigned char>& image, const CImg<float>& tensors, float amplitude, float step, float angleStep,
                   float lengthFactor, const SxImageAlphaByte* mask) noexcept
{
    if (! std::isfinite (amplitude) || ! std::isfinite (step) || ! std::isfinite (angleStep) || ! std::isfinite (lengthFactor))
        return false;
    const int w = image.width(), h = image.height();
    // An empty image passes without a field, since nothing will be read from it.
    if (image.spectrum() < 3 || (w > 0 && h > 0 && (tensors.is_empty() || tensors.spectrum() < 3)))
        return false;
    if (mask != nullptr && (mask->width != w || mask->height != h))
        return false;
    if (w == 0 || h == 0)
        return true;

    // The lower limit keeps the walked length growing, which is what ends a walk over still
    // entries.
    const float walkStep = std::max (step, 0.1f);
    const float stepDegrees = std::clamp (angleStep, 1.0f, 360.0f);
    const int tw = tensors.width(), th = tensors.height();
    const size_t fieldSize = (size_t) tw * (size_t) th;
    // The walks read a pixel's three channels and a field entry's two direction bytes
    // at every step: each is packed into one word.
    std::unique_ptr<juce::uint16[]> directions (new (std::nothrow) juce::uint16[fieldSize + 1]);
    std::unique_ptr<juce::uint32[]> src (new (std::nothrow) juce::uint32[(size_t) w * (size_t) h]);
    if (directions == nullptr || src == nullptr)
        return false;
    {
        const size_t pixels = (size_t) w * (size_t) h;
        const auto* data = image.data();
        // CImg stores whole channels one after another, so the same pixel's green and blue lie one
        // and two planes further on.
        for (size_t i = 0; i < pixels; ++i)
            src[i] = (juce::uint32) data[i] | ((juce::uint32) data[i + pixels] << 8) | ((juce::uint32) data[i + 2 * pixels] << 16);
    }
    // The image becomes the accumulator for all directions, so it is cleared only once its colours
    // are in src and both allocations have succeeded.
    image.fill (0);
    directions[fieldSize] = 0;

    const float directionCount = 360.0f / stepDegrees;
    const auto* a = tensors.data (0, 0, 0, 0);
    const auto* b = tensors.data (0, 0, 0, 1);
    const auto* c = tensors.data (0, 0, 0, 2);
    // One description serves all angles and threads; only the contents of directions change
    // between angles.
    SxStrokeWalk walk;
    walk.colours = src.get();
    walk.directions = directions.get();
    walk.mask = mask;
    walk.out = image.data();
    walk.plane = (size_t) w * (size_t) h;
    walk.width = w;
    walk.height = h;
    walk.fieldWidth = tw;
    walk.fieldHeight = th;
    walk.fieldScaleX = (float) tw / (float) w;
    walk.fieldScaleY = (float) th / (float) h;
    // Amplitude 50 gives 10. A negative amplitude gives NaN, which makes every walk empty and the
    // image black.
    walk.strokeScale = std::sqrt (2.0f * amplitude);
    walk.lengthFactor = lengthFactor;
    walk.walkStep = walkStep;
    walk.directionCount = directionCount;

    // The field for an angle has to be complete before the walks start, because a walk may read
    // any row of it.
    for (float theta : strokeAngles (stepDegrees))
    {
        const float radians = (float) (theta * 3.141592653589793 / 180.0);
        const float cs = std::cos (radians), sn = std::sin (radians);
        sxParallelRows (th, 64, [&] (int first, int end)
        {
            for (size_t i = (size_t) first * (size_t) tw; i < (size_t) end * (size_t) tw; ++i)
            {
                // The tensor is multiplied by the unit vector of the angle, which pulls the
                // direction towards the tensor's stronger axis.
                const float u = a[i] * cs + b[i] * sn, v = b[i] * cs + c[i] * sn;
                const float len = (float) std::sqrt ((double) (u * u + 0.00001f + v * v));
                // Scales the vector to about 1.1 pixels, so tensor strength hardly affects stroke
                // length unless it is close to 0. A component of +1.1 packs to 198 and -1.1 to 57,
                // within a byte; a zero tensor packs to 128, 128 and stays still.
                const float k = 1.1f / len;
                directions[i] = (juce::uint16) ((juce::uint8) sxTruncate (k * u * 64.0f + 128.0f)
                                                | ((juce::uint8) sxTruncate (k * v * 64.0f + 128.0f) << 8));
            }
        });

        sxParallelRows (h, 16, [&] (int first, int end)
        {
            for (int y = first; y < end; ++y)
                walkStrokeRow (walk, y);
        });
    }
    return true;
}

bool paintStrokesRgba (SxImageRgbaBytes& image, float amplitude, float step, float angleStep, float lengthFactor,
                       const CImg<float>* tensors, const SxImageAlphaByte* mask) noexcept
{
    if (mask != nullptr && (mask->width != image.width || mask->height != image.height))
        return false;
    if (! image.hasPixels())
        return true;
    // Declared outside the block because tensors may point to it until the smoothing is done.
    CImg<float> own;
    if (tensors == nullptr)
    {
        SxImageAlphaByte grey (image);
        if (! greyDiffusionTensors (own, grey))
            return false;
        tensors = &own;
    }
    // The strokes are painted on a copy, and the image is written only after strokeSmooth has
    // succeeded.
    CImg<unsigned char> k;
    if (! cimgGuarded ([&] { k = rgbaToCImg (image); }))
        return false;
    if (! strokeSmooth (k, *tensors, amplitude, step, angleStep, lengthFactor, mask))
        return false;
    cimgToRgba (k, image);
    return true;
}

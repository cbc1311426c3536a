// Every kernel chosen by vector tier, run at each tier this processor has against the
// baseline (SSE2 and plain) loops, in one table: a tier nobody's machine runs by default
// (AVX2 where AVX-512 exists) is still held to the same bytes here.
#include "../ImagingTestHelpers.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "core/SxPixelHelpers.h"
#include "filters/alpha/SxOpacityRows.h"
#include "filters/blur/SxBlurVariants.h"
#include "filters/colour/SxColourConversions.h"
#include "filters/colour/SxDeriche.h"
#include "filters/diffusion/SxTensorDiffusion.h"
#include "filters/equalise/SxFourierEqualisation.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/mosaic/SxMosaicEdges.h"
#include "filters/tint/SxGlowTone.h"
#include "filters/tone/SxPosterise.h"
#include "imaging/FalloffShape.h"
#include "imaging/SxAlphaWeighting.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxFloatGrid.h"
#include "imaging/SxGrain.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxPrintOverColour.h"
#include "imaging/SxRandom.h"
#include "imaging/SxToneBlend.h"
#include "imaging/SxUnsharpCombine.h"
#include "imaging/SxVectorPaths.h"
#include "layers/effects/BackgroundOverlay.h"
#include "layers/paint/PaintBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Mixes position and seed into 32 bits with no stored state, so a kernel that rebuilds its input
// for each tier gets identical bytes. The multiplications wrap, which is defined because all the
// operands are unsigned. Callers keep mostly the high bits, by shifts such as >> 28 or >> 25.
juce::uint32 hashOf (juce::uint32 x, juce::uint32 y, juce::uint32 seed) noexcept
{
    auto v = x * 0x9e3779b1u ^ y * 0x85ebca77u ^ seed * 0xc2b2ae3du;
    v ^= v >> 15;
    v *= 0x2c1b3c6du;
    v ^= v >> 12;
    return v;
}

/** Smooth colours with edges and grain, alpha from opaque to clear; odd sizes leave tails
    after every loop's step. */
SxImageRgbaBytes picture (int w, int h, juce::uint32 seed)
{
    SxImageRgbaBytes image (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto noise = hashOf ((juce::uint32) x, (juce::uint32) y, seed);
            // The top four bits give 0 to 15, so the grain runs from -8 to 7. channel() clamps
            // after adding it, because a base near 0 or 255 would otherwise wrap when narrowed to
            // a byte.
            const int grain = (int) (noise >> 28) - 8;
            const auto channel = [&] (int v) { return (juce::uint8) std::clamp (v + grain, 0, 255); };
            // Blocks 13 wide and 7 high, every third one along a row or column switched to fixed
            // red and blue. In row 0, x = 0 to 12 is an edge block, 13 to 38 is not, and 39 starts
            // the next one. These jumps break up the smooth ramps.
            const bool edge = (x / 13 + y / 7) % 3 == 0;
            // The test for 11 comes first, so x = 55 is clear although it also divides by 5.
            // Columns divisible by 5 alone take bits 8 to 15 of the noise, which the grain does
            // not use, and the rest are opaque. Clear, partial and opaque pixels therefore sit
            // side by side within a single vector step.
            const juce::uint8 alpha = x % 11 == 0 ? 0 : x % 5 == 0 ? (juce::uint8) (noise >> 8) : 255;
            image.setPixel (makeSxColour (alpha, channel (edge ? 230 : x * 255 / w), channel (y * 255 / h), channel (edge ? 20 : 128 + x % 64)), x, y);
        }
    return image;
}

// A diagonal ramp of 0 to 127 plus noise of 0 to 127, so the sum fits a byte without a clamp. At x
// = 10, y = 2 the ramp gives 40 / 2 = 20, and the result lies between 20 and 147. The largest
// possible value is 254: a kernel that must meet full coverage of 255 needs a mask filled by hand,
// as some entries below do.
SxImageAlphaByte maskOf (int w, int h, juce::uint32 seed)
{
    SxImageAlphaByte mask (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.getLine (y)[x] = (juce::uint8) ((x * 3 + y * 5) % 256 / 2 + (hashOf ((juce::uint32) x, (juce::uint32) y, seed) >> 25));
    return mask;
}

Bytes bytesOf (const SxImageRgbaBytes& image)
{
    // Copies the whole image as one run from row 0, which relies on rows lying back to back at
    // four bytes a pixel. Alpha is copied too, so a tier that differs only there still fails.
    return { image.getLine (0), image.getLine (0) + (size_t) image.width * (size_t) image.height * 4 };
}

Bytes bytesOf (const SxImageAlphaByte& image)
{
    return { image.pixels, image.pixels + (size_t) image.width * (size_t) image.height };
}

// Copies the raw memory of the values, so floats are compared bit for bit: 0.0 and -0.0 count as
// different, and there is no tolerance for rounding. T has to be a type that may be copied with
// memcpy.
template <typename T>
Bytes bytesOfValues (const T* values, size_t count)
{
    Bytes bytes (count * sizeof (T));
    std::memcpy (bytes.data(), values, bytes.size());
    return bytes;
}

/** The bytes of several results one after the other, for a kernel that makes more than one. */
Bytes joined (std::initializer_list<Bytes> parts)
{
    // No lengths or separators go between the parts. That is enough here because a kernel joins
    // the same parts at every tier, so a given offset means the same byte in both results.
    Bytes bytes;
    for (const auto& part : parts)
        bytes.insert (bytes.end(), part.begin(), part.end());
    return bytes;
}

// One row of the table. run is called once at the baseline and once more for each wider tier, so
// it has to build its inputs afresh and reset any random state it uses; anything left over from an
// earlier call would look like a difference between tiers. It must not return an empty result on
// success, since the test takes empty bytes from the baseline run as a failure.
struct Kernel
{
    const char* name; // the dispatching loop, and the operation that reaches it
    std::function<Bytes()> run;
};

// 203 leaves 3 over after steps of 8, and 11 over after steps of 16, 32 or 64, so the code that
// finishes a row runs at each of those widths. Changing it to a multiple of 8 would leave some
// tails untested.
constexpr int w = 203, h = 61; // wider than every vector step, no multiple of any

// Adding a kernel means adding an entry here; the test walks the whole array. The lambdas capture
// nothing, so building the table runs no imaging code, and the tier in force when run is called is
// the one that counts.
const Kernel kernels[] = {
    // imaging
    { "SxCompositing blendRowOver", []
      {
          auto image = picture (w, 1, 1);
          const auto source = picture (w, 1, 2);
          const auto coverage = maskOf (w, 1, 3);
          blendRowOver (image.getLine (0), source.getLine (0), 4, coverage.pixels, w);
          return bytesOf (image);
      } },
    { "SxCompositing blendRowOver, every source and destination alpha", []
      {
          // Each of the 256 x 256 pairs once, so every new alpha (and its reciprocal) meets the plain loop.
          constexpr int pairs = 256 * 256;
          auto image = picture (pairs, 1, 51);
          auto source = picture (pairs, 1, 52);
          auto* d = image.getLine (0);
          auto* s = source.getLine (0);
          // Byte 0 of a pixel is its alpha. The low byte of i goes to the destination and the high
          // byte to the source, so i = 513 pairs destination alpha 1 with source alpha 2. The
          // colours stay as picture made them.
          for (int i = 0; i < pairs; ++i)
          {
              d[4 * i] = (juce::uint8) (i & 255);
              s[4 * i] = (juce::uint8) (i >> 8);
          }
          // Coverage is held at 255 so that only the two alphas vary in this pass.
          Bytes coverage ((size_t) pairs, 255);
          blendRowOver (d, s, 4, coverage.data(), pairs);
          // A colour (source step 0) over the same alphas through a ramp of coverage.
          auto painted = picture (pairs, 1, 53);
          // The same counting as above, with coverage in place of the source alpha: i = 513 is
          // destination alpha 1 under coverage 2. The coverage buffer can be overwritten here
          // because the first blend has already finished with it.
          for (int i = 0; i < pairs; ++i)
          {
              painted.getLine (0)[4 * i] = (juce::uint8) (i & 255);
              coverage[(size_t) i] = (juce::uint8) (i >> 8);
          }
          // Alpha comes first, so this colour has alpha 200. With a source step of 0 the loop
          // reads these same four bytes for every pixel.
          const juce::uint8 colour[4] = { 200, 10, 130, 250 };
          blendRowOver (painted.getLine (0), colour, 0, coverage.data(), pairs);
          auto bytes = bytesOf (image);
          const auto more = bytesOf (painted);
          bytes.insert (bytes.end(), more.begin(), more.end());
          return bytes;
      } },
    { "SxCompositing blendThroughMask", []
      {
          auto image = picture (w, h, 4);
          blendThroughMask (image, picture (w, h, 5), maskOf (w, h, 6));
          // Every mask value over every source alpha, and (source opaque) every coverage
          // over every destination alpha: each new alpha and its reciprocal once.
          constexpr int n = 256;
          auto pairs = picture (n, 2 * n, 7);
          auto source = picture (n, 2 * n, 8);
          SxImageAlphaByte mask (n, 2 * n);
          // The top 256 rows cross source alpha x with mask y, over a destination alpha that
          // varies with both: x = 100, y = 3 gives source 100, mask 3 and destination 703 & 255 =
          // 191. The lower 256 rows keep the source opaque and cross destination alpha x with the
          // mask: x = 10, y = 300 gives destination 10 and mask 44.
          for (int y = 0; y < 2 * n; ++y)
              for (int x = 0; x < n; ++x)
              {
                  source.getLine (y)[4 * x] = (juce::uint8) (y < n ? x : 255);
                  pairs.getLine (y)[4 * x] = (juce::uint8) (y < n ? (x * 7 + y) & 255 : x);
                  mask.getLine (y)[x] = (juce::uint8) (y & 255);
              }
          blendThroughMask (pairs, source, mask);
          return joined ({ bytesOf (image), bytesOf (pairs) });
      } },
    { "SxCompositing mixThroughInverseMask, every byte through every mask value", []
      {
          auto image = picture (w, h, 9);
          mixThroughInverseMask (image, picture (w, h, 10), maskOf (w, h, 11));
          // Row y mixes by 255 - y; its bytes run through all 256 x 256 (source, destination) pairs.
          constexpr int n = 256, width = n * n / 4;
          SxImageRgbaBytes triples (width, n), source (width, n);
          SxImageAlphaByte mask (width, n);
          for (int y = 0; y < n; ++y)
          {
              // j counts bytes, not pixels, so the pairs run through alpha and colour channels
              // alike. j = 513 puts source 2 over destination 1, in byte 1 of its pixel. The low
              // two bits of j choose the channel, so a given pair is met in one channel only.
              for (int j = 0; j < n * n; ++j)
              {
                  source.getLine (y)[j] = (juce::uint8) (j >> 8);
                  triples.getLine (y)[j] = (juce::uint8) (j & 255);
              }
              std::fill (mask.getLine (y), mask.getLine (y) + width, (juce::uint8) y);
          }
          mixThroughInverseMask (triples, source, mask);
          return joined ({ bytesOf (image), bytesOf (triples) });
      } },
    { "SxGrain fillGrain", []
      {
          SxImageAlphaByte mask (w, h);
          generateGrain (mask, 9.0f, 1.3f, 5);
          return bytesOf (mask);
      } },
    { "SxGaussianSharpen and SxKernelSums (sharpen r3)", []
      {
          const auto source = picture (w, h, 4);
          SxImageRgbaBytes target (w, h);
          sharpenImageGaussian (target, source, 3.0, 1.2);
          return bytesOf (target);
      } },
    { "SxGaussianSharpen and SxKernelSums (sharpen r1.5)", []
      {
          const auto source = picture (w, h, 5);
          SxImageRgbaBytes target (w, h);
          sharpenImageGaussian (target, source, 1.5, 0.8);
          return bytesOf (target);
      } },
    { "SxToneBlend tintRow", []
      {
          auto image = picture (w, h, 6);
          tintDuotone (image, makeSxColour (255, 200, 120, 40), 0.6f);
          return bytesOf (image);
      } },
    { "SxToneBlend desaturateRow", []
      {
          const auto source = picture (w, h, 7);
          SxImageRgbaBytes image (w, h);
          desaturate (image, source, 0.3f, 0.59f, 0.11f, 0.7f);
          return bytesOf (image);
      } },
    { "SxToneBlend screenRow", []
      {
          const auto base = picture (w, h, 8), overlay = picture (w, h, 9);
          SxImageRgbaBytes image (w, h);
          screenBlend (image, base, overlay);
          return bytesOf (image);
      } },
    { "SxHueRangeLanes", []
      {
          const auto source = picture (w, h, 10);
          SxImageRgbaBytes target (w, h);
          adjustHueRanges (source, target, 0.5f);
          return bytesOf (target);
      } },
    { "SxColourSpaces toLab (memo and vector rows)", []
      {
          auto source = picture (w, h, 11);
          // Overwrites the first 20 of the 61 rows with whole random pixels, alpha included. The
          // other 41 keep the picture's colours, so one image takes the conversion through both
          // kinds of input.
          for (int i = 0; i < w * 20; ++i) // rows of random colours, where the memo gives way
              source.pixels[i] = hashOf ((juce::uint32) i, 7u, 11u);
          SxImageRgbaFloat lab (w, h);
          toLab (source, lab);
          return bytesOfValues (lab.pixels, (size_t) w * h * 4);
      } },
    { "SxAlphaWeighting alphaWeightRow and unweightRow (weighted blur)", []
      {
          const auto source = picture (w, h, 41);
          SxImageRgbaBytes blurred (w, h), scratch (w, h), rows (w, h);
          blurRgbaWeighted (source, blurred, 6.0f, scratch);
          const auto blurredOther = picture (w, h, 42);
          for (int y = 0; y < h; ++y)
          {
              alphaWeightRow (rows.getLine (y), source.getLine (y), w);
              // unweightRow works in place, and scratch still holds what the blur left there, so
              // each row is refilled first. The colours come from a different picture than the
              // alpha in source, which gives the row function combinations that blurring source
              // itself need not produce.
              std::memcpy (scratch.getLine (y), blurredOther.getLine (y), (size_t) w * 4);
              unweightRow (scratch.getLine (y), source.getLine (y), w);
          }
          return joined ({ bytesOf (blurred), bytesOf (rows), bytesOf (scratch) });
      } },
    { "SxUnsharpCombine", []
      {
          const auto original = picture (w, h, 12);
          auto blurred = picture (w, h, 13);
          // The length is in bytes, four to a pixel, and the result replaces blurred. The cast
          // comes first so that the whole product is worked out as size_t.
          combineUnsharp (original.getLine (0), blurred.getLine (0), (size_t) w * h * 4, 1.7);
          return bytesOf (blurred);
      } },
    { "SxPrintOverColour", []
      {
          const auto photo = picture (w, h, 14), backdrop = picture (w, h, 15);
          const auto mask = maskOf (w, h, 16);
          SxImageRgbaBytes image (w, h);
          printOverColour (image, photo, mask, backdrop, makeSxColour (255, 30, 60, 90), true, 0.7f);
          return bytesOf (image);
      } },
    { "FalloffShape uprightRow", []
      {
          FalloffShape shape;
          shape.centre = { 90.0f, 30.0f };
          shape.radius = { 70.0f, 25.0f };
          shape.inner = 0.2;
          SxImageAlphaByte mask (w, h);
          // Has to be repeated on every run: the random sequence carries on from wherever the
          // thread last left it, so without this the second tier would draw other numbers and
          // differ for that reason alone.
          seedThreadRandom (3); // the dither
          shape.renderMask (mask, false, false);
          return bytesOf (mask);
      } },
    { "SxSmallBoxBlurRgba", []
      {
          const auto source = picture (w, h, 17);
          SxImageRgbaBytes target (w, h);
          boxBlurRgba (source, target, 3.0f);
          return bytesOf (target);
      } },
    { "SxBoxBlur (RGBA and mask)", []
      {
          const auto source = picture (w, h, 18);
          SxImageRgbaBytes target (w, h);
          // The same function as in the entry above, called there with 3 and here with 12. The
          // radius is what separates the two entries, so bringing the values together could leave
          // one of the loops unrun.
          boxBlurRgba (source, target, 12.0f);
          const auto mask = maskOf (w, h, 19);
          SxImageAlphaByte blurred (w, h);
          boxBlurAlpha (mask, blurred, 9.0f);
          return joined ({ bytesOf (target), bytesOf (blurred) });
      } },
    { "SxImageScaling box average (downscale)", []
      {
          const auto source = picture (w, h, 20);
          // Neither target divides the source evenly. 203 / 47 is about 4.32 and 61 / 19 about
          // 3.21; 'quarter' is 50 by 15 after integer division, so its ratios are 4.06 and 4.07
          // rather than 4.
          SxImageRgbaBytes smaller (47, 19), quarter (w / 4, h / 4);
          drawScaled (smaller, source, SxRectF::wholeImage (w, h), SxRectF::wholeImage (smaller.width, smaller.height), 4);
          drawScaled (quarter, source, SxRectF::wholeImage (w, h), SxRectF::wholeImage (quarter.width, quarter.height), 4);
          auto bytes = bytesOf (smaller);
          const auto more = bytesOf (quarter);
          bytes.insert (bytes.end(), more.begin(), more.end());
          return bytes;
      } },
    // filters
    { "SxSmallMedian (radius 1 and 2)", []
      {
          const auto source = picture (w, h, 20);
          SxImageRgbaBytes one (w, h), two (w, h);
          medianFilterRgba (source, one, 1);
          medianFilterRgba (source, two, 2);
          return joined ({ bytesOf (one), bytesOf (two) });
      } },
    { "SxHistogramMedianStripe (radius 6)", []
      {
          const auto source = picture (w, h, 21);
          SxImageRgbaBytes out (w, h);
          medianFilterRgba (source, out, 6);
          return bytesOf (out);
      } },
    { "SxStrokeWalk", []
      {
          auto image = picture (w, h, 22);
          // Restarts the thread's random sequence for each run, as for the falloff mask above, so
          // that every tier paints from the same draws.
          seedThreadRandom (4);
          paintStrokesRgba (image, 30.0f, 0.8f, 45.0f, 1.0f, nullptr, nullptr);
          return bytesOf (image);
      } },
    { "SxGaussianAlphaVector and SxBlurVariants twins", []
      {
          auto small = maskOf (w, h, 23), large = maskOf (w, h, 24);
          // Both masks are blurred in place, at widths far enough apart (4 and 60) to stand for
          // small and large blurs.
          gaussianBlurAlpha (small, 4.0);
          gaussianBlurAlpha (large, 60.0);
          return joined ({ bytesOf (small), bytesOf (large) });
      } },
    { "SxMotionRows", []
      {
          const auto source = picture (w, h, 25);
          SxImageRgbaBytes out (w, h);
          motionBlurRgba (source, out, 14.0f, 0.6f, true);
          return bytesOf (out);
      } },
    { "SxStackBlurLanes", []
      {
          const auto source = picture (w, h, 26);
          SxImageRgbaBytes out (w, h);
          stackBlurRgba (source, out, 9.0f);
          return bytesOf (out);
      } },
    { "SxFloatBoxVector", []
      {
          SxFloatGrid plane (w, h), out (w, h);
          // The shift leaves 24 bits, which a float holds exactly. Scaled and shifted, the values
          // run from -3000 to about 13777, so the running sums meet both signs and real rounding;
          // the results are then compared bit for bit.
          for (int i = 0; i < w * h; ++i)
              plane.values[i] = (float) (hashOf ((juce::uint32) i, 1u, 27u) >> 8) * 1.0e-3f - 3000.0f;
          boxBlurFloatPlane (plane, out, 5.0f, nullptr);
          return bytesOfValues (out.values, (size_t) w * h);
      } },
    { "SxAlphaWeightedBlurVector", []
      {
          const auto source = picture (w, h, 28);
          SxImageRgbaBytes out (w, h);
          alphaWeightedBoxBlurRgba (source, out, 6.0f);
          return bytesOf (out);
      } },
    { "SxOpacityRows", []
      {
          auto image = picture (w, h, 29);
          const auto coverage = maskOf (w, h, 30);
          const OpacityBlend blend { makeSxColour (200, 250, 100, 10), 255, 0.8f, 65025.0f };
          blendRowsWithOpacity (image.getLine (0), 4 * w, coverage.pixels, w, w, h, w, blend);
          return bytesOf (image);
      } },
    { "SxGlowTone", []
      {
          auto image = picture (w, h, 31), glow = picture (w, h, 32);
          // The image this changes is the one passed to the glow blend next, so a difference here
          // can carry into the second step. Both images are returned, whichever of them a step
          // writes to.
          brightnessContrastImage (image, 0.4f, 0.2f, 0.3f);
          blendGlowTint (image, glow, 0.6f, makeSxColour (255, 250, 200, 120), 0.5f);
          return joined ({ bytesOf (image), bytesOf (glow) });
      } },
    { "SxEdgeRows (the mosaic's edge maps)", []
      {
          const auto source = picture (w, h, 46);
          MosaicContext maps, plain;
          buildEdgeMaps (source, 2, 1, w - 3, h - 2, 1.0f, maps);
          buildEdgeMapsPlain (source, 2, 1, w - 3, h - 2, 1.0f, plain);
          // Every tier, the baseline one too, against the plain steps: nothing when they differ.
          if (maps.gradientX != plain.gradientX || maps.gradientY != plain.gradientY || maps.magnitude != plain.magnitude)
              return Bytes {};
          return joined ({ maps.gradientX, maps.gradientY, maps.magnitude });
      } },
    { "SxDericheVectors", []
      {
          const auto source = maskOf (w, h, 33);
          SxImageAlphaByte out (w, h);
          photocopyAlpha (source, out, 6.0f, 0.5f, 0.4f);
          return bytesOf (out);
      } },
    { "SxColourConversions (Lab bytes both ways)", []
      {
          const auto source = picture (w, h, 34);
          SxImageRgbaBytes lab (w, h), back (w, h);
          toLabBytes (source, lab);
          // Reads the Lab bytes just made, so the way back is tested on real converted colours;
          // the next entry feeds it every byte triple instead.
          labBytesToRgba (back, lab);
          return joined ({ bytesOf (lab), bytesOf (back) });
      } },
    { "SxColourConversions labBytesRowAvx2 and rgbBytesOfLabRowAvx2, every byte triple", []
      {
          // Every (r, g, b) once, read as a colour and as Lab bytes, in bands of rows to keep
          // the images small; a band's width leaves a tail after the eights. The first band
          // converted in place (the row redoes its doubtful lanes after writing the target)
          // must give the same bytes.
          constexpr int width = 4099, rows = 128, triples = 1 << 24;
          Bytes bytes;
          // Each triple yields two pixels of four bytes, one per direction. The extra band makes
          // room for the padding at the end of the last one, so the buffer of about 134 MB is not
          // reallocated while it grows.
          bytes.reserve ((size_t) triples * 8 + (size_t) width * rows * 8);
          SxImageRgbaBytes band (width, rows), lab (width, rows), rgb (width, rows);
          // A band holds 4099 * 128 = 524672 pixels, so 2^24 triples take 32 bands. A width of
          // 4099 is 512 eights and a tail of 3.
          for (int first = 0; first < triples; first += width * rows)
          {
              for (int y = 0; y < rows; ++y)
                  for (int x = 0; x < width; ++x)
                  {
                      // The 32 bands have room for 12288 more pixels than there are triples. The
                      // minimum fills that space with the last triple, so the rest of the final
                      // band holds defined input.
                      const auto triple = (juce::uint32) std::min (first + y * width + x, triples - 1);
                      auto* p = band.getLine (y) + 4 * x;
                      // Alpha changes from pixel to pixel and row to row, so a lane that picks up
                      // its neighbour's alpha shows up as a difference.
                      p[0] = (juce::uint8) (x * 7 + y);
                      p[1] = (juce::uint8) (triple >> 16);
                      p[2] = (juce::uint8) (triple >> 8);
                      p[3] = (juce::uint8) triple;
                  }
              toLabBytes (band, lab);
              // Takes band, not lab: the same counted bytes are read here as Lab values, including
              // triples that no colour would convert to.
              labBytesToRgba (rgb, band);
              if (first == 0)
              {
                  SxImageRgbaBytes inPlace (band), backInPlace (band);
                  toLabBytes (inPlace, inPlace);
                  labBytesToRgba (backInPlace, backInPlace);
                  if (bytesOf (inPlace) != bytesOf (lab) || bytesOf (backInPlace) != bytesOf (rgb))
                      return Bytes(); // fails the plain run's check, or differs from its bytes
              }
              for (const auto* image : { &lab, &rgb })
              {
                  const auto more = bytesOf (*image);
                  bytes.insert (bytes.end(), more.begin(), more.end());
              }
          }
          return bytes;
      } },
    { "SxFourierEqualisation", []
      {
          const auto source = picture (w, h, 35);
          SxImageRgbaBytes out (w, h);
          applyFourierHistogramEqualisation (out, source, 0.3f, 0.7f, 0.5f, 0.5f, 1.0f);
          return bytesOf (out);
      } },
    { "SxToneMapKernels", []
      {
          auto colour = picture (w, h, 36), mapped = picture (w, h, 37);
          auto mask = maskOf (w, h, 38);
          posterise (colour, 7);
          posterise (mask, 5);
          gradientMapFiveColours (mapped, { makeSxColour (255, 0, 0, 40), makeSxColour (255, 80, 0, 90), makeSxColour (255, 160, 90, 20),
                                            makeSxColour (255, 230, 200, 120), makeSxColour (255, 255, 255, 250) });
          return joined ({ bytesOf (colour), bytesOf (mask), bytesOf (mapped) });
      } },
    // layers
    { "BackgroundOverlay compositeRow", []
      {
          auto image = picture (w, h, 39);
          const auto texture = maskOf (w, h, 40), vignette = maskOf (w, h, 41), grain = maskOf (w, h, 42), relief = maskOf (w, h, 43);
          backgroundoverlay::composite (image, SxRectF::wholeImage (w, h), texture, vignette, grain, relief, { 0.8f, 0.4f, 0.5f });
          return bytesOf (image);
      } },
    { "PaintBlend (colour, tint, tone, multiply)", []
      {
          Bytes bytes;
          int mode = 0;
          // The four functions are called through one loop variable, so they must share a
          // signature. The destination is rebuilt each time because a blend writes into it, while
          // the strokes take seeds 45 to 48 in turn. Results are appended in the order of this
          // list.
          for (const auto blend : { blendColor, blendTint, blendTone, blendMultiply })
          {
              auto destination = picture (w, h, 44);
              const auto strokes = picture (w, h, (juce::uint32) (45 + mode++));
              blend (destination, strokes, 0.7f, nullptr);
              const auto more = bytesOf (destination);
              bytes.insert (bytes.end(), more.begin(), more.end());
          }
          return bytes;
      } },
};
} // namespace

// For each kernel, takes its bytes at the baseline and then demands the same bytes at each wider
// tier the processor has. An empty baseline result stops the whole test, as there is nothing to
// compare with; a mismatch at a wider tier is recorded and the remaining tiers and kernels still
// run.
TEST (VectorTiers, EveryTierGivesThePlainBytes)
{
    std::vector<SxVectorWidth> wider;
    // Tiers above the processor's own are left out, since asking for them would only repeat a
    // narrower one. On a processor without AVX2 the list stays empty, and the test then checks
    // only that each kernel returns bytes.
    for (const auto tier : { SxVectorWidth::avx2, SxVectorWidth::avx512 })
        if (tier <= sxProcessorVectorWidth())
            wider.push_back (tier);
    for (const auto& kernel : kernels)
    {
        // The lambda limits the baseline cap to this one run: it ends before the loop below sets a
        // cap of its own.
        const auto plain = [&]
        {
            imagingtest::ScopedVectorWidth tier (SxVectorWidth::baseline);
            return kernel.run();
        }();
        ASSERT_FALSE (plain.empty()) << kernel.name;
        for (const auto tier : wider)
        {
            imagingtest::ScopedVectorWidth cap (tier);
            // Compared with == inside EXPECT_TRUE, so a failure prints the kernel and tier instead
            // of image bytes.
            EXPECT_TRUE (kernel.run() == plain) << kernel.name << " on " << sxVectorWidthName (tier);
        }
    }
}

TEST (VectorTiers, TheCapHoldsAndNamesReadBack)
{
    for (const auto tier : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
    {
        SxVectorWidth read = SxVectorWidth::baseline;
        ASSERT_TRUE (sxParseVectorWidth (sxVectorWidthName (tier), read));
        EXPECT_EQ (read, tier);
        imagingtest::ScopedVectorWidth cap (tier);
        // A cap can lower the tier but not raise it: asking for avx512 on an AVX2 processor gives
        // avx2. The checks below then tie each "loops run" question to this one value.
        EXPECT_EQ (sxVectorWidth(), std::min (tier, sxProcessorVectorWidth()));
        EXPECT_EQ (sxAvx2LoopsRun(), sxVectorWidth() >= SxVectorWidth::avx2);
        EXPECT_EQ (sxAvx512LoopsRun(), sxVectorWidth() == SxVectorWidth::avx512);
        // Reads as "if the byte shuffles run, so do the AVX-512 loops". The reverse is not
        // required, so a processor may have the loops without the shuffles.
        EXPECT_TRUE (! sxAvx512ByteShufflesRun() || sxAvx512LoopsRun());
    }
    SxVectorWidth read = SxVectorWidth::avx2;
    EXPECT_TRUE (sxParseVectorWidth ("AVX2", read));
    // The name has to match as a whole: an empty string, a missing digit, an extra letter and a
    // leading space are all refused. Only letter case is forgiven, as the line above shows.
    for (const char* bad : { "", "avx", "sse4", "avx512f", " avx2" })
        EXPECT_FALSE (sxParseVectorWidth (bad, read)) << bad;
    EXPECT_FALSE (sxParseVectorWidth (nullptr, read));
}

// Run by the test below in a child process with CORVELLA_MAX_ISA set: the tier it got.
TEST (VectorTiers, SaysWhichTierItRuns)
{
    // Checks nothing by itself. The parent test searches for the text "tier=" followed by a name,
    // so this format has to change together with the searches below.
    std::printf ("tier=%s\n", sxVectorWidthName (sxVectorWidth()));
}

// The switch is read once at start, so each value gets a fresh process: a known name caps
// the tier, an unknown one leaves the processor's and says so on the error stream.
TEST (VectorTiers, TheEnvironmentSwitchCapsTheTier)
{
    const auto runWith = [] (const std::string& value)
    {
        const testsupport::ScopedEnvironment cap ("CORVELLA_MAX_ISA", value);
        // Starts this same test program again. The path names this process by number because
        // /proc/self would mean whichever process resolves it. The filter runs only the printing
        // test, which keeps the child from reaching this test and starting children of its own; it
        // must follow any renaming of that test. Both streams are collected because the tier goes
        // to output and the complaint to errors.
        return testsupport::runProgram ({ "/proc/" + juce::String (getpid()) + "/exe", "--gtest_filter=VectorTiers.SaysWhichTierItRuns" },
                                        60000, testsupport::Streams::outputAndErrors)
            .text()
            .toStdString();
    };
    const std::string processor = sxVectorWidthName (sxProcessorVectorWidth());
    // The expected name can be fixed here because the baseline is available on every processor the
    // test covers, whatever its widest tier.
    const auto sse2 = runWith ("sse2");
    EXPECT_NE (sse2.find ("tier=sse2"), std::string::npos) << sse2;
    const auto avx2 = runWith ("AVX2");
    // The expected tier is the lower of the cap and the processor's own, so the check also holds
    // where AVX2 is absent. The value is given in capitals to show that case does not matter here
    // either.
    EXPECT_NE (avx2.find (std::string ("tier=") + sxVectorWidthName (std::min (SxVectorWidth::avx2, sxProcessorVectorWidth()))), std::string::npos) << avx2;
    const auto bad = runWith ("avx3");
    EXPECT_NE (bad.find ("tier=" + processor), std::string::npos) << bad;
    EXPECT_NE (bad.find ("CORVELLA_MAX_ISA=avx3 is not one of sse2, avx2, avx512"), std::string::npos) << bad;
    // A known name must not bring up the complaint, which shows the message is tied to the bad
    // value and not printed on every start.
    EXPECT_EQ (sse2.find ("is not one of"), std::string::npos) << sse2;
}

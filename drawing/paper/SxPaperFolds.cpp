/*
 * Folds part of an image over along a segment. For each crease of type 3, foldOne has
 * measureFoldDepth extend and orient the segment, then clears image pixels on the side a <= 0 and,
 * on the other side, draws the mirrored paper as a single-coloured flap into the flap image and
 * adds a ridge to the height map. renderPaperFolds checks the sizes and copies the image once
 * before the first fold; all folds read their paper from that copy.
 */
#include "drawing/paper/SxPaperFolds.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float referenceSide = 1024.0f;
constexpr float reliefUnit = 7.0f;
constexpr float edgeNoiseScale = 0.0075f;
constexpr float ridgeOvershoot = 1.45f;
constexpr float maskShare = 0.1f;       // the mask adds at most a tenth of the ridge
constexpr float maskFalloffPower = 7.0f;
constexpr float baseUnevenness = 0.2f;  // the mask still counts with mUneven 0
constexpr juce::uint32 flapColour = makeSxColour (0, 255, 0, 0);

void foldOne (SxImageRgbaBytes& image, SxImageRgbaBytes& flap, SxHeightMap& map, const SxImageRgbaBytes& original,
              SxSegment seg, SxCreaseData crease, const SxImageAlphaByte* mask, float foldFraction)
{
    const int w = image.width, h = image.height;
    const float s = (float) std::max (map.width, map.height) / referenceSide;
    const float uneven = crease.mUneven + baseUnevenness;
    // Has to come before the box and the loop: it changes both by-value copies, giving seg its
    // final ends and direction and crease its length and noise.
    const int depth = crease.measureFoldDepth (seg, w, h);
    const float amplitude = (0.65f * crease.mDepth + 0.25f) * reliefUnit;
    // A depth of 80 and a foldFraction of 0.5 give a flap 40 pixels wide.
    const float g = (float) sxTruncate ((double) depth * foldFraction);

    const int left = std::max (sxTruncate (std::min (seg.mPt1.x, seg.mPt2.x) - (double) g), 0);
    const int right = std::min (sxTruncate (std::max (seg.mPt1.x, seg.mPt2.x) + (double) g), w - 1);
    const int top = std::max (sxTruncate (std::min (seg.mPt1.y, seg.mPt2.y) - (double) g), 0);
    const int bottom = std::min (sxTruncate (std::max (seg.mPt1.y, seg.mPt2.y) + (double) g), h - 1);
    const double x1 = seg.mPt1.x, y1 = seg.mPt1.y;
    const bool useMask = uneven != 0.0f && mask != nullptr && mask->hasPixels();

    for (int y = top; y <= bottom; ++y)
    {
        float* heights = map.getLine (y);
        for (int x = left; x <= right; ++x)
        {
            const float t = (float) (seg.dirY * (y - y1) + seg.dirX * (x - x1));
            const float a = (float) (seg.dirX * (y - y1) - seg.dirY * (x - x1));
            const bool along = t >= 0.0f && t < crease.length;
            if (! along)
                continue;
            // A flap of no width draws nothing (k would be a / 0).
            const float k = g > 0.0f ? std::abs (a / g) : 2.0f;

            if (k < 1.0f && a > 0.0f)
            {
                // Mirrors the pixel across the segment. With a segment running right from (0, 10),
                // pixel (30, 14) has t = 30 and a = 4 and takes its paper from (30, 6).
                const float px = (float) (x1 + seg.dirX * t + seg.dirY * a);
                const float py = (float) (y1 + seg.dirY * t - seg.dirX * a);
                if (px >= 0.0f && px < (float) w && py >= 0.0f && py < (float) h)
                {
                    // Reads the copy, because the cut side of image may already be cleared by rows
                    // done before or by an earlier fold. Only the alpha of the sample is used.
                    const juce::uint32 sample = samplePixel (original, px, py, 1);
                    blendPixel (flap.getLine (y) + 4 * x, flapColour | sxAlpha (sample));

                    const float r = k;
                    float v = std::min (creaseFoldProfile (r), 1.0f);
                    if (crease.mUneven != 0.0f)
                    {
                        const float n = crease.noise.getValue (t * edgeNoiseScale / s, a * edgeNoiseScale / s);
                        v *= ridgeOvershoot - std::max (1.0f - r, 0.0f) * crease.mUneven * 0.4f * (1.75f * n);
                    }
                    if (useMask && r < 1.0f)
                    {
                        juce::uint8 m = 0;
                        mask->sample (m, (float) x * (float) mask->width / (float) map.width,
                                      (float) y * (float) mask->height / (float) map.height, 1);
                        // Black and white mask values both raise the ridge, mid-grey hardly at
                        // all. With mUneven = 0.25, m = 255 and r close to 0 this adds about 0.1 *
                        // 0.5 * 0.45 = 0.0225.
                        v += maskShare * juce::jlimit (0.0f, 1.0f, std::abs (0.5f - (float) m / 255.0f) * uneven
                                                                        * std::pow (1.0f - r, maskFalloffPower));
                    }
                    // sideSign is not applied, so mWayup has no effect on a fold.
                    heights[x] += v * amplitude;
                }
            }
            if (a <= 0.0f)
                image.setPixel (0, x, y);
        }
    }
}
} // namespace

// Gives 0 on the fold (r = 0) and at the flap's edge (r = 1), 0.70 at r = 0.5 and a peak just
// below 1 near r = 0.27, so the ridge lies closer to the fold than to the edge.
float creaseFoldProfile (float r) noexcept
{
    const float u = r - 1.0f;
    const float u2 = u * u, u3 = u2 * u, u4 = u3 * u, u5 = u4 * u;
    return juce::jlimit (0.0f, 1.0f, (float) (4.5 * (double) (u3 + u2 + u4 + u5)));
}

void renderPaperFolds (SxImageRgbaBytes& image, SxImageRgbaBytes& flapImage, SxHeightMap& heightMap,
                       const std::vector<SxSegment>& segments, const std::vector<SxCreaseData>& creases,
                       const SxImageAlphaByte* mask, float foldFraction)
{
    const int w = image.width, h = image.height;
    // foldOne uses the same x and y for all three, so their sizes must be equal.
    if (! image.hasPixels() || flapImage.width != w || flapImage.height != h || ! flapImage.hasPixels()
        || heightMap.width != w || heightMap.height != h || ! heightMap.hasValues())
        return;
    const auto original = image.clone();
    if (original == nullptr || ! original->hasPixels())
        return;

    const size_t pairs = std::min (segments.size(), creases.size());
    for (size_t i = 0; i < pairs; ++i)
        if (creases[i].mCreaseType == 3)
            foldOne (image, flapImage, heightMap, *original, segments[i], creases[i], mask, foldFraction);
}

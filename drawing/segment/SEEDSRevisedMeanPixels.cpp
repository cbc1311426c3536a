/*
 * Refines superpixels at pixel level by how near a pixel is to a superpixel's mean colour and
 * position. Each superpixel keeps running feature sums, which are divided by the base class's
 * pixel counts to give the means. initializeMeans has to fill the sums and features before a pixel
 * can be scored or moved, and every later move shifts one pixel's features between two sums. The
 * free function at the end runs the whole process and paints the resulting labels into the
 * picture.
 */
#include "drawing/segment/SEEDSRevisedMeanPixels.h"

#include "drawing/segment/SuperpixelLabels.h"

#include <cstring>

namespace
{
constexpr float byteRangeSquared = 65025.0f; // 255²
}

SEEDSRevisedMeanPixels::SEEDSRevisedMeanPixels (const SxImageRgbaBytes& input, int blockWidth, int blockHeight, int numberOfBins,
                                                int levels, int neighborhoodSize, float minimumConfidence, float weight)
    : SEEDSRevised (input, levels, blockWidth, blockHeight, numberOfBins, neighborhoodSize, minimumConfidence), spatialWeight (weight)
{
}

SEEDSRevisedMeanPixels::SEEDSRevisedMeanPixels (const SxImageRgbaBytes& input, int desiredSuperpixels, int numberOfBins,
                                                int neighborhoodSize, float minimumConfidence, float weight)
    : SEEDSRevised (input, desiredSuperpixels, numberOfBins, neighborhoodSize, minimumConfidence), spatialWeight (weight)
{
}

void SEEDSRevisedMeanPixels::initializeMeans()
{
    // Sums restart from zero, so a repeated call does not count pixels twice.
    sums.assign ((size_t) superpixelRows * (size_t) superpixelsPerRow * featureCount, 0.0f);
    features.assign ((size_t) width * (size_t) height * featureCount, 0.0f);
    for (int i = 0; i < height; ++i)
    {
        const juce::uint8* lab = image->getLine (i);
        for (int j = 0; j < width; ++j)
        {
            float* f = features.data() + ((size_t) i * (size_t) width + (size_t) j) * featureCount;
            f[0] = (float) lab[j * 4 + 3];
            f[1] = (float) lab[j * 4 + 2];
            f[2] = (float) lab[j * 4 + 1];
            f[3] = (float) j;
            f[4] = (float) i;
            // A pixel with a negative label keeps its features but joins no sum, since the label
            // is the index into the sums.
            const int l = label (i, j);
            if (l < 0)
                continue;
            float* s = sums.data() + (size_t) l * featureCount;
            for (int k = 0; k < featureCount; ++k)
                s[k] += f[k];
        }
    }
    meansReady = true;
    colorNormalizer = (float) channels * byteRangeSquared;
    // The squared picture diagonal keeps the spatial term at or below 1: 400 x 300 gives 160000 +
    // 90000 = 250000.
    spatialNormalizer = (float) (width * width + height * height);
}

float SEEDSRevisedMeanPixels::distance (int i, int j, int r, int s) const noexcept
{
    // The count is a divisor, so this relies on no superpixel ever being emptied.
    const float n = (float) topCountAt (r, s);
    const float* sum = superpixelSums (r * superpixelsPerRow + s);
    const float* f = pixelFeatures (i, j);
    float m[featureCount];
    for (int k = 0; k < featureCount; ++k)
        m[k] = sum[k] / n;
    float color = (m[1] - f[1]) * (m[1] - f[1]) + (m[0] - f[0]) * (m[0] - f[0]);
    color += (m[2] - f[2]) * (m[2] - f[2]);
    const float colorTerm = color / colorNormalizer;
    if (spatialWeight > 0.0f)
    {
        const float spatial = ((m[4] - f[4]) * (m[4] - f[4]) + (m[3] - f[3]) * (m[3] - f[3])) / spatialNormalizer;
        // With weight 0.25, spatial 0.04 and colour 0.08 the score is 0.01 + 0.06 = 0.07.
        return spatial * spatialWeight + (1.0f - spatialWeight) * colorTerm;
    }
    return colorTerm;
}

float SEEDSRevisedMeanPixels::pixelScoreOwn (int i, int j, int r, int s) const { return distance (i, j, r, s); }
float SEEDSRevisedMeanPixels::pixelScoreOther (int i, int j, int r, int s) const { return distance (i, j, r, s); }

float SEEDSRevisedMeanPixels::pixelGain (int i, int j, int ti, int tj, float own, float other) const
{
    if (active.neighborhoodSize < 1)
        return own - other;
    int a = 0, b = 0;
    windowCounts (i, j, ti, tj, a, b);
    return own / (float) a - other / (float) b;
}

void SEEDSRevisedMeanPixels::movePixel (int i, int j, int ti, int tj, int sr, int sc, int nr, int nc, int down, int up, int right, int left)
{
    SEEDSRevised::movePixel (i, j, ti, tj, sr, sc, nr, nc, down, up, right, left);
    const float* f = pixelFeatures (i, j);
    // The sums must follow the same move as the label and count, or later means would be wrong.
    float* from = sums.data() + (size_t) (sr * superpixelsPerRow + sc) * featureCount;
    float* to = sums.data() + (size_t) (nr * superpixelsPerRow + nc) * featureCount;
    for (int k = 0; k < featureCount; ++k)
    {
        from[k] -= f[k];
        to[k] += f[k];
    }
}

//==============================================================================
void seedsSuperpixelImage (SxImageRgbaBytes& image, int desiredSuperpixels, int iterations, int numberOfBins,
                           int neighborhoodSize, float minimumConfidence, float spatialWeight, SegmentRandom& random)
{
    if (! image.hasPixels())
        return;
    SEEDSRevisedMeanPixels seeds (image, desiredSuperpixels, numberOfBins, neighborhoodSize, minimumConfidence, spatialWeight);
    seeds.initialize();
    // A refused set-up leaves the picture unchanged.
    if (! seeds.hasSuperpixels())
        return;
    seeds.iterate (iterations);
    relabelSuperpixels (seeds.getLabels(), image.height, image.width);
    auto coloured = labelsToRandomColorImage (seeds.getLabels(), image, random);
    for (int y = 0; y < image.height; ++y)
    {
        // The low byte of each word stays and the upper three are replaced: 0x11223380 painted
        // with 0xaabbccff becomes 0xaabbcc80.
        juce::uint32* out = image.getLineWords (y);
        const juce::uint32* in = coloured->getLineWords (y);
        for (int x = 0; x < image.width; ++x)
            out[x] = (out[x] & 0xffu) | (in[x] & 0xffffff00u);
    }
}

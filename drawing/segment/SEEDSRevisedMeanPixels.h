#pragma once

#include "drawing/segment/SEEDSRevised.h"
#include "drawing/segment/SegmentRandom.h"

/** SEEDS whose pixel passes compare a pixel with each superpixel's mean Lab colour
    (and, with a spatial weight above 0, its mean position) instead of its histogram.
    The block levels run as in the base; the sums are built when the pixel level is
    reached and kept current by every pixel move. */
class SEEDSRevisedMeanPixels : public SEEDSRevised
{
public:
    SEEDSRevisedMeanPixels (const SxImageRgbaBytes& image, int blockWidth, int blockHeight, int numberOfBins, int levels,
                            int neighborhoodSize, float minimumConfidence, float spatialWeight);
    SEEDSRevisedMeanPixels (const SxImageRgbaBytes& image, int desiredSuperpixels, int numberOfBins, int neighborhoodSize,
                            float minimumConfidence, float spatialWeight);

    void setSpatialWeight (float weight) noexcept { spatialWeight = weight; }

    /** Builds the per-pixel features and per-superpixel sums from the current labels. */
    virtual void initializeMeans();

    static constexpr int featureCount = 5; // b, a, L, column, row
    /** The feature sums of superpixel s (valid once the pixel level is reached). */
    const float* superpixelSums (int s) const noexcept { return sums.data() + (size_t) s * featureCount; }
    const float* pixelFeatures (int i, int j) const noexcept { return features.data() + ((size_t) i * (size_t) width + (size_t) j) * featureCount; }
    bool areMeansReady() const noexcept { return meansReady; }

protected:
    void pixelLevelReached() override { initializeMeans(); }
    float pixelScoreOwn (int i, int j, int r, int s) const override;
    float pixelScoreOther (int i, int j, int r, int s) const override;
    float pixelGain (int i, int j, int ti, int tj, float own, float other) const override;
    void movePixel (int i, int j, int ti, int tj, int sr, int sc, int nr, int nc, int down, int up, int right, int left) override;

private:
    float distance (int i, int j, int r, int s) const noexcept;

    std::vector<float> features, sums;
    bool meansReady = false;
    float colorNormalizer = 0.0f, spatialWeight = 0.0f, spatialNormalizer = 1.0f;
};

/** Repaints red, green and blue with one random colour per mean-colour SEEDS
    superpixel (alpha kept). A picture too small for one superpixel, or a refused
    set-up, is left unchanged. */
void seedsSuperpixelImage (SxImageRgbaBytes& image, int desiredSuperpixels, int iterations, int numberOfBins,
                           int neighborhoodSize, float minimumConfidence, float spatialWeight,
                           SegmentRandom& random = sharedSegmentRandom());

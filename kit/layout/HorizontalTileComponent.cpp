/*
 * Paints a bar from two fixed-width caps and a centre piece stretched to fill what they leave.
 */
#include "kit/layout/HorizontalTileComponent.h"

namespace
{
void drawWhole (juce::Graphics& g, const juce::Image& image, int x, int width, int height)
{
    if (image.isValid() && width > 0 && height > 0)
        g.drawImage (image, x, 0, width, height, 0, 0, image.getWidth(), image.getHeight(), false);
}
} // namespace

void HorizontalTileComponent::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);

    // Interface images are made at twice the screen resolution.
    const int lw = (int) ((float) leftImage.getWidth() * 0.5f);
    const int rw = (int) ((float) rightImage.getWidth() * 0.5f);
    const int h = getHeight();

    drawWhole (g, leftImage, 0, lw, h);
    // In a bar 200 wide, caps of 30 and 40 image pixels take 15 and 20, leaving 165; with no width
    // left, drawWhole skips the piece.
    drawWhole (g, centreImage, lw, getWidth() - lw - rw, h);
    drawWhole (g, rightImage, getWidth() - rw, rw, h);
}

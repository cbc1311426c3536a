#include "layers/paint/LiveDab.h"

#include "imaging/SxParallel.h"

namespace livedab
{
namespace
{
/** Rows per band: a band's share of the dab outweighs its hand-over. */
constexpr int dabRowsPerBand = 32;

/** Runs stampRows (firstRow, lastRow) over the rows the dab covers, in bands; a
    dab that misses the image (or a point that is not finite) goes whole, to
    stamp nothing as the whole stamp does. */
template <class StampRows>
void inBands (const SxImageRgbaBytes& image, const SxImageAlphaByte& dab, juce::Point<float> point, StampRows&& stampRows)
{
    const auto f = dabFootprint (point, dab.width, dab.height, image.width, image.height);
    if (f.isEmpty())
    {
        stampRows (0, image.height - 1);
        return;
    }
    sxParallelRows (f.y1 - f.y0 + 1, sxRowsPerBand (f.x1 - f.x0 + 1, sxBoxPixelsPerBand, dabRowsPerBand), [&] (int first, int end) { stampRows (f.y0 + first, f.y0 + end - 1); });
}
} // namespace

void stampColour (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point, juce::uint32 colour,
                  SxBrush& brush, float scale)
{
    if (! image.hasPixels())
        return;
    const auto& dab = brush.getScaledDab (scale);
    inBands (image, dab, point, [&] (int firstRow, int lastRow)
    {
        stampBrushDabColourInRows (image, weight, point, colour, dab, firstRow, lastRow);
    });
}

void stampFromImage (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte* weight,
                     juce::Point<float> point, SxBrush& brush, float scale)
{
    if (! image.hasPixels() || ! source.hasPixels() || source.width != image.width || source.height != image.height)
        return;
    const auto& dab = brush.getScaledDab (scale);
    inBands (image, dab, point, [&] (int firstRow, int lastRow)
    {
        stampBrushDabFromImageInRows (image, source, weight, point, dab, nullptr, firstRow, lastRow);
    });
}
} // namespace livedab

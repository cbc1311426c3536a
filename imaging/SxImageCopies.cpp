// Copies between images and regions, and the small region queries. Every copy is
// clipped to both images: regions reach these from documents and user input.
#include "imaging/SxImageGeometry.h"

#include "core/SxNumeric.h"
#include "imaging/SxParallel.h"
#include "imaging/SxPixelArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/** The destination rows and columns of a region copy and the offset back to the source. */
struct CopyPlan
{
    // The default bounds already describe an empty plan (x1 < x0 and y1 < y0), so planCopy can
    // return it untouched and a loop from y0 to y1 runs zero times.
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1; // destination, inclusive
    // Target pixel (x, y) reads source pixel (x - dx, y - dy).
    int dx = 0, dy = 0;                    // destination minus source
    bool isEmpty() const noexcept { return x1 < x0 || y1 < y0; }
};

CopyPlan planCopy (int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, const SxRectF& region,
                   juce::Point<float> destination) noexcept
{
    CopyPlan plan;
    const int px = sxTruncate (destination.x), py = sxTruncate (destination.y);
    const int rl = sxTruncate (region.left), rt = sxTruncate (region.top);
    const int rr = sxTruncate (region.right), rb = sxTruncate (region.bottom);
    // 64-bit so that far-away regions cannot overflow into the image.
    const auto dx = (juce::int64) px - rl, dy = (juce::int64) py - rt;

    // The lower bounds are where the region starts, the target's first column and where source
    // column 0 lands. With region.left = -5 and destination 0, dx is 5, so copying starts at
    // column 5 and target columns 0..4 keep their pixels.
    const auto x0 = std::max<juce::int64> ({ px, 0, dx });
    const auto x1 = std::min<juce::int64> ({ dx + rr, targetWidth - 1, sourceWidth + dx - 1 });
    const auto y0 = std::max<juce::int64> ({ py, 0, dy });
    const auto y1 = std::min<juce::int64> ({ dy + rb, targetHeight - 1, sourceHeight + dy - 1 });
    // This test must come before the casts below. Once a plan is not empty, its bounds lie inside
    // the target and dx and dy are smaller in size than an image side, so all six values fit an
    // int.
    if (x1 < x0 || y1 < y0)
        return plan;

    plan = { (int) x0, (int) x1, (int) y0, (int) y1, (int) dx, (int) dy };
    return plan;
}

constexpr juce::int64 bandedCopyPixels = 1 << 20; // below a megapixel one thread copies fastest
constexpr int bandedCopyRows = 64;

// Repeats v in all four bytes: 0x80 becomes 0x80808080. The largest product is 0xffffffff, so the
// unsigned multiplication cannot overflow.
juce::uint32 greyWord (juce::uint8 v) noexcept { return v * 0x01010101u; }
} // namespace

void copyFrom (SxImageRgbaBytes& target, const SxImageRgbaBytes& source) noexcept
{
    if (target.pixels == nullptr || source.pixels == nullptr || &target == &source)
        return;

    if (target.width == source.width && target.height == source.height)
    {
        // A full-size picture is copied in bands: its pages come in on every thread.
        const auto rowBytes = (size_t) target.width * 4;
        // One memcpy spans many rows, which holds only while the rows lie back to back, width * 4
        // bytes each with no padding. endRow is exclusive.
        auto copyRows = [&] (int firstRow, int endRow)
        {
            std::memcpy (target.getLine (firstRow), source.getLine (firstRow), rowBytes * (size_t) (endRow - firstRow));
        };
        if ((juce::int64) target.width * (juce::int64) target.height >= bandedCopyPixels)
            sxParallelRows (target.height, bandedCopyRows, copyRows);
        else
            copyRows (0, target.height);
        return;
    }

    // With different widths the rows start at different distances, so each is copied by itself.
    // Target pixels outside the shared area keep their values.
    const int w = std::min (target.width, source.width), h = std::min (target.height, source.height);
    for (int y = 0; y < h; ++y)
        std::memcpy (target.getLineWords (y), source.getLineWords (y), (size_t) w * 4);
}

void copyRect (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF& region, juce::Point<float> destination) noexcept
{
    if (target.pixels == nullptr || source.pixels == nullptr)
        return;

    const auto plan = planCopy (source.width, source.height, target.width, target.height, region, destination);
    if (plan.isEmpty())
        return;

    const auto count = (size_t) (plan.x1 - plan.x0 + 1);
    // Example: with dy = 2, target row 4 reads row 2, which a top-down pass would already have
    // replaced with row 0.
    if (&target == &source && plan.dy > 0)
    {
        // Moving down within one image: copy bottom-up so no row is read after being overwritten.
        for (int y = plan.y1; y >= plan.y0; --y)
            std::memmove (target.getLineWords (y) + plan.x0, source.getLineWords (y - plan.dy) + (plan.x0 - plan.dx), count * 4);
        return;
    }

    // Rows count from plan.y0, and endRow is exclusive. Within one image this ascending order
    // serves dy < 0, where each row reads one further down that is not yet written, and dy = 0,
    // where source and target share a row and memmove copes with the overlap.
    auto copyRows = [&] (int firstRow, int endRow)
    {
        for (int y = plan.y0 + firstRow; y < plan.y0 + endRow; ++y)
            std::memmove (target.getLineWords (y) + plan.x0, source.getLineWords (y - plan.dy) + (plan.x0 - plan.dx), count * 4);
    };
    const int rows = plan.y1 - plan.y0 + 1;
    // A whole full-size picture is copied in bands: its pages come in on every
    // thread. Within one image the rows may overlap, and stay in order on one thread.
    if (&target != &source && (juce::int64) rows * (juce::int64) count >= bandedCopyPixels)
        sxParallelRows (rows, bandedCopyRows, copyRows);
    else
        copyRows (0, rows);
}

void copyRegion (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF& region, juce::Point<float> destination) noexcept
{
    copyRect (target, source, region, destination);
}

void copyAlphaRegionAsGrey (SxImageRgbaBytes& target, const SxImageAlphaByte& source, const SxRectF& region,
                            juce::Point<float> destination) noexcept
{
    if (target.pixels == nullptr || source.pixels == nullptr)
        return;

    const auto plan = planCopy (source.width, source.height, target.width, target.height, region, destination);
    // No isEmpty test is needed, since an empty plan has y1 < y0 and the loop never starts.
    for (int y = plan.y0; y <= plan.y1; ++y)
    {
        // The shift by dx lets one x index both rows. As x starts at x0, which is at least dx,
        // in[x] never falls before source column 0.
        const auto* in = source.getLine (y - plan.dy) - plan.dx;
        auto* out = target.getLineWords (y);
        for (int x = plan.x0; x <= plan.x1; ++x)
            out[x] = greyWord (in[x]);
    }
}

void setFromAlpha (SxImageRgbaBytes& target, const SxImageAlphaByte& alpha) noexcept
{
    if (target.pixels == nullptr || alpha.pixels == nullptr)
        return;

    const int w = std::min (target.width, alpha.width), h = std::min (target.height, alpha.height);
    for (int y = 0; y < h; ++y)
    {
        const auto* in = alpha.getLine (y);
        auto* out = target.getLineWords (y);
        // Alpha is the lowest byte of the word, so the mask clears it and 255 replaces it: v =
        // 0x40 gives 0x404040ff.
        for (int x = 0; x < w; ++x)
            out[x] = (greyWord (in[x]) & 0xffffff00u) | 0xffu;
    }
}

namespace
{
// Out-of-range channels such as -1 or 7 fall to byte 3, so the offset always stays inside one
// pixel.
int byteOfChannel (int channel) noexcept { return channel >= 0 && channel <= 2 ? channel : 3; }
} // namespace

void extractChannel (const SxImageRgbaBytes& image, SxImageAlphaByte& channelOut, int channel) noexcept
{
    if (image.pixels == nullptr || channelOut.pixels == nullptr || image.width != channelOut.width || image.height != channelOut.height)
        return;

    const int k = byteOfChannel (channel);
    for (int y = 0; y < image.height; ++y)
    {
        // The row pointer starts at byte k and then moves in whole pixels: for channel 2, column 5
        // is read from byte 22 of the row.
        const auto* in = image.getLine (y) + k;
        auto* out = channelOut.getLine (y);
        for (int x = 0; x < image.width; ++x)
            out[x] = in[4 * x];
    }
}

// Only byte k of each pixel is written. The other three keep their values, so inserting alpha does
// not rescale the colours.
void insertChannel (SxImageRgbaBytes& image, const SxImageAlphaByte& channelIn, int channel) noexcept
{
    if (image.pixels == nullptr || channelIn.pixels == nullptr || image.width != channelIn.width || image.height != channelIn.height)
        return;

    const int k = byteOfChannel (channel);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* in = channelIn.getLine (y);
        auto* out = image.getLine (y) + k;
        for (int x = 0; x < image.width; ++x)
            out[4 * x] = in[x];
    }
}

//==============================================================================
namespace
{
template <typename ValueAt>
SxRectF boundsAbove (int width, int height, juce::uint8 threshold, ValueAt valueAt) noexcept
{
    // The limits start inside out, so with no match they come back as (width, height, 0, 0).
    // Matches at (3, 5) and (7, 2) give (3, 2, 7, 5). The comparison is strict, so a threshold of
    // 255 never matches.
    int minX = width, minY = height, maxX = 0, maxY = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (valueAt (x, y) > threshold)
            {
                minX = std::min (minX, x);
                maxX = std::max (maxX, x);
                minY = std::min (minY, y);
                maxY = std::max (maxY, y);
            }
    return { (float) minX, (float) minY, (float) maxX, (float) maxY };
}
} // namespace

SxRectF getBoundsAbove (const SxImageRgbaBytes& image, juce::uint8 threshold) noexcept
{
    // A null image answers like one with no match, so callers have a single empty result to test
    // for.
    if (image.pixels == nullptr)
        return { (float) image.width, (float) image.height, 0.0f, 0.0f };
    return boundsAbove (image.width, image.height, threshold, [&] (int x, int y) { return image.getLine (y)[4 * x]; });
}

SxRectF getBoundsAbove (const SxImageAlphaByte& image, juce::uint8 threshold) noexcept
{
    if (image.pixels == nullptr)
        return { (float) image.width, (float) image.height, 0.0f, 0.0f };
    return boundsAbove (image.width, image.height, threshold, [&] (int x, int y) { return image.getLine (y)[x]; });
}

float getChannelAngle (const SxImageRgbaBytes& image, float x, float y) noexcept
{
    const auto p = image.getPixel (sxTruncate (x), sxTruncate (y));
    // u is green minus alpha and v is red minus blue. Each lies in -255..255, so the sum of
    // squares below is at most 130050 and fits an int.
    const int u = (int) (juce::uint8) (p >> 16) - (int) (p & 0xffu);
    const int v = (int) (juce::uint8) (p >> 8) - (int) (juce::uint8) (p >> 24);
    if (u == 0 && v == 0)
        return 0.0f; // no direction; the quotient form would give NaN
    // Dividing both by the length keeps the angle: u = 3 and v = 4 give m = 5 and atan2 (0.6,
    // 0.8), about 0.64 radians.
    const float m = std::sqrt ((float) (u * u + v * v));
    return std::atan2 ((float) u / m, (float) v / m);
}

void setFromFloatPlane (SxImageAlphaByte& image, const float* plane, int planeWidth, int planeHeight) noexcept
{
    if (image.pixels == nullptr || plane == nullptr || planeWidth <= 0 || planeHeight <= 0)
        return;

    // Rows of the plane are planeWidth floats apart even when fewer are used, so the row offset
    // below takes planeWidth and not w. A value of 0.5 becomes 127.5 and is stored as 127.
    const int w = std::min (image.width, planeWidth), h = std::min (image.height, planeHeight);
    for (int y = 0; y < h; ++y)
    {
        const float* in = plane + (size_t) y * (size_t) planeWidth;
        auto* out = image.getLine (y);
        for (int x = 0; x < w; ++x)
            out[x] = sxTruncateToByte (in[x] * 255.0f);
    }
}

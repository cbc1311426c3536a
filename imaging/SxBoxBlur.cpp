// Box blurs by running sums, the fractional blur and the box unsharp mask.
#include "imaging/SxBlurs.h"

#include "imaging/SxAliasedSource.h"

#include "core/SxNumeric.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"
#include "imaging/SxUnsharpCombine.h"
#include "imaging/SxPixelArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int rowsPerBand = 32;   // a band starts by summing its first window; keep that small beside the band
constexpr float largeBlurStart = 3.0f; // from this radius blurRgba makes two half-radius passes
constexpr double sharpenBoxScale = 1.75;

/** n / d with the remainder dropped, through a reciprocal and one correction step. */
inline juce::uint32 divideDown (juce::uint32 n, juce::uint32 d, double reciprocal) noexcept
{
    auto q = (juce::uint32) ((double) n * reciprocal);
    if ((juce::uint64) q * d > n)
        --q;
    else if ((juce::uint64) (q + 1) * d <= n)
        ++q;
    return q;
}

struct Plane
{
    const juce::uint8* source;
    size_t sourceStride;
    juce::uint8* target;
    size_t targetStride;
    int width, height;
};

/** The square-window mean of a plane of C interleaved channels, rows area.top..bottom
    and columns area.left..right written. Each band restarts its column sums, which
    are exact integers, so a band's rows do not depend on where it starts. */
template <int C>
void boxBlurPlane (const Plane& p, int r, const SxPixelArea& area)
{
    const int w = p.width, h = p.height;
    sxParallelRows (area.getHeight(), rowsPerBand, [&] (int first, int end)
    {
        std::vector<juce::uint32> columnSums ((size_t) w * C, 0u);
        const int yStart = area.top + first;
        for (int j = std::max (0, yStart - r); j <= std::min (h - 1, yStart + r); ++j)
        {
            const auto* in = p.source + (size_t) j * p.sourceStride;
            for (size_t i = 0; i < columnSums.size(); ++i)
                columnSums[i] += in[i];
        }

        for (int y = yStart; y < area.top + end; ++y)
        {
            if (y > yStart)
            {
                if (const int entering = y + r; entering < h)
                {
                    const auto* in = p.source + (size_t) entering * p.sourceStride;
                    for (size_t i = 0; i < columnSums.size(); ++i)
                        columnSums[i] += in[i];
                }
                if (const int leaving = y - r - 1; leaving >= 0)
                {
                    const auto* in = p.source + (size_t) leaving * p.sourceStride;
                    for (size_t i = 0; i < columnSums.size(); ++i)
                        columnSums[i] -= in[i];
                }
            }

            const int rows = std::min (h - 1, y + r) - std::max (0, y - r) + 1;
            juce::uint32 sum[C] = {};
            const int x0 = area.left;
            for (int i = std::max (0, x0 - r); i <= std::min (w - 1, x0 + r); ++i)
                for (int c = 0; c < C; ++c)
                    sum[c] += columnSums[(size_t) i * C + c];

            auto* out = p.target + (size_t) y * p.targetStride;
            // The window's size changes only near the edges: its reciprocal is
            // worked out again only then, not once a pixel.
            juce::uint32 lastCount = 0;
            double reciprocal = 0.0;
            for (int x = x0; x <= area.right; ++x)
            {
                const auto count = (juce::uint32) ((std::min (w - 1, x + r) - std::max (0, x - r) + 1) * rows);
                if (count != lastCount)
                {
                    lastCount = count;
                    reciprocal = 1.0 / (double) count;
                }
                for (int c = 0; c < C; ++c)
                    out[(size_t) x * C + c] = (juce::uint8) divideDown (sum[c], count, reciprocal);

                if (const int entering = x + r + 1; entering < w)
                    for (int c = 0; c < C; ++c)
                        sum[c] += columnSums[(size_t) entering * C + c];
                if (const int leaving = x - r; leaving >= 0)
                    for (int c = 0; c < C; ++c)
                        sum[c] -= columnSums[(size_t) leaving * C + c];
            }
        }
    });
}

bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

/** The radius of the box blurs: (int) (radius + 0.5), kept to what an image can use. */
int boxRadius (float radius) noexcept
{
    constexpr int largestUsefulRadius = 1 << 20; // wider than any image: the window is the whole image
    return std::clamp (sxTruncate (radius + 0.5f), 0, largestUsefulRadius);
}
} // namespace

//==============================================================================
void boxBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius) noexcept
{
    if (source.pixels == nullptr || target.pixels == nullptr)
        return;

    const int w = std::min (source.width, target.width), h = std::min (source.height, target.height);
    if (! (radius >= 1.0f))
    {
        if (&source != &target)
            copyRect (target, source, SxRectF::wholeImage (w, h), { 0.0f, 0.0f });
        return;
    }

    SxRef<SxImageRgbaBytes> copy;
    const auto* from = readableSource (source, target, copy);
    if (from == nullptr)
        return;

    const Plane plane { from->getLine (0), (size_t) from->width * 4, target.getLine (0), (size_t) target.width * 4, w, h };
    boxBlurPlane<4> (plane, boxRadius (radius), SxPixelArea::whole (w, h));
}

void boxBlurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& target, float radius, const SxRectF* region) noexcept
{
    if (source.pixels == nullptr || target.pixels == nullptr)
        return;

    const int w = std::min (source.width, target.width), h = std::min (source.height, target.height);
    const auto area = SxPixelArea::ofRegion (region, w, h);
    if (area.isEmpty())
        return;

    if (! (radius >= 1.0f))
    {
        if (&source != &target)
            for (int y = area.top; y <= area.bottom; ++y)
                std::memcpy (target.getLine (y) + area.left, source.getLine (y) + area.left, (size_t) area.getWidth());
        return;
    }

    SxRef<SxImageAlphaByte> copy;
    const auto* from = readableSource (source, target, copy);
    if (from == nullptr)
        return;

    const Plane plane { from->getLine (0), (size_t) from->width, target.getLine (0), (size_t) target.width, w, h };
    boxBlurPlane<1> (plane, boxRadius (radius), area);
}

void blurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius) noexcept
{
    if (! sameSize (source, target))
        return;

    if (! (radius > 0.0f))
    {
        boxBlurRgba (source, target, 0.0f); // a copy
        return;
    }

    if (radius >= largeBlurStart)
    {
        boxBlurRgba (source, target, radius * 0.5f);
        boxBlurRgba (target, target, radius * 0.5f); // works from a copy of the first pass
        return;
    }

    const float whole = std::floor (radius), ceiling = std::ceil (radius);
    const float fraction = 1.0f - (ceiling - radius);
    if (fraction == 1.0f)
    {
        boxBlurRgba (source, target, whole);
        return;
    }

    SxImageRgbaBytes wider (source.width, source.height);
    if (! wider.hasPixels())
        return;
    boxBlurRgba (source, wider, ceiling); // first, while source is intact when it is also the target
    boxBlurRgba (source, target, whole);
    mixWith (target, wider, fraction);
}

void sharpenImage (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius, double amount) noexcept
{
    if (! sameSize (source, target))
        return;

    SxRef<SxImageRgbaBytes> copy;
    const auto* original = readableSource (source, target, copy);
    if (original == nullptr)
        return;

    boxBlurRgba (*original, target, (float) (radius * sharpenBoxScale));

    combineUnsharp (original->getLine (0), target.getLine (0), (size_t) target.width * (size_t) target.height * 4, amount);
}

//==============================================================================
void setLine (SxImageRgbaBytes& image, const juce::uint8* row, int y) noexcept { std::memcpy (image.getLine (y), row, (size_t) image.width * 4); }
void copyLine (const SxImageRgbaBytes& image, juce::uint8* row, int y) noexcept { std::memcpy (row, image.getLine (y), (size_t) image.width * 4); }
void setLine (SxImageAlphaByte& image, const juce::uint8* row, int y) noexcept { std::memcpy (image.getLine (y), row, (size_t) image.width); }
void copyLine (const SxImageAlphaByte& image, juce::uint8* row, int y) noexcept { std::memcpy (row, image.getLine (y), (size_t) image.width); }

void copyColumn (const SxImageRgbaBytes& image, juce::uint32* column, int x) noexcept
{
    for (int y = 0; y < image.height; ++y)
        column[y] = image.getPixel (x, y);
}

void setColumn (SxImageRgbaBytes& image, const juce::uint32* column, int x) noexcept
{
    if (x < 0 || x >= image.width)
        return;
    for (int y = 0; y < image.height; ++y)
        image.setPixel (column[y], x, y);
}

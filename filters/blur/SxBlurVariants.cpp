#include "filters/blur/SxBlurVariants.h"

#include "core/SxNumeric.h"
#include "imaging/SxAliasedSource.h"
#include "imaging/SxPixelArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
inline int clampIndex (int i, int last) noexcept { return i < 0 ? 0 : (i > last ? last : i); }

/** trunc (radius + 0.5) kept to 0..limit; NaN gives 0. */
int roundedRadius (float radius, int limit) noexcept
{
    return std::clamp (sxTruncate ((double) radius + 0.5), 0, std::max (0, limit));
}

/** Copy of an image when source and destination are one, else the source. */
template <typename Image>
const Image* readable (const Image& source, Image& destination, SxRef<Image>& holder) noexcept
{
    return readableSource (source, destination, holder);
}

//==============================================================================
/** Triangle-weighted sums along lines with replicated ends, in O(1) per sample:
    the weighted sum gains the entering samples (right of centre, plus the new one)
    and loses the leaving ones (centre and left). Lines are read and written through
    the strides; state is per line, so many lines can be stepped side by side. */
struct StackLine
{
    long long sum = 0, sumIn = 0, sumOut = 0;
};

template <typename Read>
StackLine startStack (int r, int last, Read&& read) noexcept
{
    StackLine s;
    for (int j = -r; j <= r; ++j)
    {
        const long long v = read (clampIndex (j, last));
        s.sum += (r + 1 - std::abs (j)) * v;
        if (j <= 0)
            s.sumOut += v;
        else
            s.sumIn += v;
    }
    return s;
}

template <typename Read>
inline void stepStack (StackLine& s, int x, int r, int last, Read&& read) noexcept
{
    const long long entering = read (clampIndex (x + r + 1, last));
    s.sum += s.sumIn + entering - s.sumOut;
    s.sumOut += read (clampIndex (x + 1, last)) - read (clampIndex (x - r, last));
    s.sumIn += entering - read (clampIndex (x + 1, last));
}
/** sum / total for sums of at most 255 * total: a table for the usual radii (the
    division is the costly step), otherwise a reciprocal corrected to the exact quotient. */
class StackDivider
{
public:
    explicit StackDivider (long long t) : total (t), reciprocal (1.0 / (double) t)
    {
        constexpr long long largestTable = 1 << 20;
        if (256 * total <= largestTable)
            for (long long i = 0; i < 256 * total; ++i)
                table.push_back ((juce::uint8) (i / total));
    }

    juce::uint8 operator() (long long sum) const noexcept
    {
        if (! table.empty())
            return table[(size_t) sum];
        long long q = (long long) ((double) sum * reciprocal);
        q -= q * total > sum ? 1 : 0;
        q += (q + 1) * total <= sum ? 1 : 0;
        return (juce::uint8) q;
    }

private:
    long long total;
    double reciprocal;
    std::vector<juce::uint8> table;
};
} // namespace

void stackBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept
{
    const int w = destination.width, h = destination.height;
    if (! destination.hasPixels() || ! source.hasPixels() || source.width < w || source.height < h)
        return;
    const int r = std::isfinite (radius) && radius >= 1.0f ? (int) std::min (radius, (float) std::max (w, h)) : 0;
    if (r < 1)
    {
        if (&source != &destination)
            for (int y = 0; y < h; ++y)
                std::memcpy (destination.getLine (y), source.getLine (y), (size_t) w * 4);
        return;
    }
    const long long total = (long long) (r + 1) * (r + 1);
    const StackDivider divide (total);
    std::vector<juce::uint8> rows ((size_t) w * (size_t) h * 4);

    for (int y = 0; y < h; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = rows.data() + (size_t) y * (size_t) w * 4;
        for (int c = 0; c < 4; ++c)
        {
            auto read = [in, c] (int x) { return (long long) in[4 * x + c]; };
            auto s = startStack (r, w - 1, read);
            for (int x = 0; x < w; ++x)
            {
                out[4 * x + c] = divide (s.sum);
                stepStack (s, x, r, w - 1, read);
            }
        }
    }

    // Columns: every column's sums advance one row at a time, so rows stay in cache;
    // the rows entering and leaving are found once per row.
    const size_t lanes = (size_t) w * 4;
    std::vector<long long> sum (lanes), sumIn (lanes), sumOut (lanes);
    for (size_t lane = 0; lane < lanes; ++lane)
    {
        const auto s = startStack (r, h - 1, [&] (int y) { return (long long) rows[(size_t) y * lanes + lane]; });
        sum[lane] = s.sum;
        sumIn[lane] = s.sumIn;
        sumOut[lane] = s.sumOut;
    }
    for (int y = 0; y < h; ++y)
    {
        auto* out = destination.getLine (y);
        const auto* entering = rows.data() + (size_t) clampIndex (y + r + 1, h - 1) * lanes;
        const auto* next = rows.data() + (size_t) clampIndex (y + 1, h - 1) * lanes;
        const auto* leaving = rows.data() + (size_t) clampIndex (y - r, h - 1) * lanes;
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            out[lane] = divide (sum[lane]);
            sum[lane] += sumIn[lane] + entering[lane] - sumOut[lane];
            sumOut[lane] += next[lane] - leaving[lane];
            sumIn[lane] += entering[lane] - next[lane];
        }
    }
}

//==============================================================================
namespace
{
/** Running sums of a (2r + 1) (or 2r when even) window over a plane of n channels:
    per-column sums of the window's rows, then a running sum along the row. first and
    last are the window's offsets (-r..r, or -r + 1..r). Calls emit (x, y, sums, count). */
template <int Channels, typename Sum, typename Read, typename Emit>
void windowSums (int w, int h, int first, int last, const SxPixelArea& area, Read&& read, Emit&& emit)
{
    std::vector<Sum> columns ((size_t) w * Channels);
    auto addRow = [&] (int y, int sign)
    {
        Sum v[Channels];
        for (int x = 0; x < w; ++x)
        {
            read (x, y, v);
            for (int c = 0; c < Channels; ++c)
                columns[(size_t) x * Channels + (size_t) c] += sign * v[c];
        }
    };
    const int top = area.top;
    for (int y = std::max (0, top + first); y <= std::min (h - 1, top + last); ++y)
        addRow (y, 1);

    for (int y = area.top; y <= area.bottom; ++y)
    {
        if (y > area.top)
        {
            if (y + first - 1 >= 0)
                addRow (y + first - 1, -1);
            if (y + last <= h - 1)
                addRow (y + last, 1);
        }
        const int rowCount = std::min (h - 1, y + last) - std::max (0, y + first) + 1;

        Sum sums[Channels] = {};
        for (int x = std::max (0, area.left + first); x <= std::min (w - 1, area.left + last); ++x)
            for (int c = 0; c < Channels; ++c)
                sums[c] += columns[(size_t) x * Channels + (size_t) c];
        for (int x = area.left; x <= area.right; ++x)
        {
            if (x > area.left)
            {
                if (x + first - 1 >= 0)
                    for (int c = 0; c < Channels; ++c)
                        sums[c] -= columns[(size_t) (x + first - 1) * Channels + (size_t) c];
                if (x + last <= w - 1)
                    for (int c = 0; c < Channels; ++c)
                        sums[c] += columns[(size_t) (x + last) * Channels + (size_t) c];
            }
            const int columnCount = std::min (w - 1, x + last) - std::max (0, x + first) + 1;
            emit (x, y, sums, (long long) rowCount * columnCount);
        }
    }
}

SxPixelArea planeArea (const SxRectF* region, int w, int h) noexcept { return SxPixelArea::ofRegion (region, w, h); }

/** The plane's values, or a copy of them when source and destination are one plane. */
const float* readablePlane (const SxFloatGrid& source, const SxFloatGrid& destination, std::vector<float>& copy)
{
    if (&source != &destination)
        return source.values;
    copy.assign (source.values, source.values + (size_t) source.width * (size_t) source.height);
    return copy.data();
}
} // namespace

void alphaWeightedBoxBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept
{
    if (! source.hasPixels() || ! destination.hasPixels())
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    SxRef<SxImageRgbaBytes> copy;
    const auto* in = readable (source, destination, copy);
    if (in == nullptr)
        return;
    if (! (radius >= 1.0f))
    {
        if (in != &destination)
            for (int y = 0; y < h; ++y)
                std::memcpy (destination.getLine (y), in->getLine (y), (size_t) w * 4);
        return;
    }
    const int r = roundedRadius (radius, std::max (w, h));
    windowSums<4, long long> (w, h, -r, r, SxPixelArea::whole (w, h),
                   [&] (int x, int y, long long* v)
                   {
                       const auto* p = in->getLine (y) + 4 * x;
                       v[0] = p[0];
                       v[1] = p[1] * p[0];
                       v[2] = p[2] * p[0];
                       v[3] = p[3] * p[0];
                   },
                   [&] (int x, int y, const long long* sums, long long count)
                   {
                       auto* p = destination.getLine (y) + 4 * x;
                       p[0] = (juce::uint8) (sums[0] / count);
                       for (int c = 1; c < 4; ++c)
                           p[c] = sums[0] == 0 ? 0 : (juce::uint8) (sums[c] / sums[0]);
                   });
}

void copyPlane (const SxImage16& source, SxImage16& destination) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    for (int y = 0; y < h; ++y)
        std::memmove (destination.getLine (y), source.getLine (y), (size_t) w * sizeof (juce::uint16));
}

void boxBlurUint16Plane (const SxImage16& source, SxImage16& destination, float radius, const SxRectF* region) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    if (! (radius >= 1.0f))
    {
        copyPlane (source, destination);
        return;
    }
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    std::vector<juce::uint16> copy;
    const juce::uint16* in = source.pixels;
    const int inStride = source.width;
    if (&source == &destination)
    {
        copy.assign (source.pixels, source.pixels + (size_t) source.width * (size_t) source.height);
        in = copy.data();
    }
    const int r = roundedRadius (radius, std::max (w, h));
    windowSums<1, long long> (w, h, -r, r, planeArea (region, w, h),
                   [&] (int x, int y, long long* v) { v[0] = in[(size_t) y * (size_t) inStride + (size_t) x]; },
                   [&] (int x, int y, const long long* sums, long long count)
                   { destination.getLine (y)[x] = (juce::uint16) (sums[0] / count); });
}

void boxBlurFloatPlane (const SxFloatGrid& source, SxFloatGrid& destination, float radius, const SxRectF* region) noexcept
{
    if (! source.hasValues() || ! destination.hasValues())
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    std::vector<float> copy;
    const float* in = readablePlane (source, destination, copy);
    const int r = std::max (1, roundedRadius (radius, std::max (w, h)));
    windowSums<1, double> (w, h, -r + 1, r, planeArea (region, w, h),
                           [&] (int x, int y, double* v) { v[0] = in[(size_t) y * (size_t) source.width + (size_t) x]; },
                           [&] (int x, int y, const double* sums, long long count)
                           { destination.getLine (y)[x] = (float) ((1.0 / (double) count) * sums[0]); });
}

void hannBlurFloatPlane (const SxFloatGrid& source, SxFloatGrid& destination, float radius, const SxRectF* region) noexcept
{
    if (! source.hasValues() || ! destination.hasValues())
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    std::vector<float> copy;
    const float* in = readablePlane (source, destination, copy);
    const int r = roundedRadius (radius, std::max (w, h));
    const auto area = planeArea (region, w, h);
    if (area.isEmpty())
        return;
    constexpr float pi = 3.141592f;
    std::vector<float> weights ((size_t) (2 * r + 1));
    for (int i = -r; i <= r; ++i)
        weights[(size_t) (i + r)] = (std::cos ((float) i / (float) (r + 1) * pi) + 1.0f) * 0.5f;

    std::vector<float> columnSum ((size_t) w), columnWeight ((size_t) w);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        for (int x = std::max (0, area.left - r); x <= std::min (w - 1, area.right + r); ++x)
        {
            float s = 0.0f, k = 0.0f;
            for (int j = std::max (-r, -y); j <= std::min (r, h - 1 - y); ++j)
            {
                s += weights[(size_t) (j + r)] * in[(size_t) (y + j) * (size_t) source.width + (size_t) x];
                k += weights[(size_t) (j + r)];
            }
            columnSum[(size_t) x] = s;
            columnWeight[(size_t) x] = k;
        }
        auto* out = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
        {
            float s = 0.0f, k = 0.0f;
            for (int i = std::max (-r, -x); i <= std::min (r, w - 1 - x); ++i)
            {
                s += weights[(size_t) (i + r)] * columnSum[(size_t) (x + i)];
                k += weights[(size_t) (i + r)] * columnWeight[(size_t) (x + i)];
            }
            out[x] = s / k;
        }
    }
}

//==============================================================================
std::vector<int> gaussianKernel (double sigma, int& halfWidth)
{
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    halfWidth = (int) std::ceil (std::sqrt (-std::log (1.0 / 255.0) * twoSigmaSquared));
    std::vector<int> w ((size_t) (2 * halfWidth + 1));
    for (int i = -halfWidth; i <= halfWidth; ++i)
        w[(size_t) (i + halfWidth)] = i == 0 ? 255 : (int) (255.0 * std::exp (-(double) i * i / twoSigmaSquared));
    return w;
}

namespace
{
/** One line of the Gaussian through runs of equal values: the line with f replicated
    samples at each end, each position knowing how far its value runs on. */
struct GaussianLine
{
    std::vector<int> prefix;  // prefix[k] = weights of taps 0..k - 1 (taps -f..f - 1)
    std::vector<int> weights; // the taps -f..f - 1
    std::vector<juce::uint8> extended;
    std::vector<int> run;
    std::vector<juce::uint8> out;
    int f = 0;
    long long total = 0;

    void filter (const juce::uint8* in, size_t stride, int n, juce::uint8* dst) noexcept
    {
        const int length = n + 2 * f;
        for (int i = 0; i < length; ++i)
            extended[(size_t) i] = in[(size_t) clampIndex (i - f, n - 1) * stride];
        run[(size_t) length - 1] = 1;
        int runs = 1;
        for (int i = length - 2; i >= 0; --i)
        {
            const bool same = extended[(size_t) i] == extended[(size_t) i + 1];
            run[(size_t) i] = same ? run[(size_t) i + 1] + 1 : 1;
            runs += same ? 0 : 1;
        }
        // Noise has runs of one: the plain sum over the taps is then the cheaper way.
        if (runs * 2 > length)
            sumTaps (n);
        else
            sumRuns (n);
        for (int x = 0; x < n; ++x)
            dst[(size_t) x * stride] = out[(size_t) x];
    }

    void sumTaps (int n) noexcept
    {
        const int taps = 2 * f;
        for (int x = 0; x < n; ++x)
        {
            long long acc = 0;
            const auto* e = extended.data() + x;
            for (int k = 0; k < taps; ++k)
                acc += (long long) weights[(size_t) k] * e[k];
            out[(size_t) x] = (juce::uint8) (acc / total);
        }
    }

    void sumRuns (int n) noexcept
    {
        const int taps = 2 * f;
        for (int x = 0; x < n; ++x)
        {
            long long acc = 0;
            for (int p = x; p < x + taps;)
            {
                const int len = std::min (run[(size_t) p], x + taps - p);
                acc += (long long) (prefix[(size_t) (p - x + len)] - prefix[(size_t) (p - x)]) * extended[(size_t) p];
                p += len;
            }
            out[(size_t) x] = (juce::uint8) (acc / total);
        }
    }
};
} // namespace

void gaussianBlurAlpha (SxImageAlphaByte& image, double radius) noexcept
{
    if (! image.hasPixels() || ! (radius > 0.0))
        return;
    const int w = image.width, h = image.height;
    const double spread = std::min (std::abs ((double) 1.35f * radius) + 1.0, (double) std::max (w, h) + 1.0);
    const double sigma = std::sqrt (spread * spread / (2.0 * std::log (255.0)));

    GaussianLine line;
    const auto weights = gaussianKernel (sigma, line.f);
    line.weights.assign (weights.begin(), weights.end() - 1);
    line.prefix.assign ((size_t) (2 * line.f + 1), 0);
    for (int k = 0; k < 2 * line.f; ++k)
        line.prefix[(size_t) k + 1] = line.prefix[(size_t) k] + weights[(size_t) k];
    line.total = line.prefix.back();
    if (line.total <= 0)
        return;
    const size_t longest = (size_t) std::max (w, h);
    line.extended.resize (longest + 2 * (size_t) line.f);
    line.run.resize (longest + 2 * (size_t) line.f);
    line.out.resize (longest);

    for (int x = 0; x < w; ++x)
        line.filter (image.pixels + x, (size_t) w, h, image.pixels + x);
    for (int y = 0; y < h; ++y)
        line.filter (image.getLine (y), 1, w, image.getLine (y));
}

//==============================================================================
void motionBlurRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float length, float angle, bool bothWays) noexcept
{
    const int w = destination.width, h = destination.height;
    if (! destination.hasPixels() || ! source.hasPixels() || source.width < w || source.height < h)
        return;
    SxRef<SxImageRgbaBytes> copy;
    const auto* in = readable (source, destination, copy);
    if (in == nullptr)
        return;
    const int n = std::isfinite (length) ? (int) std::clamp (length, 0.0f, 2.0f * (float) std::max (w, h)) : 0;
    if (n <= 0 || ! std::isfinite (angle))
        return;
    const int dx = (int) (std::cos (angle) * (float) n), dy = (int) (std::sin (angle) * (float) n);
    const int adx = std::abs (dx), ady = std::abs (dy);
    const bool xMajor = adx >= ady;
    const int major = std::max (adx, ady), m = 2 * major, o = 2 * std::min (adx, ady);
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);

    for (int y = 0; y < h; ++y)
    {
        auto* out = destination.getLine (y);
        for (int x = 0; x < w; ++x)
        {
            long long count = 0, alphaSum = 0, colour[3] = {};
            for (int direction = 0; direction < (bothWays ? 2 : 1); ++direction)
            {
                const int stepX = direction == 0 ? sx : -sx, stepY = direction == 0 ? sy : -sy;
                int px = x, py = y, error = o - major;
                for (int i = 0; i < n; ++i)
                {
                    if (px < 0 || py < 0 || px >= in->width || py >= in->height)
                        break;
                    const auto* p = in->getLine (py) + 4 * px;
                    ++count;
                    alphaSum += p[0];
                    for (int c = 0; c < 3; ++c)
                        colour[c] += p[c + 1] * p[0];
                    while (error >= 0 && m != 0)
                    {
                        if (xMajor)
                            py += stepY;
                        else
                            px += stepX;
                        error -= m;
                    }
                    if (xMajor)
                        px += stepX;
                    else
                        py += stepY;
                    error += o;
                }
            }
            auto* p = out + 4 * x;
            p[0] = (juce::uint8) (alphaSum / count);
            if (p[0] != 0)
                for (int c = 0; c < 3; ++c)
                    p[c + 1] = (juce::uint8) (colour[c] / alphaSum);
        }
    }
}

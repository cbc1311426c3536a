#include "drawing/segment/FloatPlane.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
 #define CORVELLA_SMOOTH_AVX 1
#else
 #define CORVELLA_SMOOTH_AVX 0
#endif

namespace
{
constexpr float smallestSigma = 0.01f;
constexpr double kernelRadiusInSigmas = 4.0;
// Beyond any picture side we handle; keeps the tap count an int (smooth clamps sigma to
// the plane's longer side first, so this only guards direct callers).
constexpr float largestSigma = 1.0e6f;

template <class T>
std::unique_ptr<T[]> allocatePlane (int& width, int& height, std::int64_t channels, bool zeroFill) noexcept
{
    std::unique_ptr<T[]> block;
    if (width >= 0 && height >= 0)
        block = segmentdetail::tryAllocate<T> ((std::int64_t) width * height * channels);
    if (block == nullptr)
        width = height = 0;
    else if (zeroFill)
        std::memset (block.get(), 0, sizeof (T) * (size_t) width * (size_t) height * (size_t) channels);
    return block;
}

/** out[x] = c[x]·k0 + (a1[x] + b1[x])·k1 + (a2[x] + b2[x])·k2 + …, summed in that
    order for every x, where ai and bi are the i-th tap's two source lines. */
void sumTapsPlain (const float* centre, const float* const* a, const float* const* b, const float* kernel, int length,
                   int first, int width, float* out) noexcept
{
    for (int x = first; x < width; ++x)
        out[x] = centre[x] * kernel[0];
    for (int i = 1; i < length; ++i)
    {
        const float ki = kernel[i];
        const float* left = a[i];
        const float* right = b[i];
        for (int x = first; x < width; ++x)
            out[x] += (left[x] + right[x]) * ki;
    }
}

#if CORVELLA_SMOOTH_AVX
/** The same sums eight pixels at a time, kept in a register across all the taps.
    AVX adds and multiplies round exactly as the plain float steps (no fused
    multiply-add: this target does not enable FMA), so the bits are the same. */
__attribute__ ((target ("avx"))) void sumTapsAvx (const float* centre, const float* const* a, const float* const* b,
                                                 const float* kernel, int length, int width, float* out) noexcept
{
    int x = 0;
    const __m256 k0 = _mm256_set1_ps (kernel[0]);
    for (; x + 8 <= width; x += 8)
    {
        __m256 acc = _mm256_mul_ps (_mm256_loadu_ps (centre + x), k0);
        for (int i = 1; i < length; ++i)
        {
            const __m256 pair = _mm256_add_ps (_mm256_loadu_ps (a[i] + x), _mm256_loadu_ps (b[i] + x));
            acc = _mm256_add_ps (acc, _mm256_mul_ps (pair, _mm256_set1_ps (kernel[i])));
        }
        _mm256_storeu_ps (out + x, acc);
    }
    sumTapsPlain (centre, a, b, kernel, length, x, width, out);
}

#endif

void sumTaps (const float* centre, const float* const* a, const float* const* b, const float* kernel, int length, int width,
              float* out) noexcept
{
#if CORVELLA_SMOOTH_AVX
    if (sxAvx2LoopsRun())
    {
        sumTapsAvx (centre, a, b, kernel, length, width, out);
        return;
    }
#endif
    sumTapsPlain (centre, a, b, kernel, length, 0, width, out);
}

/** Filters one row with the symmetric half-kernel into out. The row is first copied
    into line with its end pixels repeated kernel-length times on each side, so the taps
    need no clamping; the per-pixel order of additions is the plain formula's. */
void filterLine (const float* source, int width, const std::vector<float>& kernel, std::vector<float>& line,
                 std::vector<const float*>& left, std::vector<const float*>& right, float* out) noexcept
{
    const int length = (int) kernel.size();
    std::fill (line.begin(), line.begin() + length, source[0]);
    std::copy (source, source + width, line.begin() + length);
    std::fill (line.begin() + length + width, line.end(), source[width - 1]);
    const float* centre = line.data() + length;
    for (int i = 1; i < length; ++i)
    {
        left[(size_t) i] = centre - i;
        right[(size_t) i] = centre + i;
    }
    sumTaps (centre, left.data(), right.data(), kernel.data(), length, width, out);
}
} // namespace

FloatPlane::FloatPlane (int w, int h, bool zeroFill) : width (w), height (h)
{
    data = allocatePlane<float> (width, height, 1, zeroFill);
}

RgbPlane::RgbPlane (int w, int h, bool zeroFill) : width (w), height (h)
{
    data = allocatePlane<juce::uint8> (width, height, 3, zeroFill);
}

//==============================================================================
std::vector<float> gaussianKernel (float sigma)
{
    const float s = (std::isfinite (sigma) && sigma > smallestSigma) ? std::min (sigma, largestSigma) : smallestSigma;
    const int length = (int) std::ceil (kernelRadiusInSigmas * (double) s) + 1;
    std::vector<float> kernel ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        float q = (float) i / s;
        q = q * q;
        kernel[(size_t) i] = (float) std::exp (-0.5 * (double) q);
    }
    return kernel;
}

void normalizeKernel (std::vector<float>& kernel) noexcept
{
    if (kernel.empty())
        return;
    float sum = 0.0f;
    for (size_t i = 1; i < kernel.size(); ++i)
        sum += std::abs (kernel[i]);
    const float total = (sum + sum) + std::abs (kernel[0]);
    for (auto& k : kernel)
        k /= total;
}

//==============================================================================
void FloatPlane::convolveEvenTransposed (FloatPlane& destination, const std::vector<float>& kernel) const noexcept
{
    if (! isValid() || ! destination.isValid() || destination.width != height || destination.height != width
        || width == 0 || kernel.empty())
        return;

    // Rows are filtered a band at a time so the transposed writes fill whole cache
    // lines of the destination.
    constexpr int band = 16;
    const int length = (int) kernel.size();
    const size_t padded = (size_t) width + 2 * (size_t) length;
    std::vector<float> line (padded), sums ((size_t) width * band);
    std::vector<const float*> left ((size_t) length), right ((size_t) length);

    for (int y0 = 0; y0 < height; y0 += band)
    {
        const int rows = std::min (band, height - y0);
        for (int r = 0; r < rows; ++r)
            filterLine (row (y0 + r), width, kernel, line, left, right, sums.data() + (size_t) r * (size_t) width);
        for (int x = 0; x < width; ++x)
        {
            float* out = destination.row (x) + y0;
            for (int r = 0; r < rows; ++r)
                out[r] = sums[(size_t) r * (size_t) width + (size_t) x];
        }
    }
}

std::unique_ptr<FloatPlane> FloatPlane::smooth (float sigma) const
{
    if (! isValid())
        return nullptr;
    const float longerSide = (float) std::max (width, height);
    if (std::isfinite (sigma) && sigma > longerSide)
        sigma = longerSide;

    auto kernel = gaussianKernel (sigma);
    normalizeKernel (kernel);

    auto result = std::make_unique<FloatPlane> (width, height, false);
    if (! result->isValid())
        return nullptr;
    if (width == 0 || height == 0)
        return result;

    // The same sums as filtering the rows into a transposed plane and that plane's rows
    // back (convolveEvenTransposed twice), in the same order per pixel, but the column
    // pass reads the row-filtered lines from a small ring and runs along rows: no
    // second full-size plane, and every write is contiguous.
    const int length = (int) kernel.size();
    const int ringRows = std::min (2 * length - 1, height);
    const size_t padded = (size_t) width + 2 * (size_t) length;
    std::vector<float> line (padded), ring ((size_t) ringRows * (size_t) width);
    int filteredUpTo = 0; // rows below this one are in the ring
    std::vector<const float*> above ((size_t) length), below ((size_t) length), left ((size_t) length), right ((size_t) length);

    const auto filterRow = [&] (int y)
    {
        filterLine (row (y), width, kernel, line, left, right, ring.data() + (size_t) (y % ringRows) * (size_t) width);
    };
    const auto filtered = [&] (int y) { return ring.data() + (size_t) (y % ringRows) * (size_t) width; };

    for (int y = 0; y < height; ++y)
    {
        const int needed = std::min (y + length, height);
        for (; filteredUpTo < needed; ++filteredUpTo)
            filterRow (filteredUpTo);

        for (int i = 1; i < length; ++i)
        {
            above[(size_t) i] = filtered (std::max (y - i, 0));
            below[(size_t) i] = filtered (std::min (y + i, height - 1));
        }
        sumTaps (filtered (y), above.data(), below.data(), kernel.data(), length, width, result->row (y));
    }
    return result;
}

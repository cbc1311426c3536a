// Colour-space conversions on three floats, and the Lab byte forms of whole images.
#include "filters/colour/SxColourConversions.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxLabCurve.h"
#include "imaging/SxParallel.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Band size handed to sxParallelRows by both parallel image loops, convertPixels and
// labFloatToRgba.
constexpr int rowsPerBand = 16;

// X and Z of the reference white. Its Y is 1 and so needs no constant. X and Z are divided by
// these before the Lab curve and multiplied by them after its inverse.
constexpr float whiteX = 0.950456f, whiteZ = 1.088754f;
constexpr float labOffset = SxLabCurve::offset;
// The inverse curve is a cube from this point up and a straight line below it. The line's slope is
// the cube's own slope here, 3 x (6 / 29)^2 = 108 / 841, so the curve has no kink.
constexpr float labInverseLimit = 0.20689655172413793f; // 6 / 29
constexpr float labInverseSlope = 0.12841854934601665f; // 108 / 841
// u' and v' of the same white: with n = 0.950456 + 15 + 3 x 1.088754 = 19.216718, u' is 4 x
// 0.950456 / n and v' is 9 / n. They must change together with whiteX and whiteZ, or greys would
// get a colour in Luv.
constexpr double whiteU = 0.19783940212891712, whiteV = 0.46834220078579497;
constexpr double degreesToRadians = 0.017453292519943295;
constexpr double radiansToDegrees = 57.29577951308232;
// Stretches lightness 0..100 over the byte range: 100 x 2.55 = 255.
constexpr float labLightnessToByte = 2.55f;

float labCurve (float t) noexcept { return SxLabCurve::formula (t); }
float labCurveInverse (float u) noexcept { return u >= labInverseLimit ? u * u * u : (u - labOffset) * labInverseSlope; }

// A row-major 3 x 3 matrix in double. It stays an aggregate so that the tables below can be
// constants written as plain numbers.
struct Matrix3
{
    double m[3][3];

    // Sums in double and rounds to float once per component. The inputs are taken by value, so an
    // output may be the same variable as an input.
    void apply (double a, double b, double c, float& o0, float& o1, float& o2) const noexcept
    {
        o0 = (float) (m[0][0] * a + m[0][1] * b + m[0][2] * c);
        o1 = (float) (m[1][0] * a + m[1][1] * b + m[1][2] * c);
        o2 = (float) (m[2][0] * a + m[2][1] * b + m[2][2] * c);
    }

    // Inverse by cofactors: the transposed cofactor matrix over the determinant. The determinant
    // must not be zero, as the division is not guarded.
    Matrix3 inverse() const noexcept
    {
        // The 2 x 2 determinant of rows r0, r1 and columns c0, c1. The minus signs of the
        // cofactors are added where it is used, in a checkerboard pattern.
        const auto cof = [this] (int r0, int r1, int c0, int c1) { return m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]; };
        const double a00 = cof (1, 2, 1, 2), a01 = -cof (1, 2, 0, 2), a02 = cof (1, 2, 0, 1);
        // Expansion along the first row, which reuses the three cofactors that also fill the first
        // column of the result.
        const double det = m[0][0] * a00 + m[0][1] * a01 + m[0][2] * a02;
        Matrix3 r {};
        r.m[0][0] = a00 / det;
        r.m[1][0] = a01 / det;
        r.m[2][0] = a02 / det;
        r.m[0][1] = -cof (0, 2, 1, 2) / det;
        r.m[1][1] = cof (0, 2, 0, 2) / det;
        r.m[2][1] = -cof (0, 2, 0, 1) / det;
        r.m[0][2] = cof (0, 1, 1, 2) / det;
        r.m[1][2] = -cof (0, 1, 0, 2) / det;
        r.m[2][2] = cof (0, 1, 0, 1) / det;
        return r;
    }
};

// In this matrix and the next four, the second and third rows sum to zero (to within rounding), so
// greys get no chroma: -0.147 - 0.289 + 0.436 = 0. Changing a single weight would tint greys.
constexpr Matrix3 yuvMatrix { { { 0.299, 0.587, 0.114 }, { -0.147, -0.289, 0.436 }, { 0.615, -0.515, -0.1 } } };
// Scaled for components in 0..1 and a result in byte levels: the first row sums to 219, which with
// the offset of 16 in rgbToYCbCr puts white at 235.
constexpr Matrix3 yCbCrMatrix { { { 65.481, 128.553, 24.966 }, { -37.797, -74.203, 112.0 }, { 112.0, -93.786, -18.214 } } };
constexpr Matrix3 jpegMatrix { { { 0.299, 0.587, 0.114 }, { -0.1687367, -0.331264, 0.5 }, { 0.5, -0.418688, -0.081312 } } };
constexpr Matrix3 yDbDrMatrix { { { 0.299, 0.587, 0.114 }, { -0.45, -0.883, 1.333 }, { -1.333, 1.116, 0.217 } } };
constexpr Matrix3 yiqMatrix { { { 0.299, 0.587, 0.114 }, { 0.595716, -0.274453, -0.321263 }, { 0.211456, -0.522591, 0.311135 } } };
// Each row sums to 1, so X = Y = Z gives three equal responses.
constexpr Matrix3 lmsMatrix { { { 0.7328, 0.4296, -0.1624 }, { -0.7036, 1.6975, 0.0061 }, { 0.003, 0.0136, 0.9834 } } };
// XYZ to linear sRGB. Besides Matrix3::apply, the eight- and sixteen-lane Lab decoders read these
// numbers directly, so the scalar and wide paths follow a change together.
constexpr Matrix3 srgbMatrix { { { 3.2406, -1.5372, -0.4986 }, { -0.9689, 1.8758, 0.0415 }, { 0.0557, -0.2040, 1.0570 } } };

// The backward matrices are derived from the forward ones instead of being typed in, so an edit to
// a forward matrix keeps its round trip intact.
struct Inverses
{
    Matrix3 yuv = yuvMatrix.inverse(), yCbCr = yCbCrMatrix.inverse(), jpeg = jpegMatrix.inverse(),
            yDbDr = yDbDrMatrix.inverse(), yiq = yiqMatrix.inverse(), lms = lmsMatrix.inverse();
};

const Inverses& inverses() noexcept
{
    // Built on the first call, once even when several threads arrive together, and read-only after
    // that.
    static const Inverses table;
    return table;
}

/** Hue of the largest component, in sixths before the factor 60 (shared by HSV and HSL). */
float hueOf (float r, float g, float b, float maximum, float range) noexcept
{
    float h;
    // The exact comparison is sound because maximum is one of the three components. range must be
    // above 0; both callers return earlier for greys. Adding 6 keeps hues just below red positive:
    // (1, 0, 0.5) gives -0.5 + 6 = 5.5, which is 330 degrees.
    if (r == maximum)
        h = (g - b) / range + (g < b ? 6.0f : 0.0f);
    else if (g == maximum)
        h = (b - r) / range + 2.0f;
    else
        h = (r - g) / range + 4.0f;
    return h * 60.0f;
}

/** The six-sector table of HSV and HSL. A sector past the last (a hue a hair below 0
    rounding up to 360) is the last one: its colour there equals that of sector 0. */
void fromSector (float h, float top, float chroma, float bottom, float& r, float& g, float& b) noexcept
{
    // Wraps any hue into one turn before dividing it into sectors: -30 becomes 330, which is
    // sector 5.5.
    const float sector = (h - std::floor (h / 360.0f) * 360.0f) / 60.0f;
    // The component between top and bottom. It rises through even sectors and falls through odd
    // ones: at 5.5 the absolute term is |5.5 - 4 - 1| = 0.5, so x lies halfway up the chroma.
    const float x = chroma * (1.0f - std::abs (sector - 2.0f * std::floor (sector / 2.0f) - 1.0f)) + bottom;
    switch (juce::jlimit (0, 5, sxTruncate (sector)))
    {
        case 0:  r = top; g = x; b = bottom; break;
        case 1:  r = x; g = top; b = bottom; break;
        case 2:  r = bottom; g = top; b = x; break;
        case 3:  r = bottom; g = x; b = top; break;
        case 4:  r = x; g = bottom; b = top; break;
        default: r = top; g = bottom; b = x; break;
    }
}

// Where the two pieces of srgbEncode meet: both give about 0.04045 here, so the switch between
// them leaves no visible jump.
constexpr double srgbLinearLimit = 0.0031306684425005883;
// This must stay larger than the error of each quick form. A value closer to a whole level than
// that error could truncate to the neighbouring byte, and only the formula can decide it.
constexpr double encodeMargin = 5.0e-4; // levels; the table and float forms stay within 4e-4

/** Linear sRGB of an XYZ colour; a negative component lifts all three to make it 0. */
void liftedLinearRgb (float x, float y, float z, float* c) noexcept
{
    srgbMatrix.apply (x, y, z, c[0], c[1], c[2]);
    // Subtracting the lowest component from all three keeps their differences: (-0.1, 0.3, 0.5)
    // becomes (0, 0.4, 0.6). Components above 1 are not limited here; the byte encoders saturate
    // them later.
    const float lowest = std::min ({ c[0], c[1], c[2] });
    if (lowest < 0.0f)
        for (int i = 0; i < 3; ++i)
            c[i] -= lowest;
}

// The sRGB transfer curve, with no upper limit: an input above 1 gives a result above 1. It is
// also the reference that SrgbEncodeToByte falls back on.
float srgbEncode (float v) noexcept
{
    return (double) v <= srgbLinearLimit ? (float) (12.92 * v) : (float) (1.055 * std::pow (v, 0.41666666f) - 0.055);
}

/** trunc (srgbEncode (v) x 255) kept to a byte, the power read from a table with linear
    steps (under 3e-4 of a level off the formula); values within encodeMargin of a whole
    level go to the formula, so every byte is the formula's. */
class SrgbEncodeToByte
{
public:
    SrgbEncodeToByte() noexcept
    {
        // Entry i holds the curved piece at i x 1.01 / 16384, already scaled to levels. The first
        // entries are below 0 (entry 0 is -14.025), but they are not used: the linear limit lies
        // at position 50.8. The loop runs one entry past steps so that the last index also has a
        // right neighbour.
        for (int i = 0; i <= steps + 1; ++i)
            level[(size_t) i] = (float) (255.0 * (1.055 * std::pow ((double) i * top / steps, 1.0 / 2.4) - 0.055));
        for (int i = 0; i <= steps; ++i)
        {
            // Stores both ends of a step next to each other, so that ofSixteen can fetch them as
            // one 64-bit element.
            levelPairs[2 * (size_t) i] = level[(size_t) i];
            levelPairs[2 * (size_t) i + 1] = level[(size_t) i + 1];
        }
        // One factor per power of two, from 2^-9 to 2^0: the first is 269.025 x 2^(-9 / 2.4),
        // about 20.0, and the last is 269.025 itself.
        for (int e = 0; e < octaves; ++e)
            octaveFactor[(size_t) e] = (float) (255.0 * 1.055 * std::pow (2.0, (firstExponent + e) / 2.4));
    }

    // Takes the cheapest route that still gives the formula's byte: the linear piece directly, 255
    // beyond the table, an interpolated value when it is clear of a level step, and the formula
    // otherwise.
    juce::uint8 operator() (float v) const noexcept
    {
        // Rounds in the same order as srgbEncode (v) * 255, so this branch needs no margin test.
        // Zero and negative values also end here.
        if ((double) v <= srgbLinearLimit)
            return sxTruncateToByte ((float) (12.92 * v) * 255.0f);
        // At 1.01 the curve already gives 256.1, so nothing beyond needs the table, and the index
        // below stays inside it.
        if (v > (float) top)
            return 255; // already a level past white
        // For v = 0.5 the position is 8110.89: entries 8110 and 8111 are mixed at 0.89, giving
        // about 187.52 and so the byte 187.
        const double position = (double) v * (steps / top);
        const auto i = (size_t) position;
        const double value = (double) level[i] + ((double) level[i + 1] - (double) level[i]) * (position - (double) i);
        constexpr double margin = encodeMargin;
        // The cast drops the decimals. The value is above 10 in this branch, so truncating toward
        // zero is the same as rounding down.
        const double fraction = value - (double) (long long) value;
        if (fraction > margin && fraction < 1.0 - margin)
            return value >= 255.0 ? (juce::uint8) 255 : (juce::uint8) value;
        // Too close to a whole level for the table's error, so the power is computed after all.
        return sxTruncateToByte (srgbEncode (v) * 255.0f);
    }

    // The tables are built on the first use and shared afterwards. Callers take the reference once
    // before their channel work, as the access itself tests whether the object exists.
    static const SrgbEncodeToByte& instance() noexcept
    {
        static const SrgbEncodeToByte encode;
        return encode;
    }

#if SX_LAB_CURVE_AVX2
    /** The bytes of eight values v >= 0 in float arithmetic, within 1e-3 of a level of the
        formula's value; lanes that land that near a level step are set in unsure, and
        their bytes are to be redone with operator(). */
    __attribute__ ((target ("avx2,fma"), always_inline)) inline __m256i ofEight (__m256 v, __m256& unsure) const noexcept
    {
        // v = 2^e m with m in [1, 2): 255 (1.055 v^(1 / 2.4) - 0.055) from the octave's factor
        // 255 x 1.055 x 2^(e / 2.4) and m^(1 / 2.4) by a polynomial in 2 m - 3 (a degree nine
        // Chebyshev fit, within 1.1e-7 with its float steps). Lanes below the first octave or
        // past white take other values below.
        const __m256i bits = _mm256_castps_si256 (v);
        // Keeps the mantissa bits and puts in the exponent of 1, which leaves m in [1, 2) whatever
        // the size of v.
        const __m256 m = _mm256_castsi256_ps (_mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi32 (0x007fffff)), _mm256_set1_epi32 (0x3f800000)));
        // Maps m to t = 2 m - 3 in [-1, 1), the interval the polynomial was fitted on.
        const __m256 t = _mm256_fmsub_ps (m, _mm256_set1_ps (2.0f), _mm256_set1_ps (3.0f));
        // Horner's scheme from the highest coefficient down, one fused step per degree.
        __m256 power = _mm256_set1_ps (rootPolynomial.back());
        for (int k = (int) rootPolynomial.size() - 2; k >= 0; --k)
            power = _mm256_fmadd_ps (power, t, _mm256_set1_ps (rootPolynomial[(size_t) k]));
        // The biased exponent counted from the first octave: v = 0.5 has exponent field 126, and
        // 126 - 118 gives octave 8.
        const __m256i octave = _mm256_sub_epi32 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (127 + firstExponent));
        // A permute looks at the low three bits of its index, so both halves of the table are read
        // and octaves above 7 take the second. Octave 8 reads entry 0 of that half, the factor
        // 201.54; less 14.025 this gives 187.52 for v = 0.5. Octaves outside 0..9 pick a
        // meaningless factor, and those lanes are replaced further down.
        const __m256 factor = _mm256_blendv_ps (_mm256_permutevar8x32_ps (_mm256_load_ps (octaveFactor.data()), octave),
                                                _mm256_permutevar8x32_ps (_mm256_load_ps (octaveFactor.data() + 8), octave),
                                                _mm256_castsi256_ps (_mm256_cmpgt_epi32 (octave, _mm256_set1_epi32 (7))));
        const __m256 curved = _mm256_fmsub_ps (factor, power, _mm256_set1_ps (255.0f * 0.055f));
        const __m256 straight = _mm256_mul_ps (v, _mm256_set1_ps (12.92f * 255.0f));
        // Lanes up to the limit take the straight piece. This covers everything below 2^-9 =
        // 0.00195, where the octave index would be negative.
        const __m256 value = _mm256_blendv_ps (curved, straight, _mm256_cmp_ps (v, _mm256_set1_ps ((float) srgbLinearLimit), _CMP_LE_OQ));
        const __m256 beyond = _mm256_cmp_ps (v, _mm256_set1_ps ((float) top), _CMP_GT_OQ); // past white: 255 for sure
        const __m256 stepFraction = _mm256_sub_ps (value, _mm256_floor_ps (value));
        const __m256 nearStep = _mm256_or_ps (_mm256_cmp_ps (stepFraction, _mm256_set1_ps ((float) encodeMargin), _CMP_LE_OQ),
                                              _mm256_cmp_ps (stepFraction, _mm256_set1_ps ((float) (1.0 - encodeMargin)), _CMP_GE_OQ));
        // Doubts are added to the mask instead of replacing it, since one mask collects the three
        // channels of a pixel. Lanes past white are left out: their byte is known to be 255.
        unsure = _mm256_or_ps (unsure, _mm256_andnot_ps (beyond, nearStep));
        // The curved value means nothing for lanes of 2 and more, so lanes past white get 255 by
        // the mask and not by the minimum.
        const __m256 clamped = _mm256_blendv_ps (_mm256_min_ps (value, _mm256_set1_ps (255.0f)), _mm256_set1_ps (255.0f), beyond);
        return _mm256_cvttps_epi32 (clamped);
    }

    /** ofEight for sixteen values (AVX-512); unsure gains bit k for lane k. */
    __attribute__ ((target ("avx512f"))) __m512i ofSixteen (__m512 v, __mmask16& unsure) const noexcept
    {
        // Clamped to steps so that the gathers stay inside levelPairs even for lanes past white,
        // whose result is overwritten below. This clamp is what makes the last pair of the table
        // necessary.
        const __m512 position = _mm512_min_ps (_mm512_mul_ps (v, _mm512_set1_ps ((float) (steps / top))), _mm512_set1_ps ((float) steps));
        const __m512i i = _mm512_cvttps_epi32 (position);
        const __m512 fraction = _mm512_sub_ps (position, _mm512_cvtepi32_ps (i));
        // Each step's two ends in one 64-bit load: half the loads of gathering them apart.
        const __m512 first = _mm512_castpd_ps (_mm512_i32gather_pd (_mm512_castsi512_si256 (i), levelPairs.data(), 8));
        // The gather takes eight 64-bit elements at a time, so the upper eight indices need a
        // second one. The scale of 8 is the size of a pair in bytes.
        const __m512 second = _mm512_castpd_ps (_mm512_i32gather_pd (_mm512_extracti64x4_epi64 (i, 1), levelPairs.data(), 8));
        // Splits the gathered pairs again: even positions are the left ends, and the odd ones, one
        // further on, are the right ends of each lane's step.
        const __m512i evens = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512 lo = _mm512_permutex2var_ps (first, evens, second);
        const __m512 hi = _mm512_permutex2var_ps (first, _mm512_add_epi32 (evens, _mm512_set1_epi32 (1)), second);
        // The interpolation of operator() in float. Its larger rounding error is covered by
        // encodeMargin.
        const __m512 curved = _mm512_add_ps (lo, _mm512_mul_ps (_mm512_sub_ps (hi, lo), fraction));
        const __m512 straight = _mm512_mul_ps (v, _mm512_set1_ps (12.92f * 255.0f));
        const __m512 value = _mm512_mask_blend_ps (_mm512_cmp_ps_mask (v, _mm512_set1_ps ((float) srgbLinearLimit), _CMP_LE_OQ), curved, straight);
        const __mmask16 beyond = _mm512_cmp_ps_mask (v, _mm512_set1_ps ((float) top), _CMP_GT_OQ);
        // Rounding toward minus infinity is the floor here, and the fraction is then tested as in
        // ofEight.
        const __m512 stepFraction = _mm512_sub_ps (value, _mm512_roundscale_ps (value, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        const __mmask16 nearStep = _mm512_cmp_ps_mask (stepFraction, _mm512_set1_ps ((float) encodeMargin), _CMP_LE_OQ)
                                 | _mm512_cmp_ps_mask (stepFraction, _mm512_set1_ps ((float) (1.0 - encodeMargin)), _CMP_GE_OQ);
        // Added to the caller's mask, which gathers the doubts of all three channels.
        unsure = (__mmask16) (unsure | (nearStep & ~beyond));
        const __m512 clamped = _mm512_mask_blend_ps (beyond, _mm512_min_ps (value, _mm512_set1_ps (255.0f)), _mm512_set1_ps (255.0f));
        return _mm512_cvttps_epi32 (clamped);
    }
#endif

private:
    // Table resolution. Fewer steps would increase the interpolation error that encodeMargin has
    // to cover.
    static constexpr int steps = 16384;
    // The table reaches slightly past white so that values just above 1 are still interpolated;
    // from here on the byte is 255.
    static constexpr double top = 1.01;
    std::array<float, steps + 2> level {};
    alignas (64) std::array<float, 2 * (steps + 1)> levelPairs {}; // level[i], level[i + 1] side by side

    // The eight-lane form's octaves: from 2^-9 (below the linear limit) up to 2.
    static constexpr int firstExponent = -9, octaves = 10;
    // Sixteen slots make two whole registers for the permutes; the ten octaves fill the first ones
    // and the rest stay 0. The aligned loads in ofEight need the alignment.
    alignas (32) std::array<float, 16> octaveFactor {};
    // Coefficients with the lowest power first. At t = 0, which is m = 1.5, only the first one
    // remains: 1.5^(1 / 2.4) = 1.18405.
    static constexpr std::array<float, 10> rootPolynomial { 1.184053540e+00f, 1.644518822e-01f, -1.598835178e-02f, 2.812762512e-03f, -6.057352293e-04f,
                                                            1.447144314e-04f, -3.626146281e-05f, 9.626194696e-06f, -3.310866305e-06f, 9.364771358e-07f };
};

/** Lab (floats) back to RGB bytes, each channel clamped: xyzToRgb's bytes. */
inline void labToRgbBytes (float l, float a, float b, juce::uint8* rgb) noexcept
{
    // Both the byte and the float image converters end here, so equal Lab values give equal RGB
    // bytes in both.
    const auto& encode = SrgbEncodeToByte::instance();
    float x, y, z, c[3];
    labToXyz (l, a, b, x, y, z);
    liftedLinearRgb (x, y, z, c);
    rgb[0] = encode (c[0]);
    rgb[1] = encode (c[1]);
    rgb[2] = encode (c[2]);
}
} // namespace

//==============================================================================
void rgbToYuv (float r, float g, float b, float& y, float& u, float& v) noexcept { yuvMatrix.apply (r, g, b, y, u, v); }
// Like the other matrix conversions below, this does not clamp: a triple with no matching colour
// gives components outside 0..1.
void yuvToRgb (float y, float u, float v, float& r, float& g, float& b) noexcept { inverses().yuv.apply (y, u, v, r, g, b); }

void rgbToYCbCr (float r, float g, float b, float& y, float& cb, float& cr) noexcept
{
    constexpr double lumaOffset = 16.0, chromaOffset = 128.0;
    // Written out instead of calling apply, so that the offsets are added in double before the
    // single rounding to float. White (1, 1, 1) gives 219 + 16 = 235 with both chromas at 128.
    const auto& m = yCbCrMatrix.m;
    y = (float) (m[0][0] * r + m[0][1] * g + m[0][2] * b + lumaOffset);
    cb = (float) (m[1][0] * r + m[1][1] * g + m[1][2] * b + chromaOffset);
    cr = (float) (m[2][0] * r + m[2][1] * g + m[2][2] * b + chromaOffset);
}

void yCbCrToRgb (float y, float cb, float cr, float& r, float& g, float& b) noexcept
{
    // The offsets must come off first, because the inverse matrix undoes the linear part alone.
    inverses().yCbCr.apply (y - 16.0f, cb - 128.0f, cr - 128.0f, r, g, b);
}

void rgbToJpegYCbCr (float r, float g, float b, float& y, float& cb, float& cr) noexcept
{
    jpegMatrix.apply (r, g, b, y, cb, cr);
    // Moves the chromas from -0.5..0.5 to 0..1, so a grey has 0.5 in both. Pure red gives cr = 0.5
    // + 0.5 = 1.
    cb += 0.5f;
    cr += 0.5f;
}

void jpegYCbCrToRgb (float y, float cb, float cr, float& r, float& g, float& b) noexcept
{
    inverses().jpeg.apply (y, cb - 0.5f, cr - 0.5f, r, g, b);
}

// The same matrix as the JPEG form without the shift by 0.5, so greys have chromas of 0.
void rgbToYPbPr (float r, float g, float b, float& y, float& pb, float& pr) noexcept { jpegMatrix.apply (r, g, b, y, pb, pr); }
void yPbPrToRgb (float y, float pb, float pr, float& r, float& g, float& b) noexcept { inverses().jpeg.apply (y, pb, pr, r, g, b); }
void rgbToYDbDr (float r, float g, float b, float& y, float& db, float& dr) noexcept { yDbDrMatrix.apply (r, g, b, y, db, dr); }
void yDbDrToRgb (float y, float db, float dr, float& r, float& g, float& b) noexcept { inverses().yDbDr.apply (y, db, dr, r, g, b); }
void rgbToYiq (float r, float g, float b, float& y, float& i, float& q) noexcept { yiqMatrix.apply (r, g, b, y, i, q); }
void yiqToRgb (float y, float i, float q, float& r, float& g, float& b) noexcept { inverses().yiq.apply (y, i, q, r, g, b); }

//==============================================================================
void rgbToHsv (float r, float g, float b, float& h, float& s, float& v) noexcept
{
    v = std::max ({ r, g, b });
    const float range = v - std::min ({ r, g, b });
    // Greys have no hue, and for black range / v would be 0 / 0. Written as a negation, the test
    // also sends a NaN range this way.
    if (! (range > 0.0f))
    {
        h = s = 0.0f;
        return;
    }
    // The colour (1, 0, 0.5) gives hue 330, saturation 1 and value 1; hsvToRgb turns these back
    // into the same colour through sector 5.5.
    h = hueOf (r, g, b, v, range);
    s = range / v;
}

void hsvToRgb (float h, float s, float v, float& r, float& g, float& b) noexcept
{
    // Chroma is the distance between the largest and the smallest component, so v - chroma is the
    // smallest.
    const float chroma = s * v;
    fromSector (h, v, chroma, v - chroma, r, g, b);
}

void rgbToHsl (float r, float g, float b, float& h, float& s, float& l) noexcept
{
    const float maximum = std::max ({ r, g, b }), minimum = std::min ({ r, g, b });
    l = (maximum + minimum) * 0.5f;
    const float range = maximum - minimum;
    // Returning here also protects the division below: with components in 0..1 and a range above
    // 0, l lies strictly between 0 and 1 and neither denominator is 0.
    if (! (range > 0.0f))
    {
        h = s = 0.0f;
        return;
    }
    h = hueOf (r, g, b, maximum, range);
    // Saturation is the range as a share of the largest one possible at this lightness. For (1,
    // 0.5, 0.5), l is 0.75 and the limit 2 - 1.5 = 0.5, so s = 0.5 / 0.5 = 1.
    s = l <= 0.5f ? range / (2.0f * l) : range / (2.0f - 2.0f * l);
}

void hslToRgb (float h, float s, float l, float& r, float& g, float& b) noexcept
{
    // Reverses the saturation formula of rgbToHsl, with the same split at 0.5: l = 0.75 and s = 1
    // give chroma 0.5, bottom 0.5 and top 1.
    const float chroma = (l <= 0.5f ? 2.0f * l : 2.0f - 2.0f * l) * s;
    const float bottom = l - chroma * 0.5f;
    fromSector (h, chroma + bottom, chroma, bottom, r, g, b);
}

void rgbToHsi (float r, float g, float b, float& h, float& s, float& i) noexcept
{
    i = (r + g + b) / 3.0f;
    // Black would divide by 0 in the saturation; a negative or NaN intensity is caught by the same
    // test.
    if (! (i > 0.0f))
    {
        h = s = 0.0f;
        return;
    }
    s = 1.0f - std::min ({ r, g, b }) / i;
    // The hue is the angle of the colour around the grey axis; 0.866 is half the square root of 3.
    // Pure green gives atan2 (0.866, -0.5) = 120 degrees. A grey gives atan2 (0, 0) = 0, so it
    // needs no case of its own.
    h = std::atan2 ((g - b) * 0.866025403784439f, (2.0f * r - g - b) * 0.5f) * (float) radiansToDegrees;
    // atan2 answers in -180..180; negative angles move up one turn into the range the other hue
    // formulas use.
    if (h < 0.0f)
        h += 360.0f;
}

void hsiToRgb (float h, float s, float i, float& r, float& g, float& b) noexcept
{
    // Brings any hue into one turn, since the three branches below assume it is not negative.
    h -= std::floor (h / 360.0f) * 360.0f;
    // The smallest component, from s = 1 - minimum / i.
    const float d = (1.0f - s) * i;
    // The leading component of a 120-degree sector, with the hue counted from the sector's start.
    // 60 - hue then stays within -60..60, where the cosine is at least 0.5, so the division is
    // sound. Hue 0 with s = 1 and i = 1 / 3 gives (1 / 3) x (1 + 1 / 0.5) = 1, pure red.
    const auto f = [s, i] (float hue)
    {
        return (float) ((double) i * (1.0 + (double) s * std::cos (hue * degreesToRadians) / std::cos ((60.0 - hue) * degreesToRadians)));
    };
    if (h < 120.0f)
    {
        // The order matters in each branch: the third component is what remains of the sum 3 i
        // once the other two are known.
        b = d;
        r = f (h);
        g = 3.0f * i - r - b;
    }
    else if (h < 240.0f)
    {
        r = d;
        g = f (h - 120.0f);
        b = 3.0f * i - r - g;
    }
    else
    {
        g = d;
        b = f (h - 240.0f);
        r = 3.0f * i - g - b;
    }
}

//==============================================================================
void xyzToRgb (float x, float y, float z, float& r, float& g, float& b) noexcept
{
    float c[3];
    // Negative components are lifted away before encoding; values above 1 pass through, so the
    // result may exceed 1.
    liftedLinearRgb (x, y, z, c);
    r = srgbEncode (c[0]);
    g = srgbEncode (c[1]);
    b = srgbEncode (c[2]);
}

void labToXyz (float l, float a, float b, float& x, float& y, float& z) noexcept
{
    // Reverses the three Lab equations, starting with fy because fx and fz are offsets from it. L
    // = 100 with a = b = 0 makes all three 1, and the result is the white point itself.
    const float fy = (l + 16.0f) / 116.0f, fx = a / 500.0f + fy, fz = fy - b / 200.0f;
    x = labCurveInverse (fx) * whiteX;
    y = labCurveInverse (fy);
    z = labCurveInverse (fz) * whiteZ;
}

void xyzToLuv (float x, float y, float z, float& l, float& u, float& v) noexcept
{
    // The common denominator of u' and v'. It is 0 for black, where both quotients would be 0 / 0;
    // they are set to 0 instead.
    const float n = x + 15.0f * y + 3.0f * z;
    const float uPrime = n > 0.0f ? 4.0f * x / n : 0.0f;
    const float vPrime = n > 0.0f ? 9.0f * y / n : 0.0f;
    l = 116.0f * labCurve (y) - 16.0f;
    // The colour is measured from the white's u' and v' and scaled by lightness, so u and v shrink
    // toward 0 in the dark.
    u = (float) (13.0 * l * (uPrime - whiteU));
    v = (float) (13.0 * l * (vPrime - whiteV));
}

void luvToXyz (float l, float u, float v, float& x, float& y, float& z) noexcept
{
    y = labCurveInverse ((l + 16.0f) / 116.0f);
    // Undoes the scaling by lightness. With l = 0 the division is skipped, as it would give
    // infinities or NaN.
    if (l != 0.0f)
    {
        u /= l;
        v /= l;
    }
    const float uPrime = (float) (u / 13.0 + whiteU), vPrime = (float) (v / 13.0 + whiteV);
    // u' and v' fix the ratios X / Y and Z / Y, which y then scales. For the white's own u' and v'
    // the two factors are 0.950456 and 1.088754.
    x = uPrime * 9.0f / (vPrime * 4.0f) * y;
    z = ((3.0f - 0.75f * uPrime) / vPrime - 5.0f) * y;
}

void xyzToLch (float x, float y, float z, float& l, float& c, float& h) noexcept
{
    float a, b;
    xyzToLab (x, y, z, l, a, b);
    // Chroma and hue are the polar form of a and b: a = 0, b = -10 gives chroma 10 and an angle of
    // -90, returned as 270.
    c = std::sqrt (a * a + b * b);
    h = (float) (std::atan2 (b, a) * radiansToDegrees);
    if (h < 0.0f)
        h += 360.0f;
}

void lchToXyz (float l, float c, float h, float& x, float& y, float& z) noexcept
{
    // Sine and cosine repeat each turn, so a hue outside 0..360 needs no wrapping here.
    const double angle = h * degreesToRadians;
    labToXyz (l, (float) (c * std::cos (angle)), (float) (c * std::sin (angle)), x, y, z);
}

void xyzToLms (float x, float y, float z, float& l, float& m, float& s) noexcept { lmsMatrix.apply (x, y, z, l, m, s); }
void lmsToXyz (float l, float m, float s, float& x, float& y, float& z) noexcept { inverses().lms.apply (l, m, s, x, y, z); }

namespace
{
// Common route of the four forward conversions: RGB to XYZ, then the given step. The intermediate
// values are locals and the inputs are copies, so outputs may overlap inputs.
template <typename Forward>
void viaXyz (float r, float g, float b, float& o0, float& o1, float& o2, Forward&& forward) noexcept
{
    float x, y, z;
    rgbToXyz (r, g, b, x, y, z);
    forward (x, y, z, o0, o1, o2);
}

// The way back for the same four spaces. As it ends in xyzToRgb, a colour with a negative linear
// component comes back lifted, not clamped.
template <typename Backward>
void fromXyz (float i0, float i1, float i2, float& r, float& g, float& b, Backward&& backward) noexcept
{
    float x, y, z;
    backward (i0, i1, i2, x, y, z);
    xyzToRgb (x, y, z, r, g, b);
}
} // namespace

void rgbToLab (float r, float g, float b, float& l, float& a, float& bOut) noexcept { viaXyz (r, g, b, l, a, bOut, xyzToLab); }
// Gives floats that may exceed 1. For saturated bytes the image converters use labToRgbBytes
// instead.
void labToRgb (float l, float a, float b, float& r, float& g, float& bOut) noexcept { fromXyz (l, a, b, r, g, bOut, labToXyz); }
void rgbToLuv (float r, float g, float b, float& l, float& u, float& v) noexcept { viaXyz (r, g, b, l, u, v, xyzToLuv); }
void luvToRgb (float l, float u, float v, float& r, float& g, float& b) noexcept { fromXyz (l, u, v, r, g, b, luvToXyz); }
void rgbToLch (float r, float g, float b, float& l, float& c, float& h) noexcept { viaXyz (r, g, b, l, c, h, xyzToLch); }
void lchToRgb (float l, float c, float h, float& r, float& g, float& b) noexcept { fromXyz (l, c, h, r, g, b, lchToXyz); }
void rgbToLms (float r, float g, float b, float& l, float& m, float& s) noexcept { viaXyz (r, g, b, l, m, s, xyzToLms); }
void lmsToRgb (float l, float m, float s, float& r, float& g, float& b) noexcept { fromXyz (l, m, s, r, g, b, lmsToXyz); }

//==============================================================================



namespace
{
// Levels: the double form of Lab bytes is off the float formula by under 5e-5, the float
// form by under 1e-3 (checked for every colour).
constexpr double levelMargin = 2.0e-4, floatLevelMargin = 1.0e-3;

/** True when the float formula, computed exactly, truncates to the same level as value
    (a value below 0 goes to the formula too: none of L, a + 128, b + 128 gets there).
    The curve's table form is off by far less than the margin in any byte. */
bool clearOfLevelStep (double value) noexcept
{
    // 187.5 is clear, but 187.0001 is not: its fraction of 0.0001 is inside the margin, and the
    // exact value could lie on the other side of 187. A negative value has a fraction of 0 or less
    // and so fails the first comparison.
    const double fraction = value - (double) (long long) value;
    return fraction > levelMargin && fraction < 1.0 - levelMargin;
}

juce::uint8 truncatedByte (double value) noexcept
{
    // Clamps before the cast, which would be undefined for a value outside the byte's range. NaN
    // fails the first comparison and gives 0.
    return value > 0.0 ? (value >= 255.0 ? (juce::uint8) 255 : (juce::uint8) value) : (juce::uint8) 0;
}

/** Eight (or sixteen) pixels from in to out by a wide form, the lanes it was unsure
    of redone one by one; out is written last, as it may be in. */
template <int pixels = 8, typename Wide, typename One>
void redoUnsureLanes (Wide&& wide, One&& one, const juce::uint8* in, juce::uint8* out) noexcept
{
    // The results wait here because out may be in: the doubtful lanes must still read their source
    // pixels after the wide form has run.
    alignas (64) juce::uint8 words[4 * pixels];
    // Clearing the lowest set bit visits just the doubtful lanes: a mask of 0110 handles lane 1,
    // then lane 2.
    for (int unsure = wide (in, words); unsure != 0; unsure &= unsure - 1)
    {
        const int lane = std::countr_zero ((unsigned) unsure);
        one (in + 4 * lane, words + 4 * lane);
    }
    std::memcpy (out, words, sizeof (words));
}

#if SX_LAB_CURVE_AVX2
/** A group of eight of which the wide form doubted some lanes (bit k for pixel k), with the
    source's bytes: the target may be the source, and is written before the lanes are redone. */
struct DoubtfulEight
{
    // Aligned for the aligned store in rowByEights.
    alignas (32) juce::uint8 pixels[32];
    // x is the column of the group's first pixel, so lane k belongs to column x + k.
    int x, lanes;
};

/** A row eight pixels at a time through eight (pixels in, words out, doubtful lanes noted),
    the doubtful lanes redone by one after each stretch of the row (a call inside the loop
    would cost every group the registers it clobbers), the tail by one. */
template <typename Eight, typename One>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void rowByEights (const juce::uint8* in, juce::uint8* out, int width, Eight&& eight,
                                                                               One&& one) noexcept
{
    // Pixels per stretch. It must be a multiple of 8, and it bounds the notes: 512 / 8 = 64
    // groups, so even if each one is doubtful the array holds them.
    constexpr int stretch = 512;
    std::array<DoubtfulEight, stretch / 8> doubtful;
    int x = 0;
    while (x + 8 <= width)
    {
        // Rounds what remains down to whole groups. A width of 1003 gives stretches of 512 and 488
        // pixels and leaves 3 for the tail.
        const int end = x + std::min (stretch, (width - x) / 8 * 8);
        size_t count = 0;
        for (; x < end; x += 8)
        {
            const __m256i pixels = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in + 4 * x));
            int lanes = 0;
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + 4 * x), eight (pixels, lanes));
            // Noted every time and kept only when doubted: no branch the grain would mispredict.
            _mm256_store_si256 (reinterpret_cast<__m256i*> (doubtful[count].pixels), pixels);
            // The slot at count is always free to write: count is at most the number of groups
            // already done in this stretch, so it is below 64 here.
            doubtful[count].x = x;
            doubtful[count].lanes = lanes;
            // A group without doubts leaves count as it was, and the next group overwrites its
            // note.
            count += lanes != 0 ? 1 : 0;
        }
        for (size_t k = 0; k < count; ++k)
            for (int lanes = doubtful[k].lanes; lanes != 0; lanes &= lanes - 1)
            {
                const int lane = std::countr_zero ((unsigned) lanes);
                // Reads the saved source pixels and not the row: when the conversion is in place,
                // the row already holds converted words.
                one (doubtful[k].pixels + 4 * lane, out + 4 * (doubtful[k].x + lane));
            }
    }
    for (; x < width; ++x)
        one (in + 4 * x, out + 4 * x);
}
#endif

/** The formula's Lab bytes of one pixel (alpha carried over); greys come whole from a table. */
class LabBytes
{
public:
    // The tables are built on the first call and shared by all the Lab encoders from then on.
    static const LabBytes& instance()
    {
        static const LabBytes tables;
        return tables;
    }

    // Gives the formula's bytes at less cost: greys from their table, other colours through the
    // curve's table, and the full formula when one of the three values is too close to a level
    // step.
    void ofPixel (const juce::uint8* in, juce::uint8* out) const noexcept
    {
        out[0] = in[0]; // the source may be the target: alpha is read before the colour is written
        if (in[1] == in[2] && in[2] == in[3])
        {
            // The bytes were packed from bit 8 upward, so the three shifts take out L, a and b in
            // turn.
            const auto grey = greys[in[1]];
            out[1] = (juce::uint8) (grey >> 8);
            out[2] = (juce::uint8) (grey >> 16);
            out[3] = (juce::uint8) (grey >> 24);
            return;
        }
        float cx, cy, cz;
        bytesToXyz (in + 1, cx, cy, cz);
        // X and Z are divided by the white first, because the Lab curve works on values relative
        // to it.
        const double fx = curve.approximate (cx / whiteX), fy = curve.approximate (cy), fz = curve.approximate (cz / whiteZ);
        const double l = (116.0 * fy - 16.0) * labLightnessToByte, a = (fx - fy) * 500.0 + 128.0, b = (fy - fz) * 200.0 + 128.0;
        // One doubtful channel sends all three to the formula, which recomputes them together from
        // the XYZ already at hand.
        if (clearOfLevelStep (l) && clearOfLevelStep (a) && clearOfLevelStep (b))
        {
            out[1] = truncatedByte (l);
            out[2] = truncatedByte (a);
            out[3] = truncatedByte (b);
            return;
        }
        formula (cx, cy, cz, out + 1);
    }

#if SX_LAB_CURVE_AVX2
    /** The Lab words of eight pixels (alpha carried over) with float arithmetic throughout:
        a cube root from a first guess and one Newton step, XYZ from float tables. That lands
        within 1e-3 of a level of the formula's value (checked for every colour), so a value
        clear of a level step truncates to the formula's byte; the lanes that are not (bit k
        for pixel k) go to doubtful, for ofPixel. */
    __attribute__ ((target ("avx2,fma"), always_inline)) inline __m256i wordsOfEight (__m256i pixels, int& doubtful) const noexcept
    {
        const __m256i low = _mm256_set1_epi32 (0xff);
        // Loaded on this little-endian platform, a pixel's first byte, alpha, is the lowest eight
        // bits of its word, followed by red, green and blue.
        const __m256i r = _mm256_and_si256 (_mm256_srli_epi32 (pixels, 8), low), g = _mm256_and_si256 (_mm256_srli_epi32 (pixels, 16), low),
                      b = _mm256_srli_epi32 (pixels, 24);
        const __m256 lr = _mm256_i32gather_ps (linear.data(), r, 4), lg = _mm256_i32gather_ps (linear.data(), g, 4),
                     lb = _mm256_i32gather_ps (linear.data(), b, 4);
        // Row k of the matrix times the linear colour. The matrix already contains the division by
        // the white, so the result goes straight into the curve.
        const auto row = [&] (int k) __attribute__ ((target ("avx2")))
        {
            const float* m = matrix.data() + 3 * k;
            return _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (m[0]), lr), _mm256_mul_ps (_mm256_set1_ps (m[1]), lg)),
                                  _mm256_mul_ps (_mm256_set1_ps (m[2]), lb));
        };
        const __m256 fx = curveOfEight (row (0)), fy = curveOfEight (row (1)), fz = curveOfEight (row (2));
        const __m256 l = _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (116.0f), fy), _mm256_set1_ps (16.0f)),
                                        _mm256_set1_ps (labLightnessToByte));
        const __m256 a = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (fx, fy), _mm256_set1_ps (500.0f)), _mm256_set1_ps (128.0f));
        const __m256 bb = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (fy, fz), _mm256_set1_ps (200.0f)), _mm256_set1_ps (128.0f));

        // The float counterpart of clearOfLevelStep with the answer reversed and a wider margin,
        // since float arithmetic errs more. Negative values count as unclear and go to ofPixel.
        const auto unclear = [&] (__m256 v) __attribute__ ((target ("avx2")))
        {
            const __m256 fraction = _mm256_sub_ps (v, _mm256_floor_ps (v));
            return _mm256_or_ps (_mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_LT_OQ),
                                 _mm256_or_ps (_mm256_cmp_ps (fraction, _mm256_set1_ps ((float) floatLevelMargin), _CMP_LE_OQ),
                                               _mm256_cmp_ps (fraction, _mm256_set1_ps ((float) (1.0 - floatLevelMargin)), _CMP_GE_OQ)));
        };
        // Clamps to 0..255 before truncating, so a byte cannot spill into its neighbour when the
        // words are put together.
        const auto toByte = [&] (__m256 v) __attribute__ ((target ("avx2")))
        {
            return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f)));
        };
        __m256i words = _mm256_or_si256 (_mm256_or_si256 (_mm256_and_si256 (pixels, low), _mm256_slli_epi32 (toByte (l), 8)),
                                         _mm256_or_si256 (_mm256_slli_epi32 (toByte (a), 16), _mm256_slli_epi32 (toByte (bb), 24)));
        __m256 unsure = _mm256_or_ps (unclear (l), _mm256_or_ps (unclear (a), unclear (bb)));
        // A photograph's grain leaves few exact greys: their table is read only for those there are.
        const __m256i grey = _mm256_and_si256 (_mm256_cmpeq_epi32 (r, g), _mm256_cmpeq_epi32 (g, b));
        // The test is true when at least one lane has three equal components; without any, the
        // gather is skipped.
        if (! _mm256_testz_si256 (grey, grey))
        {
            const __m256i greyWords = _mm256_or_si256 (_mm256_and_si256 (pixels, low),
                                                       _mm256_i32gather_epi32 (reinterpret_cast<const int*> (greys.data()), r, 4));
            // Grey lanes take the table's word with the source's alpha added in the low byte,
            // which the table leaves at 0.
            words = _mm256_blendv_epi8 (words, greyWords, grey);
            // Table words are final, so grey lanes lose their doubt. Without this, greys would be
            // redone one by one, as their a and b lie right on a level step.
            unsure = _mm256_andnot_ps (_mm256_castsi256_ps (grey), unsure);
        }
        doubtful = _mm256_movemask_ps (unsure);
        return words;
    }

    /** ofEight for sixteen pixels (AVX-512), the same float steps lane by lane. */
    __attribute__ ((target ("avx512f"))) int ofSixteen (const juce::uint8* in, juce::uint8* out) const noexcept
    {
        // The unaligned load and store allow any column of a row as the start.
        const __m512i pixels = _mm512_loadu_si512 (in);
        const __m512i low = _mm512_set1_epi32 (0xff);
        const __m512i r = _mm512_and_si512 (_mm512_srli_epi32 (pixels, 8), low), g = _mm512_and_si512 (_mm512_srli_epi32 (pixels, 16), low),
                      b = _mm512_srli_epi32 (pixels, 24);
        const __m512 lr = _mm512_i32gather_ps (r, linear.data(), 4), lg = _mm512_i32gather_ps (g, linear.data(), 4),
                     lb = _mm512_i32gather_ps (b, linear.data(), 4);
        const auto row = [&] (int k) __attribute__ ((target ("avx512f")))
        {
            const float* m = matrix.data() + 3 * k;
            return _mm512_add_ps (_mm512_add_ps (_mm512_mul_ps (_mm512_set1_ps (m[0]), lr), _mm512_mul_ps (_mm512_set1_ps (m[1]), lg)),
                                  _mm512_mul_ps (_mm512_set1_ps (m[2]), lb));
        };
        // From here the steps are those of wordsOfEight, with the same margin, so a lane that is
        // not doubted gives the same byte on either path.
        const __m512 fx = curveOfSixteen (row (0)), fy = curveOfSixteen (row (1)), fz = curveOfSixteen (row (2));
        const __m512 l = _mm512_mul_ps (_mm512_sub_ps (_mm512_mul_ps (_mm512_set1_ps (116.0f), fy), _mm512_set1_ps (16.0f)),
                                        _mm512_set1_ps (labLightnessToByte));
        const __m512 a = _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (fx, fy), _mm512_set1_ps (500.0f)), _mm512_set1_ps (128.0f));
        const __m512 bb = _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (fy, fz), _mm512_set1_ps (200.0f)), _mm512_set1_ps (128.0f));

        const auto unclear = [&] (__m512 v) __attribute__ ((target ("avx512f")))
        {
            const __m512 fraction = _mm512_sub_ps (v, _mm512_roundscale_ps (v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
            return (__mmask16) (_mm512_cmp_ps_mask (v, _mm512_setzero_ps(), _CMP_LT_OQ)
                                | _mm512_cmp_ps_mask (fraction, _mm512_set1_ps ((float) floatLevelMargin), _CMP_LE_OQ)
                                | _mm512_cmp_ps_mask (fraction, _mm512_set1_ps ((float) (1.0 - floatLevelMargin)), _CMP_GE_OQ));
        };
        const auto toByte = [&] (__m512 v) __attribute__ ((target ("avx512f")))
        {
            return _mm512_cvttps_epi32 (_mm512_min_ps (_mm512_max_ps (v, _mm512_setzero_ps()), _mm512_set1_ps (255.0f)));
        };
        // Lane masks replace the blends of the eight-lane form, and the grey table is read for
        // each group without a test first.
        const __mmask16 grey = _mm512_cmpeq_epi32_mask (r, g) & _mm512_cmpeq_epi32_mask (g, b);
        __m512i words = _mm512_or_si512 (_mm512_or_si512 (_mm512_and_si512 (pixels, low), _mm512_slli_epi32 (toByte (l), 8)),
                                         _mm512_or_si512 (_mm512_slli_epi32 (toByte (a), 16), _mm512_slli_epi32 (toByte (bb), 24)));
        // Lanes outside the mask keep the words computed above; grey lanes get alpha joined with
        // their table word.
        words = _mm512_mask_or_epi32 (words, grey, _mm512_and_si512 (pixels, low),
                                      _mm512_i32gather_epi32 (r, reinterpret_cast<const int*> (greys.data()), 4));
        // redoUnsureLanes passes a separate buffer as out, so the source stays readable for the
        // lanes returned as doubtful.
        _mm512_storeu_si512 (out, words);
        return (int) (__mmask16) (~grey & (unclear (l) | unclear (a) | unclear (bb)));
    }
#endif

private:
    // Fills the tables by running the scalar routines themselves, so the wide forms start from the
    // same numbers as the single-pixel path.
    LabBytes() noexcept
    {
        for (int v = 0; v < 256; ++v)
        {
            const juce::uint8 rgb[3] { (juce::uint8) v, (juce::uint8) v, (juce::uint8) v };
            float cx, cy, cz;
            bytesToXyz (rgb, cx, cy, cz);
            juce::uint8 lab[3];
            formula (cx, cy, cz, lab);
            // The low byte stays 0, the place where the wide forms insert the pixel's alpha.
            greys[(size_t) v] = ((juce::uint32) lab[0] << 8) | ((juce::uint32) lab[1] << 16) | ((juce::uint32) lab[2] << 24);
            linear[(size_t) v] = (float) linearOfByte ((juce::uint8) v);
        }
        // The XYZ matrix's columns are the primaries' XYZ (a full byte is linear 1); the
        // whites are folded into its first and last rows.
        for (int c = 0; c < 3; ++c)
        {
            // With one channel full and the others 0, bytesToXyz returns one column of the matrix:
            // c = 0 fills entries 0, 3 and 6 from pure red.
            juce::uint8 primary[3] {};
            primary[c] = 255;
            float cx, cy, cz;
            bytesToXyz (primary, cx, cy, cz);
            matrix[(size_t) c] = cx / whiteX;
            matrix[(size_t) (3 + c)] = cy;
            matrix[(size_t) (6 + c)] = cz / whiteZ;
        }
    }

    // The reference for each Lab byte written here: the quicker routes must agree with it or hand
    // over to it. A colour with fx = fy = fz gets 128 for both a and b.
    static void formula (float cx, float cy, float cz, juce::uint8* lab) noexcept
    {
        const float fx = labCurve (cx / whiteX), fy = labCurve (cy), fz = labCurve (cz / whiteZ);
        lab[0] = sxTruncateToByte ((116.0f * fy - 16.0f) * labLightnessToByte);
        lab[1] = sxTruncateToByte ((fx - fy) * 500.0f + 128.0f);
        lab[2] = sxTruncateToByte ((fy - fz) * 200.0f + 128.0f);
    }

#if SX_LAB_CURVE_AVX2
    /** The curve to within 5e-7 (relative) for 0 <= t < 2. */
    __attribute__ ((target ("avx2,fma"), always_inline)) static inline __m256 curveOfEight (__m256 t) noexcept
    {
        const __m256 reciprocal = SxLabCurve::reciprocalRootOfEight (t);
        // With r close to t^(-1/3), t x r x r is t^(1/3), which avoids a division.
        const __m256 root = _mm256_mul_ps (_mm256_mul_ps (t, reciprocal), reciprocal);
        const __m256 toe = _mm256_add_ps (_mm256_mul_ps (t, _mm256_set1_ps (SxLabCurve::slope)), _mm256_set1_ps (labOffset));
        // Both pieces are computed for every lane and one is picked; lanes below epsilon take the
        // straight toe whatever the root came out as.
        return _mm256_blendv_ps (toe, root, _mm256_cmp_ps (t, _mm256_set1_ps (SxLabCurve::epsilon), _CMP_GE_OQ));
    }

    /** curveOfEight for sixteen values. */
    __attribute__ ((target ("avx512f"))) static __m512 curveOfSixteen (__m512 t) noexcept
    {
        // A second output of rootOfSixteen that is not needed here.
        __m512 reciprocal;
        const __m512 root = SxLabCurve::rootOfSixteen (t, reciprocal);
        const __m512 toe = _mm512_add_ps (_mm512_mul_ps (t, _mm512_set1_ps (SxLabCurve::slope)), _mm512_set1_ps (labOffset));
        return _mm512_mask_blend_ps (_mm512_cmp_ps_mask (t, _mm512_set1_ps (SxLabCurve::epsilon), _CMP_GE_OQ), toe, root);
    }
#endif

    const SxLabCurve& curve = SxLabCurve::instance();
    std::array<juce::uint32, 256> greys {}; // (0, L, a, b) bytes of each grey, kept whole from the formula: a = b = 128 sits on a level step
    // Linear light of each byte value, in float for the gathers.
    std::array<float, 256> linear {};
    // Row-major: entry 3 k + c is the share of channel c in component k, with the white already
    // divided out.
    std::array<float, 9> matrix {};
};

#if SX_LAB_CURVE_AVX2
// Requires a processor with AVX2 and FMA; convertPixels calls it after checking. Any width works,
// including 0 and less than 8, as the tail goes through ofPixel.
__attribute__ ((target ("avx2,fma"))) void labBytesRowAvx2 (const juce::uint8* in, juce::uint8* out, int width) noexcept
{
    const auto& lab = LabBytes::instance();
    rowByEights (
        in, out, width, [&lab] (__m256i pixels, int& doubtful) __attribute__ ((target ("avx2,fma"), always_inline)) { return lab.wordsOfEight (pixels, doubtful); },
        [&lab] (const juce::uint8* pixel, juce::uint8* target) { lab.ofPixel (pixel, target); });
}
#endif

/** Every pixel of the area both images share: sixteen at a time where the processor allows
    (the lanes that form doubts redone by one), the rest of the row by eightRow on the AVX2
    tier, otherwise one by one. */
template <typename Sixteen, typename EightRow, typename One>
void convertPixels (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, Sixteen&& sixteen, EightRow&& eightRow, One&& one) noexcept
{
    // Images of different sizes share their top left area; pixels of the target outside it keep
    // their values.
    const int width = std::min (source.width, target.width), height = std::min (source.height, target.height);
    if (source.pixels == nullptr || target.pixels == nullptr || width <= 0 || height <= 0)
        return;

#if SX_LAB_CURVE_AVX2
    const bool eightAtATime = sxAvx2LoopsRun();
    // The sixteen-lane path also requires the AVX2 tier, because the rest of each row is always
    // left to eightRow.
    const bool sixteenAtATime = eightAtATime && sxAvx512LoopsRun();
#endif
    // Rows do not depend on each other and each one is written by a single band, so bands may run
    // in any order or at once. Source and target may be the same image, since a pixel's source is
    // read or saved before it is overwritten.
    sxParallelRows (height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* in = source.getLine (y);
            auto* out = target.getLine (y);
            int x = 0;
#if SX_LAB_CURVE_AVX2
            // A width of 1003 gives 62 groups of sixteen, 992 pixels, and leaves 11 for eightRow:
            // one group of eight and three single pixels.
            if (sixteenAtATime)
                for (; x + 16 <= width; x += 16, in += 64, out += 64)
                    redoUnsureLanes<16> (sixteen, one, in, out);
            if (eightAtATime)
            {
                eightRow (in, out, width - x);
                // eightRow has finished the row, tail included, so the single-pixel loop below
                // must not run.
                continue;
            }
#endif
            for (; x < width; ++x, in += 4, out += 4)
                one (in, out);
        }
    });
}
} // namespace

void toLabBytes (const SxImageRgbaBytes& image, SxImageRgbaBytes& target) noexcept
{
    // Fetched before the parallel loop, so the tables are built once on the calling thread and the
    // bands only read them.
    const auto& lab = LabBytes::instance();
    const auto one = [&lab] (const juce::uint8* in, juce::uint8* out) { lab.ofPixel (in, out); };
#if SX_LAB_CURVE_AVX2
    convertPixels (
        image, target, [&lab] (const juce::uint8* in, juce::uint8* out) { return lab.ofSixteen (in, out); },
        labBytesRowAvx2, one);
#else
    // The two wide forms are never called in this build, so null pointers fill their places.
    convertPixels (image, target, nullptr, nullptr, one);
#endif
}

namespace
{
void rgbBytesOfLabPixel (const juce::uint8* in, juce::uint8* out) noexcept
{
    // Alpha is copied first and the colour is passed on by value, so out may be in.
    out[0] = in[0];
    // Reverses the byte scaling of the encoder: bytes 255, 128, 128 mean L = 100 and a = b = 0,
    // which is white.
    labToRgbBytes ((float) in[1] / labLightnessToByte, (float) in[2] - 128.0f, (float) in[3] - 128.0f, out + 1);
}

#if SX_LAB_CURVE_AVX2
/** x / d as the division rounds it, from the reciprocal r = 1 / d and one correction of
    the product: holds for every Lab byte's division here (checked for all 256 of each). */
__attribute__ ((target ("avx2,fma"), always_inline)) inline __m256 quotientOfEight (__m256 x, float d, float r) noexcept
{
    // x times the rounded reciprocal can miss the true quotient by its last bit. The next step
    // computes the remainder x - q d with a single rounding and adds its share r x remainder to q.
    const __m256 q = _mm256_mul_ps (x, _mm256_set1_ps (r));
    return _mm256_fmadd_ps (_mm256_fnmadd_ps (q, _mm256_set1_ps (d), x), _mm256_set1_ps (r), q);
}

/** rgbBytesOfLabPixel's words for eight pixels: labToXyz and the matrix with the same float
    and double steps lane by lane, the encoding in float; the lanes (bit k for pixel k)
    that must be redone with rgbBytesOfLabPixel go to doubtful. */
__attribute__ ((target ("avx2,fma"), always_inline)) inline __m256i rgbWordsOfEightLab (__m256i pixels, int& doubtful) noexcept
{
    const __m256i low = _mm256_set1_epi32 (0xff);
    // One byte of each pixel word as floats; shifts 8, 16 and 24 select L, a and b.
    const auto channel = [&] (int shift) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (pixels, shift), low));
    };
    const auto over = [] (float d) { return 1.0f / d; };
    const __m256 l = quotientOfEight (channel (8), labLightnessToByte, over (labLightnessToByte));
    const __m256 a = _mm256_sub_ps (channel (16), _mm256_set1_ps (128.0f)), b = _mm256_sub_ps (channel (24), _mm256_set1_ps (128.0f));

    // The equations of labToXyz in the same order, so that the rounding follows the scalar path.
    const __m256 fy = quotientOfEight (_mm256_add_ps (l, _mm256_set1_ps (16.0f)), 116.0f, over (116.0f));
    const __m256 fx = _mm256_add_ps (quotientOfEight (a, 500.0f, over (500.0f)), fy);
    const __m256 fz = _mm256_sub_ps (fy, quotientOfEight (b, 200.0f, over (200.0f)));
    const auto inverse = [&] (__m256 u) __attribute__ ((target ("avx2")))
    {
        const __m256 cube = _mm256_mul_ps (_mm256_mul_ps (u, u), u);
        const __m256 toe = _mm256_mul_ps (_mm256_sub_ps (u, _mm256_set1_ps (labOffset)), _mm256_set1_ps (labInverseSlope));
        // Both pieces of labCurveInverse are computed, and the comparison chooses for each lane.
        return _mm256_blendv_ps (toe, cube, _mm256_cmp_ps (u, _mm256_set1_ps (labInverseLimit), _CMP_GE_OQ));
    };
    const __m256 x = _mm256_mul_ps (inverse (fx), _mm256_set1_ps (whiteX)), y = inverse (fy),
                 z = _mm256_mul_ps (inverse (fz), _mm256_set1_ps (whiteZ));

    __m256 c[3];
    const auto& m = srgbMatrix.m;
    // Matrix3::apply works in double, so the eight floats are widened into two halves of four to
    // reproduce its results.
    const __m256d xd[2] = { _mm256_cvtps_pd (_mm256_castps256_ps128 (x)), _mm256_cvtps_pd (_mm256_extractf128_ps (x, 1)) };
    const __m256d yd[2] = { _mm256_cvtps_pd (_mm256_castps256_ps128 (y)), _mm256_cvtps_pd (_mm256_extractf128_ps (y, 1)) };
    const __m256d zd[2] = { _mm256_cvtps_pd (_mm256_castps256_ps128 (z)), _mm256_cvtps_pd (_mm256_extractf128_ps (z, 1)) };
    for (int k = 0; k < 3; ++k)
    {
        __m128 half[2];
        // Products and sums are separate steps in the order of Matrix3::apply, with one rounding
        // to float at the end.
        for (int h = 0; h < 2; ++h)
            half[h] = _mm256_cvtpd_ps (_mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (m[k][0]), xd[h]), _mm256_mul_pd (_mm256_set1_pd (m[k][1]), yd[h])),
                                                      _mm256_mul_pd (_mm256_set1_pd (m[k][2]), zd[h])));
        c[k] = _mm256_insertf128_ps (_mm256_castps128_ps256 (half[0]), half[1], 1);
    }
    // Zero is included in the minimum, so the subtraction changes nothing unless a component is
    // negative. That is the condition of liftedLinearRgb without a branch.
    const __m256 lowest = _mm256_min_ps (_mm256_min_ps (c[0], _mm256_min_ps (c[1], c[2])), _mm256_setzero_ps());
    __m256 unsure = _mm256_setzero_ps();
    const auto& encode = SrgbEncodeToByte::instance();
    // Starts with the source's alpha in the low byte; the loop then places channel k in byte k +
    // 1.
    __m256i words = _mm256_and_si256 (pixels, low);
    for (int k = 0; k < 3; ++k)
        words = _mm256_or_si256 (words, _mm256_slli_epi32 (encode.ofEight (_mm256_sub_ps (c[k], lowest), unsure), 8 * (k + 1)));
    // A pixel is doubtful as soon as one of its three channels is, and it is then redone whole.
    doubtful = _mm256_movemask_ps (unsure);
    return words;
}

__attribute__ ((target ("avx2,fma"))) void rgbBytesOfLabRowAvx2 (const juce::uint8* in, juce::uint8* out, int width) noexcept
{
    // Single pixels, in the tail and in doubtful lanes, go through rgbBytesOfLabPixel, the scalar
    // form that the wide one reproduces.
    rowByEights (in, out, width, [&] (__m256i pixels, int& doubtful) __attribute__ ((target ("avx2,fma"), always_inline)) { return rgbWordsOfEightLab (pixels, doubtful); },
                 rgbBytesOfLabPixel);
}

/** rgbWordsOfEightLab for sixteen pixels (AVX-512), the same steps lane by lane. */
__attribute__ ((target ("avx512f"))) int rgbBytesOfSixteenLab (const juce::uint8* in, juce::uint8* out) noexcept
{
    const __m512i pixels = _mm512_loadu_si512 (in);
    const __m512i low = _mm512_set1_epi32 (0xff);
    const auto channel = [&] (int shift) __attribute__ ((target ("avx512f")))
    {
        return _mm512_cvtepi32_ps (_mm512_and_si512 (_mm512_srli_epi32 (pixels, shift), low));
    };
    // Divides directly here, so the correction of quotientOfEight is not needed.
    const __m512 l = _mm512_div_ps (channel (8), _mm512_set1_ps (labLightnessToByte));
    const __m512 a = _mm512_sub_ps (channel (16), _mm512_set1_ps (128.0f)), b = _mm512_sub_ps (channel (24), _mm512_set1_ps (128.0f));

    const __m512 fy = _mm512_div_ps (_mm512_add_ps (l, _mm512_set1_ps (16.0f)), _mm512_set1_ps (116.0f));
    const __m512 fx = _mm512_add_ps (_mm512_div_ps (a, _mm512_set1_ps (500.0f)), fy);
    const __m512 fz = _mm512_sub_ps (fy, _mm512_div_ps (b, _mm512_set1_ps (200.0f)));
    const auto inverse = [&] (__m512 u) __attribute__ ((target ("avx512f")))
    {
        const __m512 cube = _mm512_mul_ps (_mm512_mul_ps (u, u), u);
        const __m512 toe = _mm512_mul_ps (_mm512_sub_ps (u, _mm512_set1_ps (labOffset)), _mm512_set1_ps (labInverseSlope));
        return _mm512_mask_blend_ps (_mm512_cmp_ps_mask (u, _mm512_set1_ps (labInverseLimit), _CMP_GE_OQ), toe, cube);
    };
    const __m512 x = _mm512_mul_ps (inverse (fx), _mm512_set1_ps (whiteX)), y = inverse (fy),
                 z = _mm512_mul_ps (inverse (fz), _mm512_set1_ps (whiteZ));

    // Goes through integer casts because taking out the upper 256 bits as floats needs an
    // instruction set beyond AVX512F, the only one this function enables.
    const auto half = [&] (__m512 v, int h) __attribute__ ((target ("avx512f")))
    {
        const __m512i bits = _mm512_castps_si512 (v);
        return _mm512_cvtps_pd (_mm256_castsi256_ps (h == 0 ? _mm512_castsi512_si256 (bits) : _mm512_extracti64x4_epi64 (bits, 1)));
    };
    const __m512d xd[2] = { half (x, 0), half (x, 1) }, yd[2] = { half (y, 0), half (y, 1) }, zd[2] = { half (z, 0), half (z, 1) };
    __m512 c[3];
    const auto& m = srgbMatrix.m;
    for (int k = 0; k < 3; ++k)
    {
        __m256 halves[2];
        for (int h = 0; h < 2; ++h)
            halves[h] = _mm512_cvtpd_ps (_mm512_add_pd (_mm512_add_pd (_mm512_mul_pd (_mm512_set1_pd (m[k][0]), xd[h]), _mm512_mul_pd (_mm512_set1_pd (m[k][1]), yd[h])),
                                                        _mm512_mul_pd (_mm512_set1_pd (m[k][2]), zd[h])));
        // Joins the two halves by an integer insert, for the same reason as in half.
        c[k] = _mm512_castsi512_ps (_mm512_inserti64x4 (_mm512_castsi256_si512 (_mm256_castps_si256 (halves[0])), _mm256_castps_si256 (halves[1]), 1));
    }
    // As in the eight-lane form, zero takes part in the minimum, so only colours with a negative
    // component are lifted.
    const __m512 lowest = _mm512_min_ps (_mm512_min_ps (c[0], _mm512_min_ps (c[1], c[2])), _mm512_setzero_ps());
    __mmask16 unsure = 0;
    const auto& encode = SrgbEncodeToByte::instance();
    __m512i words = _mm512_and_si512 (pixels, low);
    for (int k = 0; k < 3; ++k)
        words = _mm512_or_si512 (words, _mm512_slli_epi32 (encode.ofSixteen (_mm512_sub_ps (c[k], lowest), unsure), (unsigned) (8 * (k + 1))));
    _mm512_storeu_si512 (out, words);
    // Bit k asks redoUnsureLanes to redo pixel k with the scalar form.
    return (int) unsure;
}
#endif
} // namespace

void labBytesToRgba (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept
{
#if SX_LAB_CURVE_AVX2
    // The arguments change places: convertPixels takes the source first, while this function names
    // the destination first.
    convertPixels (source, destination, rgbBytesOfSixteenLab, rgbBytesOfLabRowAvx2, rgbBytesOfLabPixel);
#else
    convertPixels (source, destination, nullptr, nullptr, rgbBytesOfLabPixel);
#endif
}

void labFloatToRgba (SxImageRgbaBytes& destination, const SxImageRgbaFloat& source) noexcept
{
    const int width = std::min (source.width, destination.width), height = std::min (source.height, destination.height);
    // Missing pixels or an empty shared area leave the destination as it was.
    if (source.pixels == nullptr || destination.pixels == nullptr || width <= 0 || height <= 0)
        return;

    sxParallelRows (height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const float* in = source.getLine (y);
            auto* out = destination.getLine (y);
            for (int x = 0; x < width; ++x, in += 4, out += 4)
            {
                // The source holds alpha, L, a and b per pixel in their natural scales: L runs
                // over 0..100 and is not multiplied by 2.55 as in the byte form.
                labToRgbBytes (in[1], in[2], in[3], out + 1);
                // Alpha is already on the 0..255 scale, so it is only truncated: 254.9 becomes
                // 254.
                out[0] = sxTruncateToByte (in[0]);
            }
        }
    });
}

void colourToLab (juce::uint32 colour, std::array<float, 4>& lab) noexcept
{
    // Writes entries 1 to 3, where the float images keep L, a and b. Entry 0, the alpha place,
    // keeps whatever the caller had in it.
    rgbToLab ((float) sxRed (colour) / 255.0f, (float) sxGreen (colour) / 255.0f, (float) sxBlue (colour) / 255.0f,
              lab[1], lab[2], lab[3]);
}

void lightnessToAlpha (const SxImageRgbaFloat& lab, SxImageAlphaByte& mask) noexcept
{
    // Works on the area both images share; with no common rows or columns the loops do not run.
    const int width = std::min (lab.width, mask.width), height = std::min (lab.height, mask.height);
    for (int y = 0; y < height; ++y)
    {
        const float* in = lab.getLine (y);
        auto* out = mask.getLine (y);
        // L is the second of the four floats of a pixel. Lightness 50 gives 127.5 and is stored as
        // 127.
        for (int x = 0; x < width; ++x)
            out[x] = sxTruncateToByte (in[4 * x + 1] / 100.0f * 255.0f);
    }
}

// Counterpart of lightnessToAlpha. It replaces only L, so alpha, a and b of the Lab image survive
// and a filtered mask can be put back under the old colours.
void lightnessFromAlpha (SxImageRgbaFloat& lab, const SxImageAlphaByte& mask) noexcept
{
    const int width = std::min (lab.width, mask.width), height = std::min (lab.height, mask.height);
    for (int y = 0; y < height; ++y)
    {
        float* out = lab.getLine (y);
        const auto* in = mask.getLine (y);
        // A mask value of 127 becomes 49.80, not the 50 it may have come from: the detour through
        // bytes costs up to one level of lightness.
        for (int x = 0; x < width; ++x)
            out[4 * x + 1] = (float) in[x] / 255.0f * 100.0f;
    }
}

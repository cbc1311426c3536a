/*
 * Turns a position and a seed into repeatable value noise. Byte tables feed a 16-bit hash, and the
 * samplers blend neighbouring hash values with a smoothstep. buildOctaves derives each octave's
 * period, weight and coordinate multiplier from the settings, and the multi-octave samplers only
 * read those tables, so a setting written directly to its field needs buildOctaves before the next
 * sample. The seed is not part of the tables: samplers read it afresh on each call, so a new seed
 * takes effect without a rebuild. Sampling changes no state.
 */
#include "imaging/NoiseGenerator.h"

#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

namespace
{
// Four fixed permutations of 0..255 behind the lattice hash.
constexpr juce::uint8 permutation1[256] = {
    14, 189, 160, 196, 252, 105, 25, 192, 161, 167, 255, 125, 151, 34, 27, 18,
    64, 28, 239, 172, 84, 171, 124, 240, 217, 231, 162, 175, 188, 197, 152, 110,
    89, 13, 32, 47, 17, 41, 80, 99, 213, 201, 232, 3, 222, 212, 117, 74,
    35, 133, 202, 145, 72, 8, 101, 142, 146, 100, 169, 1, 238, 209, 83, 154,
    52, 247, 51, 113, 45, 128, 156, 195, 143, 30, 67, 70, 168, 153, 21, 111,
    114, 224, 77, 193, 71, 159, 134, 194, 5, 126, 10, 37, 56, 132, 102, 46,
    138, 218, 54, 19, 43, 29, 226, 190, 120, 170, 220, 127, 140, 165, 166, 49,
    50, 9, 181, 90, 251, 44, 103, 123, 236, 215, 59, 92, 6, 118, 199, 130,
    116, 245, 205, 81, 38, 131, 24, 207, 129, 42, 58, 75, 150, 233, 186, 122,
    176, 91, 82, 63, 23, 36, 148, 119, 164, 69, 66, 20, 39, 144, 11, 210,
    137, 208, 180, 206, 219, 241, 141, 242, 2, 136, 249, 221, 76, 234, 225, 227,
    147, 31, 16, 184, 115, 254, 246, 26, 94, 106, 135, 182, 86, 223, 203, 174,
    253, 211, 112, 248, 139, 57, 60, 98, 73, 243, 250, 149, 230, 15, 185, 65,
    108, 97, 173, 191, 179, 163, 121, 55, 104, 109, 237, 229, 62, 0, 85, 53,
    7, 235, 48, 22, 157, 178, 78, 198, 93, 107, 12, 244, 33, 155, 79, 177,
    183, 61, 4, 87, 96, 228, 200, 187, 95, 40, 214, 68, 88, 204, 216, 158
};

constexpr juce::uint8 permutation2[256] = {
    88, 18, 93, 91, 242, 140, 3, 66, 56, 117, 112, 197, 76, 142, 54, 73,
    207, 59, 146, 196, 22, 7, 171, 165, 126, 11, 175, 62, 46, 177, 111, 128,
    221, 214, 244, 83, 135, 178, 103, 201, 110, 225, 105, 228, 51, 35, 252, 230,
    247, 48, 190, 27, 118, 180, 10, 23, 31, 137, 193, 249, 176, 86, 4, 65,
    74, 183, 215, 251, 14, 149, 231, 168, 162, 15, 17, 243, 185, 9, 43, 55,
    99, 224, 49, 102, 250, 68, 212, 29, 157, 138, 134, 58, 240, 114, 158, 40,
    12, 191, 52, 122, 123, 248, 34, 30, 107, 130, 16, 189, 226, 227, 100, 217,
    5, 60, 209, 219, 87, 166, 222, 6, 69, 156, 205, 167, 89, 151, 115, 145,
    39, 24, 233, 63, 161, 203, 213, 200, 104, 154, 119, 50, 195, 211, 198, 41,
    173, 141, 254, 92, 81, 204, 53, 245, 199, 216, 26, 150, 169, 98, 174, 133,
    210, 131, 136, 90, 144, 139, 120, 192, 28, 78, 132, 179, 38, 159, 235, 127,
    160, 61, 36, 96, 21, 13, 121, 33, 8, 220, 25, 79, 187, 72, 236, 47,
    241, 109, 80, 253, 232, 113, 147, 184, 1, 45, 0, 20, 32, 152, 229, 238,
    82, 163, 186, 170, 148, 85, 97, 208, 155, 124, 237, 143, 125, 44, 75, 77,
    218, 70, 116, 194, 239, 202, 172, 64, 255, 181, 19, 108, 84, 223, 129, 2,
    234, 71, 164, 42, 182, 95, 153, 106, 246, 37, 57, 101, 67, 206, 94, 188
};

constexpr juce::uint8 permutation3[256] = {
    211, 49, 87, 153, 162, 229, 50, 233, 115, 45, 93, 141, 207, 238, 11, 44,
    65, 77, 67, 127, 159, 180, 46, 135, 91, 144, 253, 76, 202, 47, 214, 68,
    156, 212, 38, 145, 187, 53, 104, 22, 3, 226, 27, 8, 34, 191, 151, 106,
    223, 14, 217, 228, 230, 245, 175, 138, 32, 184, 21, 119, 179, 4, 174, 60,
    114, 203, 102, 101, 58, 167, 188, 224, 147, 0, 242, 197, 152, 160, 63, 208,
    6, 57, 20, 82, 250, 241, 154, 66, 120, 199, 118, 136, 19, 83, 205, 148,
    150, 189, 234, 183, 243, 247, 56, 165, 123, 24, 251, 146, 42, 121, 113, 204,
    172, 155, 194, 248, 186, 157, 131, 1, 129, 25, 36, 209, 169, 16, 166, 39,
    168, 99, 108, 163, 2, 70, 59, 216, 61, 62, 130, 142, 117, 116, 80, 73,
    69, 231, 74, 237, 29, 137, 139, 124, 240, 158, 201, 64, 10, 96, 37, 170,
    182, 196, 213, 13, 143, 134, 210, 252, 79, 43, 55, 222, 110, 92, 195, 255,
    219, 5, 41, 48, 88, 125, 72, 100, 105, 239, 221, 97, 17, 200, 126, 107,
    86, 31, 185, 98, 90, 40, 132, 54, 193, 94, 35, 206, 220, 133, 164, 176,
    177, 28, 75, 81, 18, 235, 78, 95, 7, 128, 246, 225, 109, 140, 249, 173,
    178, 198, 30, 254, 112, 190, 51, 26, 215, 23, 161, 111, 85, 84, 149, 9,
    232, 218, 103, 15, 192, 71, 122, 52, 181, 12, 89, 33, 227, 236, 244, 171
};

constexpr juce::uint8 permutation4[256] = {
    142, 36, 229, 236, 51, 185, 89, 116, 149, 233, 166, 155, 254, 50, 151, 181,
    231, 230, 138, 7, 124, 111, 169, 192, 215, 249, 71, 194, 35, 33, 118, 206,
    104, 225, 13, 67, 200, 190, 123, 163, 129, 159, 153, 196, 102, 136, 126, 187,
    220, 15, 125, 106, 148, 103, 57, 8, 137, 120, 237, 88, 42, 140, 186, 65,
    179, 128, 9, 175, 49, 63, 86, 211, 37, 24, 29, 19, 23, 3, 235, 68,
    133, 48, 99, 183, 11, 234, 18, 226, 248, 209, 109, 69, 56, 250, 188, 54,
    92, 195, 164, 93, 177, 210, 105, 167, 221, 244, 17, 224, 207, 115, 203, 110,
    77, 79, 114, 127, 228, 43, 212, 82, 53, 59, 113, 141, 193, 64, 139, 101,
    95, 218, 80, 38, 227, 72, 239, 10, 143, 182, 55, 81, 83, 157, 205, 241,
    184, 132, 16, 119, 20, 199, 173, 130, 242, 90, 61, 84, 198, 240, 60, 98,
    96, 247, 208, 144, 2, 62, 14, 117, 66, 78, 171, 232, 168, 213, 189, 75,
    238, 70, 100, 73, 76, 52, 147, 252, 197, 174, 34, 32, 178, 154, 222, 146,
    191, 1, 26, 97, 85, 243, 40, 216, 160, 108, 214, 245, 121, 170, 58, 46,
    5, 172, 150, 112, 253, 47, 122, 162, 94, 158, 4, 223, 0, 44, 131, 31,
    45, 87, 107, 165, 201, 161, 12, 202, 176, 180, 28, 204, 217, 74, 25, 30,
    255, 21, 134, 152, 91, 6, 246, 41, 145, 251, 219, 27, 156, 22, 39, 135
};
} // namespace

// The returned pointer refers to a static table of 256 entries, so it stays valid and the caller
// must not free it.
const juce::uint8* noiseHashPermutation (int index) noexcept
{
    static constexpr const juce::uint8* tables[] = { permutation1, permutation2, permutation3, permutation4 };
    return tables[std::clamp (index, 0, 3)];
}

int noiseHash (juce::uint32 a, juce::uint32 b) noexcept
{
    const auto v = a ^ b;
    const auto c = (juce::uint8) v;
    const auto d = (juce::uint8) (v >> 8);
    // Each byte of the xor reaches both result bytes: once through a table, once by being xored
    // into the other's looked-up value. As the tables are permutations, changing just one of c and
    // d always changes both high and low.
    const int high = permutation2[permutation1[c] ^ d];
    const int low = permutation4[permutation3[d] ^ c];
    return high * 256 + low;
}

// The other settings already hold their member defaults here, so the tables are usable as soon as
// the object exists.
NoiseGenerator::NoiseGenerator (float seedValue) : seed (seedValue)
{
    buildOctaves();
}

void NoiseGenerator::setFrequency (float value) { frequency = value; buildOctaves(); }
void NoiseGenerator::setPersistence (float value) { persistence = value; buildOctaves(); }
void NoiseGenerator::setLacunarity (float value) { lacunarity = value; buildOctaves(); }
// The count also sets the normalisation, so changing it alters the weight of the octaves that
// remain, not just the amount of detail.
void NoiseGenerator::setOctaves (int value) { octaves = std::clamp (value, 0, maxOctaves); buildOctaves(); }

void NoiseGenerator::buildOctaves()
{
    constexpr float periodGrowth = 1.97f; // just under doubling, so octaves never align
    const float a = frequency / lacunarity;
    // A first period below 2 is raised to 2 and q makes up for it, keeping the first multiplier at
    // 1 / lacunarity. With frequency 1 and lacunarity 1, a is 1, p is 2, q is 0.5 and the
    // multiplier is 2 / 1 * 0.5 = 1.
    int p = std::max (sxTruncate (a), 2);
    const float q = a < (float) p ? a / (float) p : 1.0f;

    float c = 1.0f, sum = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // With the defaults (frequency 10, lacunarity 1, four octaves) the periods come out as 10,
        // 19, 37 and 72 and the multipliers as 1, 1.9, 3.7 and 7.2.
        periods[i] = p;
        amplitudes[i] = c;
        octaveFrequencies[i] = (float) p / frequency * q;
        const int d = sxTruncate ((float) p * periodGrowth);
        // Truncation must not stall the growth, so each period is larger than the one before: 2
        // gives 3, 3 gives 5, 5 gives 9.
        p = d > p ? d : p + 1;
        sum += c;
        c *= persistence;
    }
    // Dividing by the sum makes the weights add up to 1, which keeps the samplers in 0..1. The
    // default weights 1, 0.5, 0.25 and 0.125 sum to 1.875, so the first becomes about 0.533. With
    // no octaves the loop does not run, so the zero sum is never a divisor.
    for (int i = 0; i < octaves; ++i)
        amplitudes[i] /= sum;
}

juce::uint32 NoiseGenerator::rowKey (juce::uint32 y) const noexcept
{
    // The seed enters twice, as the hash partner of y and as an offset on the result. getValue and
    // getTurbulence form their row keys by the same sum, so the three must change together for
    // latticeValue to keep matching their cell corners.
    const int key = sxTruncate ((float) noiseHash (y, (juce::uint32) sxTruncate (seed)) + seed);
    // A sum of 40000 becomes -25536 and then wraps to a large unsigned number. The low 16 bits are
    // unchanged, and noiseHash uses no others.
    return (juce::uint32) (juce::int16) key; // taken as a signed 16-bit value
}

int NoiseGenerator::latticeValue (juce::uint32 x, juce::uint32 y) const noexcept
{
    return noiseHash (x, rowKey (y));
}

// Changes out alone, not the seed of any generator. Integers beyond 2^24 may be rounded: 16777217
// is stored as 16777216.
float NoiseGenerator::setSeedFloat (float& out, int value) noexcept
{
    out = (float) value;
    return out;
}

//==============================================================================
namespace
{
// Sampling: lattice values are noiseHash of a row or column key and the cell,
// blended with the smoothstep t^2 (3 - 2t).
constexpr float toUnit = 1.5259022e-05f; // 1 / 65535 in single precision

inline float smooth (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

// The casts wrap negative cells, so cell -1 hashes as 65535, and the lattice repeats every 65536
// cells.
inline int lattice (long long a, long long b) noexcept { return noiseHash ((juce::uint32) a, (juce::uint32) b); }

/** The lattice cell of a scaled coordinate and the fraction inside it; huge or NaN
    coordinates saturate instead of overflowing. */
struct Cell
{
    // 64 bits leave room for the step down and for the neighbour at index + 1, even at the ends of
    // the int range.
    long long index;
    float fraction;
};

inline Cell cellOf (float scaled, bool stepDown) noexcept
{
    // Truncation goes towards zero, so negative coordinates need the extra step to keep the
    // fraction positive: -2.3 gives cell -3 and fraction 0.7. Exactly -2 gives cell -3 and
    // fraction 1, which blends fully to the corner at -2.
    const long long i = (long long) sxTruncate (scaled) - (stepDown ? 1 : 0);
    return { i, scaled - (float) i };
}

inline int seedInt (const NoiseGenerator& noise) noexcept { return sxTruncate (noise.seed); }
// The field is public and can be set without setOctaves, so the clamp here keeps the loops inside
// the arrays.
inline int octaveCount (const NoiseGenerator& noise) noexcept { return std::clamp (noise.octaves, 0, NoiseGenerator::maxOctaves); }
} // namespace

float NoiseGenerator::getValue (float x, float y) const noexcept
{
    const int s = seedInt (*this);
    int total = 0;
    for (int k = 0; k < octaveCount (*this); ++k)
    {
        const float f = octaveFrequencies[k];
        const auto cx = cellOf (x * f, x < 0.0f), cy = cellOf (y * f, y < 0.0f);
        // Rows are hashed first, then each column is hashed with its row's key, giving the four
        // corners of the cell.
        const long long r0 = sxTruncate ((float) lattice (s, cy.index) + seed);
        const long long r1 = sxTruncate ((float) lattice (s, cy.index + 1) + seed);
        const float c00 = (float) lattice (r0, cx.index), c10 = (float) lattice (r0, cx.index + 1);
        const float c01 = (float) lattice (r1, cx.index), c11 = (float) lattice (r1, cx.index + 1);
        const float sx = smooth (cx.fraction), sy = smooth (cy.fraction);
        const float a = c00 + (c10 - c00) * sx, b = c01 + (c11 - c01) * sx;
        const float v = a + (b - a) * sy;
        // The running total drops its fraction after every octave, so the order of the octaves
        // matters to the last unit. With default weights, values of 40000 and then 20000 give
        // 21333 and then 26666.
        total = sxTruncate (v * amplitudes[k] + (float) total);
    }
    return (float) total * toUnit;
}

// The multipliers are proportional to the periods, so all octaves repeat over one common length in
// y, and so does their sum: 10 with the default settings.
float NoiseGenerator::getRowPeriodicValue (float x, float y) const noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < octaveCount (*this); ++k)
    {
        const float f = octaveFrequencies[k];
        const auto cx = cellOf (x * f, false), cy = cellOf (y * f, false);
        // The period is a divisor below, and unfilled table entries are 0.
        const long long period = std::max (1, periods[k]);
        // Both rows wrap, so the last cell blends back into the first: with period 10, cell 9 uses
        // rows 9 and 0.
        const long long y0 = cy.index % period, y1 = (y0 + 1) % period;
        // The seed is added to the column here instead of hashed, so raising a small whole seed by
        // 1 shifts the pattern by one cell in x.
        const long long c0 = sxTruncate ((float) cx.index + seed), c1 = sxTruncate ((float) (cx.index + 1) + seed);
        const float c00 = (float) lattice (c0, y0), c01 = (float) lattice (c0, y1);
        const float c10 = (float) lattice (c1, y0), c11 = (float) lattice (c1, y1);
        const float sx = smooth (cx.fraction), sy = smooth (cy.fraction);
        const float a = (c00 + (c01 - c00) * sy) * amplitudes[k];
        const float b = (c10 + (c11 - c10) * sy) * amplitudes[k];
        sum += a + (b - a) * sx;
    }
    return sum * toUnit;
}

float NoiseGenerator::getTurbulence (float x, float y) const noexcept
{
    const int s = seedInt (*this);
    double sum = 0.0;
    for (int k = 0; k < octaveCount (*this); ++k)
    {
        const float f = octaveFrequencies[k];
        const float xs = x * f, ys = y * f;
        const auto cx = cellOf (xs, xs < 0.0f), cy = cellOf (ys, ys < 0.0f);
        const long long r0 = sxTruncate ((float) lattice (s, cy.index) + seed);
        const long long r1 = sxTruncate ((float) lattice (s, cy.index + 1) + seed);
        const double c00 = lattice (r0, cx.index) / 65535.0, c10 = lattice (r0, cx.index + 1) / 65535.0;
        const double c01 = lattice (r1, cx.index) / 65535.0, c11 = lattice (r1, cx.index + 1) / 65535.0;
        const double sx = smooth (cx.fraction), sy = smooth (cy.fraction);
        const double a = c00 + (c10 - c00) * sx, b = c01 + (c11 - c01) * sx;
        const double v = a + (b - a) * sy;
        // Folding around the middle turns 0.2 and 0.8 both into 0.6 and 0.5 into 0, which leaves
        // creases where the noise crosses its midpoint.
        sum += std::abs ((v - 0.5) * 2.0) * amplitudes[k];
    }
    return (float) sum;
}

// lacunarity acts twice, in the octave tables and as the warp distance. With lacunarity 2 and a
// first value of 0.25, w is 0.5, so position (3, 4) is sampled at (3.5, 4.5) in modes 1 and 5 and
// at (3, 24.5) in mode 2.
float NoiseGenerator::getWarpedValue (float x, float y, int mode) const noexcept
{
    if (mode == 1 || mode == 5)
    {
        const float w = getValue (x, y) * lacunarity;
        return getValue (x + w, y + w);
    }
    if (mode == 2)
    {
        const float w = getValue (x, y) * lacunarity;
        return getValue (x, w + 6.0f * y);
    }
    return 0.0f;
}

float NoiseGenerator::getValue1D (float x) const noexcept
{
    constexpr float lastPosition = 65535.0f; // the lattice holds 16 bits of x
    // NaN fails the comparison and becomes 0, as negative positions do.
    x = x >= 0.0f ? std::min (x, lastPosition) : 0.0f;
    const int s = seedInt (*this);
    const int ix = sxTruncate (x) & 0xffff;
    // At x = 65535 the neighbour wraps to cell 0, but the fraction is 0 there, so it adds nothing.
    const float c0 = (float) lattice (s, ix) * toUnit, c1 = (float) lattice (s, ix + 1) * toUnit;
    return c0 + (c1 - c0) * smooth (x - (float) ix);
}

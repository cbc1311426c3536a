// SUSAN edges, their thinning, and table-driven thinning of bright lines.
#include "filters/edges/SxSusanEdges.h"

#include "imaging/SxParallel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <atomic>
#include <vector>

namespace
{
// The centre's own 100 plus eight neighbours of up to 100 make at most 900, so a pixel responds
// once its neighbours fall more than 170 short of full similarity.
constexpr int smallLimit = 730;
constexpr int noEdge = 100;
constexpr int edgeBelow = 8;
constexpr int rowsPerBand = 16;
constexpr float betweenPixelsShare = 0.4f, betweenPixelsShareLarge = 0.9f;
constexpr int smallFlatArea = 250, largeFlatArea = 600;
constexpr float noSlope = 1000000.0f;
constexpr juce::uint8 foreground = 200;

struct Direction
{
    // Positive a goes down the image and positive b to the right, so one step is a * w + b in a
    // row-major buffer.
    int a, b; // row step, column step
};

/** The step across an edge between pixels, from the first moments X, Y of the similar area. */
Direction acrossEdge (int sumX, int sumY) noexcept
{
    float q = sumX != 0 ? (float) sumY / (float) sumX : noSlope;
    int s = 1;
    if (q < 0.0f)
    {
        q = -q;
        s = -1;
    }
    // A slope under 0.5 counts as horizontal and one over 2 as vertical, the rest as diagonal:
    // sums of 300 and 60 give 0.2 and the step { 0, 1 }, sums of 300 and -200 give 0.67 with s =
    // -1 and the step { -1, 1 }.
    if (q < 0.5f)
        return { 0, 1 };
    if (q > 2.0f)
        return { 1, 0 };
    return s > 0 ? Direction { 1, 1 } : Direction { -1, 1 };
}

/** The step across an edge through the pixel, from the second moments. */
Direction throughPixel (int xx, int yy, int xy) noexcept
{
    // A small xx against yy means the similar pixels lie above and below the centre, as on a
    // vertical line, so the step across it is horizontal. A zero yy takes the vertical step.
    const float q = yy != 0 ? (float) xx / (float) yy : noSlope;
    if (q < 0.5f)
        return { 0, 1 };
    if (q > 2.0f)
        return { 1, 0 };
    return xy > 0 ? Direction { -1, 1 } : Direction { 1, 1 };
}

struct Offset
{
    int dx, dy;
};

constexpr Offset smallMask[] = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 }, { 1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } };

std::vector<Offset> circleMask()
{
    // The rows hold 3, 5, 7, 7, 7, 5 and 3 pixels. The centre is left out because detect adds its
    // share itself, which leaves 36 offsets.
    static constexpr int halfWidths[] = { 1, 2, 3, 3, 3, 2, 1 };
    std::vector<Offset> mask;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -halfWidths[dy + 3]; dx <= halfWidths[dy + 3]; ++dx)
            if (dx != 0 || dy != 0)
                mask.push_back ({ dx, dy });
    return mask;
}

/** Response pass and marking pass shared by both masks. reach is the number of
    steps along the direction a point must beat (1 for 3 x 3, 2 for the circle). */
template <typename Mask>
void detect (const juce::uint8* in, int* r, juce::uint8* mid, const juce::uint8* bp, int limit, int w, int h, const Mask& mask,
             int border, int flatArea, float betweenShare, int reach) noexcept
{
    std::fill (r, r + (size_t) w * (size_t) h, 0);
    for (int y = border; y < h - border; ++y)
        for (int x = border; x < w - border; ++x)
        {
            const auto* p = in + (size_t) y * (size_t) w + (size_t) x;
            int n = noEdge;
            // The difference runs from -255 to 255, so bp has to point at the middle entry of the
            // table, as centre() returns it.
            for (const auto& o : mask)
                n += bp[*p - p[o.dy * w + o.dx]];
            if (n <= limit)
                r[(size_t) y * (size_t) w + (size_t) x] = limit - n;
        }

    for (int y = border + 1; y < h - border - 1; ++y)
        for (int x = border + 1; x < w - border - 1; ++x)
        {
            const size_t at = (size_t) y * (size_t) w + (size_t) x;
            const int m = r[at];
            if (m <= 0)
                continue;
            const int n = limit - m;
            const auto* p = in + at;
            Direction d {};
            juce::uint8 mark = 2;
            bool between = false;
            // A large area can still belong to a step edge. On a sharp vertical step with the 3 x
            // 3 mask, the pixel just left of it has n = 600 and sx = -300, so z = 300 exceeds 0.4
            // x 600 = 240 and the edge counts as lying between pixels. Smaller or balanced areas
            // go to the second moments.
            if (n > flatArea)
            {
                int sx = 0, sy = 0;
                for (const auto& o : mask)
                {
                    const int c = bp[*p - p[o.dy * w + o.dx]];
                    sx += o.dx * c;
                    sy += o.dy * c;
                }
                const float z = std::sqrt ((float) (sx * sx + sy * sy));
                if ((double) z > (double) betweenShare * n)
                {
                    d = acrossEdge (sx, sy);
                    mark = 1;
                    between = true;
                }
            }
            if (! between)
            {
                int xx = 0, yy = 0, xy = 0;
                for (const auto& o : mask)
                {
                    const int c = bp[*p - p[o.dy * w + o.dx]];
                    xx += o.dx * o.dx * c;
                    yy += o.dy * o.dy * c;
                    xy += o.dx * o.dy * c;
                }
                d = throughPixel (xx, yy, xy);
            }
            bool peak = true;
            for (int k = 1; k <= reach && peak; ++k)
            {
                const auto ahead = (std::ptrdiff_t) (k * d.a * w + k * d.b), behind = -ahead;
                // Strictly greater ahead but at least equal behind, so that one of two equal
                // neighbours survives. At a sharp vertical step both pixels beside it respond with
                // 130: the left one fails 130 > 130, the right one passes with 0 ahead and 130
                // behind, and the edge is one pixel wide.
                peak = m > r[(std::ptrdiff_t) at + ahead] && m >= r[(std::ptrdiff_t) at + behind];
            }
            if (peak)
                mid[at] = mark;
        }
}
} // namespace

SusanBrightnessTable::SusanBrightnessTable (int threshold, int form) noexcept
{
    const float t = threshold != 0 ? (float) threshold : 1.0f;
    for (int k = -256; k <= 256; ++k)
    {
        float ratio = (float) k / t;
        ratio *= ratio;
        // Cubing the square gives the sixth power, a flatter top with a steeper fall: with t = 20
        // a difference of 10 still yields 98, 20 yields 36 and 30 yields 0.
        if (form == 6)
            ratio = ratio * ratio * ratio;
        block[(size_t) (centreOffset + k)] = (juce::uint8) (int) (100.0 * (double) std::exp (-ratio));
    }
}

void susanEdgesSmall (const juce::uint8* image, int* response, juce::uint8* edgeMap, const juce::uint8* brightness, int width,
                      int height) noexcept
{
    detect (image, response, edgeMap, brightness, smallLimit, width, height, smallMask, 1, smallFlatArea, betweenPixelsShare, 1);
}

void susanEdges (const juce::uint8* image, int* response, juce::uint8* edgeMap, const juce::uint8* brightness, int limit,
                 int width, int height) noexcept
{
    static const auto mask = circleMask();
    detect (image, response, edgeMap, brightness, limit, width, height, mask, 3, largeFlatArea, betweenPixelsShareLarge, 2);
}

// Changes the map while scanning it and moves i and j back after some changes, so the result
// depends on the scan order. The margin of 4 keeps reads two pixels away inside the buffer; points
// in the margin still count as neighbours.
void susanThin (const int* r, juce::uint8* mid, int w, int h) noexcept
{
    const auto edge = [&] (int x, int y) -> int { return mid[(size_t) y * (size_t) w + (size_t) x] < edgeBelow ? 1 : 0; };

    for (int i = 4; i < h - 4; ++i)
        for (int j = 4; j < w - 4; ++j)
        {
            auto& centre = mid[(size_t) i * (size_t) w + (size_t) j];
            if (centre >= edgeBelow)
                continue;

            const int response = r[(size_t) i * (size_t) w + (size_t) j];
            const int b00 = edge (j - 1, i - 1), b01 = edge (j, i - 1), b02 = edge (j + 1, i - 1);
            const int b10 = edge (j - 1, i), b12 = edge (j + 1, i);
            const int b20 = edge (j - 1, i + 1), b21 = edge (j, i + 1), b22 = edge (j + 1, i + 1);
            const int n = b00 + b01 + b02 + b10 + b12 + b20 + b21 + b22;

            const auto stepBack = [&i, &j]
            {
                // The loop's own ++j follows, so the scan resumes one row up and one column to the
                // left: from j = 10 this sets 8 and the scan goes on at 9.
                i = std::max (i - 1, 4);
                j = std::max (j - 2, 4);
            };

            if (n == 0)
                centre = noEdge;

            // The map value records how far a line has been grown: a detected or moved point is
            // extended with 4, then 5, then 6, and the test centre < 6 stops it there, after at
            // most three added points.
            if (n == 1 && centre < 6)
            {
                // Extend the line end away from its one neighbour: weigh the responses on
                // the far side most.
                long long l[9];
                for (int k = 0; k < 9; ++k)
                    l[k] = r[(size_t) (i + k / 3 - 1) * (size_t) w + (size_t) (j + k % 3 - 1)];
                l[4] = 0;
                // The neighbour and the two cells beside it are ruled out, and the opposite cell
                // weighs most: with the neighbour at top left, cells 0, 1 and 3 become 0 and cell
                // 8 counts four times.
                if (b00)      { l[0] = l[1] = l[3] = 0; l[2] *= 2; l[6] *= 2; l[5] *= 3; l[7] *= 3; l[8] *= 4; }
                else if (b01) { l[0] = l[1] = l[2] = 0; l[3] *= 2; l[5] *= 2; l[6] *= 3; l[8] *= 3; l[7] *= 4; }
                else if (b02) { l[1] = l[2] = l[5] = 0; l[0] *= 2; l[8] *= 2; l[3] *= 3; l[7] *= 3; l[6] *= 4; }
                else if (b10) { l[0] = l[3] = l[6] = 0; l[1] *= 2; l[7] *= 2; l[2] *= 3; l[8] *= 3; l[5] *= 4; }
                else if (b12) { l[2] = l[5] = l[8] = 0; l[1] *= 2; l[7] *= 2; l[0] *= 3; l[6] *= 3; l[3] *= 4; }
                else if (b20) { l[3] = l[6] = l[7] = 0; l[0] *= 2; l[8] *= 2; l[1] *= 3; l[5] *= 3; l[2] *= 4; }
                else if (b21) { l[6] = l[7] = l[8] = 0; l[3] *= 2; l[5] *= 2; l[0] *= 3; l[2] *= 3; l[1] *= 4; }
                else          { l[5] = l[7] = l[8] = 0; l[6] *= 2; l[2] *= 2; l[1] *= 3; l[3] *= 3; l[0] *= 4; }

                int best = 0;
                for (int k = 1; k < 9; ++k)
                    if (l[k] > l[best])
                        best = k;
                if (l[best] > 0)
                {
                    const int a = best / 3, b = best % 3;
                    mid[(size_t) (i + a - 1) * (size_t) w + (size_t) (j + b - 1)] = (juce::uint8) (centre < 4 ? 4 : centre + 1);
                    // True for the three cells above and the one to the left, which the scan has
                    // already passed. It goes back so that ++j lands on the new point, which may
                    // then be extended itself; a new point further on is reached anyway.
                    if (2 * a + b < 3)
                    {
                        i = std::max (i + a - 1, 4);
                        j = std::max (j + b - 2, 4);
                    }
                }
            }
            else if (n == 2)
            {
                // One corner of each opposite pair is set, so the two neighbours lie on the same
                // side of the point: top left with top right, for example, gives x = 0 and y = -1,
                // the cell between them.
                if (b00 + b02 + b20 + b22 == 2 && (b00 | b22) && (b02 | b20))
                {
                    // Two diagonal neighbours: pull the point into their line.
                    const int x = b02 - b00, y = (1 - b02) - b00;
                    const int moved = r[(size_t) (i + y) * (size_t) w + (size_t) (j + x)];
                    const bool stronger = response != 0 ? (float) moved / (float) response > 0.7f : moved > 0;
                    if (stronger
                        && ((x == 0 && ! edge (j - 1, i + 2 * y) && ! edge (j, i + 2 * y) && ! edge (j + 1, i + 2 * y))
                            || (y == 0 && ! edge (j + 2 * x, i - 1) && ! edge (j + 2 * x, i) && ! edge (j + 2 * x, i + 1))))
                    {
                        centre = noEdge;
                        mid[(size_t) (i + y) * (size_t) w + (size_t) (j + x)] = 3;
                    }
                }
                else if (b01 + b12 + b21 + b10 == 2 && (b10 | b12) && (b01 | b21)
                         && ((b01 && (edge (j - 1, i - 2) || edge (j + 1, i - 2)))
                             || (b10 && (edge (j - 2, i - 1) || edge (j - 2, i + 1)))
                             || (b12 && (edge (j + 2, i - 1) || edge (j + 2, i + 1)))
                             || (b21 && (edge (j - 1, i + 2) || edge (j + 1, i + 2)))))
                {
                    // Two side neighbours at a right angle touch each other diagonally, so the
                    // corner point can go without breaking the line. It goes only where one arm
                    // carries on diagonally.
                    centre = noEdge;
                    stepBack();
                }
            }
            else if (n > 2 && b01 + b12 + b21 + b10 > 1)
            {
                // Counts the groups the neighbours form: quadrants with a point, less the side
                // neighbours that join two quadrants. Points above, top right and right give 2 - 1
                // = 1 and the centre goes; above, below and bottom left give 3 - 1 = 2, and the
                // centre stays as the link between them.
                const int p1 = b00 | b01, p2 = b02 | b12, p3 = b22 | b21, p4 = b20 | b10;
                if ((p1 + p2 + p3 + p4) - ((b01 & p2) + (b12 & p3) + (b21 & p4) + (b10 & p1)) < 2)
                {
                    centre = noEdge;
                    // The neighbours have lost one of theirs, so the scan goes back to judge
                    // points it has passed again.
                    stepBack();
                }
            }
        }
}

void drawEdgePoints (juce::uint8* image, const juce::uint8* mid, int w, int h, int mode) noexcept
{
    const auto set = [&] (int x, int y, juce::uint8 v)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            image[(size_t) y * (size_t) w + (size_t) x] = v;
    };

    if (mode == 0)
    {
        static constexpr Offset ring[] = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 }, { 0, 0 }, { -2, 1 }, { -1, 1 }, { 0, 1 } };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (mid[(size_t) y * (size_t) w + (size_t) x] < edgeBelow)
                    for (const auto& o : ring)
                        set (x + o.dx, y + o.dy, 255);
    }

    // A separate pass, since the whitening around a later point would otherwise cover black points
    // set earlier.
    for (size_t k = 0, n = (size_t) w * (size_t) h; k < n; ++k)
        if (mid[k] < edgeBelow)
            image[k] = 0;
}

void drawSusanEdges (SxImageAlphaByte& image) noexcept
{
    const int w = image.width, h = image.height;
    if (image.pixels == nullptr)
        return;

    const size_t count = (size_t) w * (size_t) h;
    std::vector<int> response (count);
    std::vector<juce::uint8> edgeMap (count, (juce::uint8) noEdge);
    const SusanBrightnessTable table (20, 6);

    susanEdgesSmall (image.pixels, response.data(), edgeMap.data(), table.centre(), w, h);
    susanThin (response.data(), edgeMap.data(), w, h);
    // Has to wait until detection has read the pixels; thinning needs just the responses and the
    // map.
    std::memset (image.pixels, 255, count);
    drawEdgePoints (image.pixels, edgeMap.data(), w, h, 0);
}

//==============================================================================
const std::array<juce::uint8, 512>& thinningDeletionTable() noexcept
{
    static const auto table = []
    {
        static constexpr int codes[] = {
            19,  22,  23,  25,  26,  27,  30,  31,  50,  51,  52,  54,  55,  58,  59,  62,  63,  88,  89,  90,  91,  94,  95,
            122, 123, 126, 127, 152, 153, 154, 155, 158, 159, 176, 178, 179, 180, 182, 183, 184, 185, 186, 187, 188, 189, 190,
            191, 208, 216, 217, 218, 219, 222, 223, 240, 242, 243, 244, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 304,
            306, 307, 308, 310, 311, 314, 315, 318, 319, 378, 379, 382, 383, 400, 408, 409, 410, 411, 414, 415, 432, 434, 435,
            436, 438, 439, 440, 441, 442, 443, 444, 445, 446, 447, 464, 472, 473, 474, 475, 478, 479, 496, 498, 499, 500, 502,
            503, 504, 505, 506, 507, 508, 509, 510, 511
        };
        std::array<juce::uint8, 512> t {};
        for (int c : codes)
            t[(size_t) c] = 1;
        return t;
    }();
    return table;
}

void thinLines (SxImageAlphaByte& image) noexcept
{
    const int w = image.width, h = image.height;
    if (image.pixels == nullptr || w <= 0 || h <= 0)
        return;

    const auto& table = thinningDeletionTable();
    // One side at a time, so a line two pixels thick does not lose both rows at once: away from
    // the ends its upper row has code 63 and its lower row 504, both deletable, but the north
    // sub-pass takes just the upper one. The remaining single row has code 56 and stays.
    static constexpr int directionMasks[] = { 128, 2, 32, 8 }; // north, south, west, east neighbour

    // Foreground bits of the image as the sub-pass found it: a sub-pass decides every
    // pixel from the image before any of its own deletions, so the rows are
    // independent and can run on several threads with the same result.
    std::vector<juce::uint8> bits ((size_t) w * (size_t) (h + 2), 0);
    // Rows -1 and h exist and stay 0, so the image's first and last rows need no special case.
    const auto bitRow = [&] (int y) { return bits.data() + (size_t) (y + 1) * (size_t) w; };

    bool deleted = true;
    // A further cycle needs at least one deletion in the last one, so the loop must end.
    while (deleted)
    {
        deleted = false;
        for (int mask : directionMasks)
        {
            for (int y = 0; y < h; ++y)
            {
                const auto* in = image.getLine (y);
                auto* out = bitRow (y);
                for (int x = 0; x < w; ++x)
                    out[x] = in[x] >= foreground ? 1 : 0;
            }

            std::atomic<bool> any { false };
            sxParallelRows (h, rowsPerBand, [&] (int first, int end)
            {
                bool local = false;
                for (int y = first; y < end; ++y)
                {
                    const auto* up = bitRow (y - 1);
                    const auto* at = bitRow (y);
                    const auto* down = bitRow (y + 1);
                    auto* row = image.getLine (y);
                    const auto column = [] (const juce::uint8* line, int x, int w2) { return x >= 0 && x < w2 ? (int) line[x] : 0; };
                    for (int x = 0; x < w; ++x)
                    {
                        if (! at[x])
                            continue;
                        // Bit 4 is the pixel itself, bits 0 to 2 the row below from right to left,
                        // bits 3 and 5 the right and left neighbours, bits 6 to 8 the row above
                        // from right to left.
                        const int code = column (down, x + 1, w) | column (down, x, w) << 1 | column (down, x - 1, w) << 2
                                         | column (at, x + 1, w) << 3 | 1 << 4 | column (at, x - 1, w) << 5
                                         | column (up, x + 1, w) << 6 | column (up, x, w) << 7 | column (up, x - 1, w) << 8;
                        // The pixel must be open on the side of this sub-pass and its code listed.
                        // A line end with just a right neighbour has code 24, which is not listed,
                        // so such an end is kept.
                        if ((code & mask) == 0 && table[(size_t) code] != 0)
                        {
                            row[x] = 0;
                            local = true;
                        }
                    }
                }
                if (local)
                    any = true;
            });
            deleted = deleted || any.load();
        }
    }
}

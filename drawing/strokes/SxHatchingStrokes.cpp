/*
 * Fills a list with pencil strokes over a picture: lines on a jittered grid turned by the
 * lightness beneath them, lines thrown at random, or small curve motifs on the same grid.
 * buildHatchingStrokes bounds the settings and hands them to a Builder, whose chosen method shapes
 * each candidate and passes it to offer, which sets up the brush, filters and appends. Random
 * values come from the seed and a counter that advances by a fixed amount per candidate, so a
 * rejected stroke does not shift those after it.
 */
#include "drawing/strokes/SxHatchingStrokes.h"

#include "core/SxPixelHelpers.h"
#include "drawing/curves/SxBezierCurve.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int acceptanceFloor = 10;
constexpr float motifUnitLength = 70.0f;
constexpr float motifAScale = 0.75f;
constexpr float motifSteps = 20.0f;
constexpr float oneThird = 0.33333334f;

// Infinities take the fallback as well as NaN; only finite values are clamped.
float finiteOr (float v, float fallback, float low, float high) noexcept
{
    return std::isfinite (v) ? std::clamp (v, low, high) : fallback;
}

bool inside (SxPoint p, int w, int h) noexcept
{
    return ! (p.x < 0.0f || p.x > (float) w || p.y < 0.0f || p.y > (float) h);
}

int truncated (float v) noexcept
{
    // Converting a float beyond int's range is undefined, so huge values and NaN become -1, a
    // coordinate outside the picture.
    return std::abs (v) < 1.0e9f ? (int) std::trunc (v) : -1;
}

juce::uint32 pixelAt (const SxImageRgbaBytes& picture, SxPoint p) noexcept
{
    return picture.getPixel (truncated (p.x), truncated (p.y));
}

SxBezierCurve motif (int kind)
{
    SxBezierCurve c;
    if (kind == hatchingMotifA)
    {
        c.points.add ({ { 50, 50 }, { 50, 25 }, { 75, 75 } });
        c.points.add ({ { 75, 75 }, { 25, 50 }, { 25, 100 } });
        c.points.add ({ { 50, 100 }, { 75, 50 }, { 50, 125 } });
    }
    else
    {
        c.points.add ({ { 704, 158 }, { 707, 207 }, { 701, 109 } });
        c.points.add ({ { 635, 158.2774f }, { 633, 116 }, { 638, 200 } });
    }
    // Centring the shape on the origin lets motifs() place it by a plain translation to the cell's
    // point.
    c.translate (-c.getCentre());
    if (kind == hatchingMotifA)
        c.rotateAndScale (0.0, {}, motifAScale);
    return c;
}

// An aggregate filled in declaration order: the first five members come from the caller, and w, h
// and spread are then derived from them, so they must stay below.
struct Builder
{
    const SxImageRgbaBytes& picture;
    const SxImageAlphaByte* mask;
    HatchingSettings s;
    SxPencilBrush& brush;
    juce::Array<SxStroke>& strokes;
    int w = picture.width, h = picture.height;
    // Variation 0 gives a spread of 0.2 and variation 1 gives 0.9.
    float spread = 0.7f * s.variation + 0.2f;
    bool brushSetUp = false;

    float random (juce::uint32 counter) const { return randomForCoordinate (counter, (juce::uint32) s.seed); }
    // The result runs from (1 - spread) * length up to length: with length 100 and spread 0.2, r =
    // 0 gives 80 and r = 1 gives 100.
    float lengthFrom (float r) const { return r * s.length * spread + (1.0f - spread) * s.length; }

    int maskValue (SxPoint p) const
    {
        // No mask means full strength everywhere, while a point outside a given mask counts as 0
        // and so loses its stroke.
        if (mask == nullptr)
            return 255;
        const int x = truncated (p.x), y = truncated (p.y);
        return mask->hasPixels() && mask->isInside (x, y) ? mask->getLine (y)[x] : 0;
    }

    juce::uint32 colourAt (SxPoint p) const { return s.usePictureColour ? pixelAt (picture, p) : s.fixedColour; }

    void offer (SxPointList&& line, juce::uint32 colour, int maskV, bool maskOpacity)
    {
        const float opacity = maskOpacity && s.opacityFromMask ? (float) maskV / 255.0f : 1.0f;
        // The first candidate sets up the brush before the filter, so the brush is ready even if
        // that candidate is dropped; later strokes carry their own opacity.
        if (! brushSetUp)
        {
            brush.setUp (s.diameter, opacity);
            brushSetUp = true;
        }
        if (sxAlpha (colour) <= acceptanceFloor || maskV <= acceptanceFloor)
            return;
        SxStroke stroke (std::move (line), colour, opacity);
        stroke.mDiameter = s.diameter;
        stroke.mSoftness = 1.0f;
        strokes.add (stroke);
    }

    template <class Cell>
    void forEachCell (Cell&& cell)
    {
        const float aspect = (float) w / (float) h;
        const float r = std::sqrt ((float) s.count);
        // nx * ny comes near count: a 400 x 100 picture with count 100 has aspect 4 and r = 10,
        // giving 40 columns and 2 rows.
        const int nx = std::max ((int) (r * aspect), 1), ny = std::max ((int) (r / aspect), 1);
        const float cw = (float) w / (float) nx, ch = (float) h / (float) ny;
        // Starting half a length outside lets strokes reach in over the left and top edges, and
        // adds cells beyond nx * ny.
        for (float x = -s.length / 2.0f; x < (float) w; x += cw)
            for (float y = -s.length / 2.0f; y < (float) h; y += ch)
                cell (x, y);
    }

    void grid()
    {
        juce::uint32 c = 0;
        forEachCell ([&] (float x, float y)
        {
            const SxPoint p (random (c + 1) * s.diameter * spread + x, random (c + 2) * s.diameter * spread + y);
            const auto pixel = pixelAt (picture, p);
            const int lightness = (int) ((float) (sxRed (pixel) + sxGreen (pixel) + sxBlue (pixel)) * oneThird) % 256;
            // A setting of 360 is half a turn, enough for lines without a direction: range 360,
            // offset 0 and lightness 51 give 0.2 * pi, or 36 degrees.
            const float theta = ((float) lightness / 255.0f * s.angleRange + s.angleOffset) / 360.0f * juce::MathConstants<float>::pi;
            const float l = lengthFrom (random (c + 3));
            c += 3;
            const SxPoint e = p + SxPoint (std::cos (theta), std::sin (theta)) * l;
            SxPointList line;
            line.add (p);
            line.add (e);
            offer (std::move (line), colourAt (p), maskValue ((p + e) / 2.0f), true);
        });
    }

    void scattered()
    {
        juce::uint32 c = 0;
        for (int i = 0; i < s.count; ++i)
        {
            const SxPoint p ((float) (int) (random (c + 1) * (float) w), (float) (int) (random (c + 2) * (float) h));
            const float theta = random (c + 3) * juce::MathConstants<float>::pi;
            const float l = lengthFrom (random (c + 4));
            c += 4;
            const SxPoint e = p + SxPoint (std::cos (theta), std::sin (theta)) * l;
            const SxPoint middle = (p + e) / 2.0f;
            // The start lies within the picture, so it stands in when the line's middle falls
            // outside.
            const SxPoint sample = inside (middle, w, h) ? middle : p;
            SxPointList line;
            line.add (p);
            line.add (e);
            offer (std::move (line), colourAt (sample), maskValue (sample), true);
        }
    }

    void motifs()
    {
        const auto shape = motif (s.kind);
        juce::uint32 c = 0;
        forEachCell ([&] (float x, float y)
        {
            const SxPoint q (random (c + 1) * s.diameter * spread + x, random (c + 2) * s.diameter * spread + y);
            const float theta = random (c + 3) * juce::MathConstants<float>::twoPi;
            // The motif's scale is its length over 70, so a length of 35 draws it at half size.
            const float k = lengthFrom (random (c + 4)) / motifUnitLength;
            c += 4;
            auto copy = shape;
            copy.translate (q);
            // Turning and scaling about q, after the move, keeps the motif centred there.
            copy.rotateAndScale (theta, q, k);
            SxPointList line;
            copy.appendFlattened (line, motifSteps);
            SxPoint sample = q;
            if (! inside (sample, w, h))
                sample = inside (line.points.getFirst(), w, h) ? line.points.getFirst() : line.points.getLast();
            // Motifs pass a full mask value and no mask opacity, so the density mask neither thins
            // nor removes them.
            offer (std::move (line), colourAt (sample), 255, false);
        });
    }
};
} // namespace

void buildHatchingStrokes (const SxImageRgbaBytes& picture, const SxImageAlphaByte* densityMask,
                           const HatchingSettings& settings, SxPencilBrush& brush, juce::Array<SxStroke>& strokes)
{
    // Cleared before any check, so an empty picture or an unknown kind leaves an empty list.
    strokes.clear();
    if (! picture.hasPixels() || picture.width <= 0 || picture.height <= 0)
        return;
    const auto pixelCount = (float) picture.width * (float) picture.height;
    const float reach = 4.0f * (float) std::max (picture.width, picture.height); // lines longer than this leave any picture
    HatchingSettings s = settings;
    // A negative count would break the square root in forEachCell. Zero still gives the grid kinds
    // one picture-sized cell step, while the random kind draws nothing.
    s.count = (int) std::clamp ((float) s.count, 0.0f, pixelCount);
    s.length = finiteOr (s.length, 0.0f, -reach, reach);
    s.variation = finiteOr (s.variation, 0.0f, -reach, reach);
    s.diameter = finiteOr (s.diameter, 0.0f, 0.0f, SxBrush::maximumDiameter);
    s.angleOffset = finiteOr (s.angleOffset, 0.0f, -1.0e6f, 1.0e6f);
    s.angleRange = finiteOr (s.angleRange, 0.0f, -1.0e6f, 1.0e6f);

    Builder b { picture, densityMask, s, brush, strokes };
    if (s.kind == hatchingGrid)
        b.grid();
    else if (s.kind == hatchingRandom)
        b.scattered();
    else if (s.kind == hatchingMotifA || s.kind == hatchingMotifB)
        b.motifs();
}

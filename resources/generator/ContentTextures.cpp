/*
 * Paints greyscale textures from seeded noise and random marks, then stores them as JPEG files
 * with a list of what was written. The painters hand a function of position to greyImage, which
 * turns it into pixels, and some of them draw fibres, strokes or scratches on the result. items()
 * pairs a group and name with a deferred painter. writeContentTextures walks that list in order,
 * which matters because a thumbnail is made from an overlay file saved earlier in the same run.
 * makeGrainTexture stands apart and hands its picture back to the caller.
 */
#include "ContentTextures.h"

#include "ImageManifest.h"

#include <cmath>
#include <functional>

namespace
{
constexpr float contentJpegQuality = 0.82f;
constexpr int tileSide = 512;                      // tiled textures repeat every 512 pixels
constexpr int overlayWidth = 1600, overlayHeight = 1200; // resampled up or down to the photograph
constexpr int thumbnailSide = 160;                 // image-list thumbnails are shown at up to 80 x 80
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** Value noise on a lattice that wraps, so every texture built from it tiles
    without a seam when the lattice counts divide the picture. */
class PeriodicNoise
{
public:
    explicit PeriodicNoise (juce::uint32 seedToUse) : seed (seedToUse) {}

    /** u, v in [0, 1); cellsX x cellsY lattice cells over the picture. */
    float value (float u, float v, int cellsX, int cellsY) const
    {
        // The four lattice points around the position are blended, and wrap sends a column past
        // the right edge back to column 0. With u = 0.99 and 4 cells, x is 3.96, so the blend lies
        // between columns 3 and 0 and the edges meet without a step.
        const float x = u * (float) cellsX, y = v * (float) cellsY;
        const int ix = (int) std::floor (x), iy = (int) std::floor (y);
        const float fx = smooth (x - (float) ix), fy = smooth (y - (float) iy);
        auto at = [&] (int cx, int cy) { return lattice (wrap (cx, cellsX), wrap (cy, cellsY), cellsX); };
        const float top = juce::jmap (fx, at (ix, iy), at (ix + 1, iy));
        const float bottom = juce::jmap (fx, at (ix, iy + 1), at (ix + 1, iy + 1));
        return juce::jmap (fy, top, bottom);
    }

    /** Octaves of value noise, each twice as fine and `gain` as strong; 0..1. */
    float fbm (float u, float v, int cellsX, int cellsY, int octaves, float gain = 0.5f) const
    {
        // Cell counts double per octave and so stay whole, which lets each octave wrap. Dividing
        // by the summed weights keeps the result in 0..1: three octaves at gain 0.5 are divided by
        // 1.75. At least one octave is needed, or this becomes 0 / 0.
        float sum = 0.0f, weight = 1.0f, total = 0.0f;
        for (int o = 0; o < octaves; ++o)
        {
            sum += weight * value (u, v, cellsX << o, cellsY << o);
            total += weight;
            weight *= gain;
        }
        return sum / total;
    }

private:
    // The curve is flat at 0 and 1, so neighbouring cells join without a visible crease; 0.25
    // becomes 0.156.
    static float smooth (float t) { return t * t * (3.0f - 2.0f * t); }
    // The remainder of a negative int is negative in C++, hence the added n: -1 with n = 8 gives
    // 7.
    static int wrap (int i, int n) { return ((i % n) + n) % n; }

    float lattice (int x, int y, int salt) const
    {
        // Unsigned arithmetic wraps on overflow by definition, so the same cell, salt and seed
        // give the same value. A float holds the 24 bits kept here exactly, and the result runs
        // from 0 to 1 inclusive.
        juce::uint32 h = (juce::uint32) x * 374761393u + (juce::uint32) y * 668265263u + (seed ^ (juce::uint32) salt) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return (float) ((h ^ (h >> 16)) & 0xffffffu) / (float) 0xffffffu;
    }

    juce::uint32 seed;
};

using Field = std::function<float (float u, float v)>; // grey 0..255 at a position in [0, 1)

// Calls field once per pixel with u and v as fractions of the size, so neither reaches 1. Results
// are clamped, so a field may overshoot 0..255. The three equal bytes make the channel order
// irrelevant.
juce::Image greyImage (int width, int height, const Field& field)
{
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        auto* row = pixels.getLinePointer (y);
        for (int x = 0; x < width; ++x)
        {
            const auto grey = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (field ((float) x / (float) width, (float) y / (float) height)));
            auto* p = row + x * pixels.pixelStride;
            p[0] = p[1] = p[2] = grey;
        }
    }
    return image;
}

/** Short fibres drawn onto a picture; each is repeated one picture-size away in
    every direction so the picture still tiles. */
void drawFibres (juce::Image& image, juce::uint32 seed, int count, float length, float thickness, juce::Colour colour, bool wrapAround)
{
    juce::Graphics g (image);
    juce::Random random ((juce::int64) seed);
    const float w = (float) image.getWidth(), h = (float) image.getHeight();
    for (int i = 0; i < count; ++i)
    {
        const float x = random.nextFloat() * w, y = random.nextFloat() * h;
        const float angle = random.nextFloat() * twoPi, bend = (random.nextFloat() - 0.5f) * length * 0.6f;
        const float len = length * (0.4f + random.nextFloat());
        juce::Path fibre;
        fibre.startNewSubPath (x, y);
        fibre.quadraticTo (x + std::cos (angle) * len * 0.5f - std::sin (angle) * bend, y + std::sin (angle) * len * 0.5f + std::cos (angle) * bend,
                           x + std::cos (angle) * len, y + std::sin (angle) * len);
        g.setColour (colour.withMultipliedAlpha (0.4f + 0.6f * random.nextFloat()));
        const juce::PathStrokeType stroke (thickness * (0.5f + random.nextFloat()));
        // A fibre from x = 500 to 530 on a 512 wide picture is cut at the right edge, and the copy
        // shifted by -512 draws the rest at 0 to 18. One ring of copies is enough while fibres are
        // shorter than the picture.
        const int reach = wrapAround ? 1 : 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                g.strokePath (fibre, stroke, juce::AffineTransform::translation ((float) dx * w, (float) dy * h));
    }
}

// threads must be even: the over-under choice goes by the parity of i + j, and an odd count would
// put two like crossings side by side at the seam. The callers pass 32 and 48.
juce::Image weave (int threads, juce::uint32 seed)
{
    PeriodicNoise noise (seed);
    return greyImage (tileSide, tileSide, [=] (float u, float v) {
        const float x = u * (float) threads, y = v * (float) threads;
        const int i = (int) x, j = (int) y;
        const float fu = x - (float) i, fv = y - (float) j;
        // Over-under: on alternate crossings the warp or the weft thread is on top.
        const float across = (i + j) % 2 == 0 ? std::sin (juce::MathConstants<float>::pi * fu) : std::sin (juce::MathConstants<float>::pi * fv);
        const float along = (i + j) % 2 == 0 ? std::sin (juce::MathConstants<float>::pi * fv) : std::sin (juce::MathConstants<float>::pi * fu);
        // The square root gives a round thread with steep, dark borders, and jmax keeps a tiny
        // negative sine out of it. At the centre of a crossing both sines are 1, so the grey is
        // 210, give or take 20 from the noise.
        const float thread = std::sqrt (juce::jmax (0.0f, across)) * (0.7f + 0.3f * along);
        return 60.0f + 150.0f * thread + 40.0f * (noise.fbm (u, v, 16, 16, 3) - 0.5f);
    });
}

// side should be a power of two, as the callers' 256, 512 and 1024 are: u times side then returns
// the exact pixel index, where another size could round down to the pixel before.
juce::Image grain (int side, juce::uint32 seed, float contrast)
{
    // Per-pixel noise, blurred over a 3 x 3 neighbourhood (wrapping) so the grain clumps like silver.
    juce::Random random ((juce::int64) seed);
    std::vector<float> white ((size_t) side * (size_t) side);
    for (auto& value : white)
        value = random.nextFloat() + random.nextFloat() + random.nextFloat() - 1.5f; // roughly Gaussian
    return greyImage (side, side, [&, side] (float u, float v) {
        const int x = (int) (u * (float) side), y = (int) (v * (float) side);
        float sum = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += white[(size_t) ((y + dy + side) % side) * (size_t) side + (size_t) ((x + dx + side) % side)] * (dx == 0 && dy == 0 ? 2.0f : 1.0f);
        // The weights add up to 10, so this is a weighted mean. Its standard deviation is about
        // 0.17, which makes a contrast of 110 a typical swing of 19 grey levels around 127.
        return 127.0f + contrast * sum / 10.0f;
    });
}

// Half of the fibres are white and half dark, over a ground within 25 levels of base. The shifted
// seeds keep the two sets from lying on the same lines.
juce::Image fibrousPaper (int side, juce::uint32 seed, int fibres, float base)
{
    PeriodicNoise noise (seed);
    auto image = greyImage (side, side, [=] (float u, float v) { return base + 50.0f * (noise.fbm (u, v, 8, 8, 5) - 0.5f); });
    drawFibres (image, seed + 1, fibres / 2, (float) side * 0.06f, 1.2f, juce::Colours::white, true);
    drawFibres (image, seed + 2, fibres / 2, (float) side * 0.05f, 1.0f, juce::Colour (40, 40, 40), true);
    return image;
}

/** Gouache: broad, opaque brush strokes whose bristles leave fine parallel
    ridges, over a softly uneven ground; strokes wrap so the picture tiles. */
juce::Image gouache (juce::uint32 seed)
{
    PeriodicNoise noise (seed);
    auto image = greyImage (tileSide, tileSide, [=] (float u, float v) { return 135.0f + 40.0f * (noise.fbm (u, v, 6, 6, 4) - 0.5f); });
    juce::Graphics g (image);
    juce::Random random ((juce::int64) seed);
    const float side = (float) tileSide;
    constexpr int strokes = 260;
    constexpr int bristles = 9;
    for (int i = 0; i < strokes; ++i)
    {
        const float x = random.nextFloat() * side, y = random.nextFloat() * side;
        const float angle = random.nextFloat() * twoPi, length = side * (0.06f + 0.1f * random.nextFloat());
        const float breadth = 8.0f + 18.0f * random.nextFloat(), bend = (random.nextFloat() - 0.5f) * length * 0.5f;
        const float dx = std::cos (angle), dy = std::sin (angle);
        const float tone = 70.0f + 150.0f * random.nextFloat();
        for (int b = 0; b < bristles; ++b)
        {
            // Bristles across the stroke, each a little lighter or darker than the stroke.
            const float across = ((float) b / (float) (bristles - 1) - 0.5f) * breadth;
            // (-dy, dx) is the unit vector across the stroke, and the nine bristles lie breadth /
            // 8 apart along it.
            const float ox = x - dy * across, oy = y + dx * across;
            juce::Path bristle;
            bristle.startNewSubPath (ox, oy);
            bristle.quadraticTo (ox + dx * length * 0.5f - dy * bend, oy + dy * length * 0.5f + dx * bend, ox + dx * length, oy + dy * length);
            const auto grey = (juce::uint8) juce::jlimit (0.0f, 255.0f, tone + 40.0f * (random.nextFloat() - 0.5f));
            g.setColour (juce::Colour (grey, grey, grey).withAlpha (0.35f + 0.4f * random.nextFloat()));
            // At a breadth of 18 the widths are 2 to 4 pixels against a spacing of 2.25, so
            // bristles mainly overlap and now and then leave a thin gap.
            const juce::PathStrokeType stroke (breadth / (float) bristles * (1.0f + random.nextFloat()), juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded);
            for (int wy = -1; wy <= 1; ++wy)
                for (int wx = -1; wx <= 1; ++wx)
                    g.strokePath (bristle, stroke, juce::AffineTransform::translation ((float) wx * side, (float) wy * side));
        }
    }
    return image;
}

/** A realist painting's ground: a fine primed-canvas tooth under thin, uneven
    glazes; each seed gives another weave density and other glazes. */
juce::Image realism (juce::uint32 seed, int threads)
{
    // Unlike in weave, the tooth is alike in all cells, so any whole thread count tiles.
    PeriodicNoise noise (seed);
    return greyImage (tileSide, tileSide, [=] (float u, float v) {
        const float x = u * (float) threads, y = v * (float) threads;
        // The primer fills the weave, so only a shallow tooth of it shows.
        const float tooth = std::sin (juce::MathConstants<float>::pi * (x - std::floor (x))) * std::sin (juce::MathConstants<float>::pi * (y - std::floor (y)));
        const float glaze = noise.fbm (u, v, 4, 4, 5, 0.55f);
        const float brushwork = noise.fbm (u, v, 24, 4, 3); // finer across than along: upright strokes
        return 110.0f + 45.0f * tooth + 70.0f * (glaze - 0.5f) + 30.0f * (brushwork - 0.5f);
    });
}

// Scales by the larger of the two ratios and crops around the centre instead of distorting. A 1600
// x 1200 overlay shrinks to about 213 x 160, and some 27 pixels are cut at either side.
juce::Image thumbnailOf (const juce::Image& overlay)
{
    juce::Image thumb (juce::Image::RGB, thumbnailSide, thumbnailSide, false, juce::SoftwareImageType());
    juce::Graphics g (thumb);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (overlay, { 0.0f, 0.0f, (float) thumbnailSide, (float) thumbnailSide }, juce::RectanglePlacement::fillDestination);
    return thumb;
}

/** A weathered overlay: mid-light grey (the texture composite leaves 128 about
    neutral) with darker blotches, edge burn and, by kind, scratches or dust. */
juce::Image overlay (juce::uint32 seed, float blotches, int scratches, int specks, float burn)
{
    PeriodicNoise noise (seed);
    auto image = greyImage (overlayWidth, overlayHeight, [=] (float u, float v) {
        // Distance from the centre along the larger axis, 0 in the middle and 1 at the border. The
        // cube keeps the burn near the rim: with burn 0.8 it takes off 10 levels halfway out and
        // 80 at the border.
        const float edge = std::pow (juce::jmax (std::abs (u - 0.5f), std::abs (v - 0.5f)) * 2.0f, 3.0f);
        const float stain = noise.fbm (u, v, 4, 3, 6, 0.55f);
        // Stains appear where the noise passes 0.55. A value of 0.65 with blotches 2.5 gives 0.25,
        // which takes off 40 levels below.
        const float dark = juce::jmax (0.0f, stain - 0.55f) * blotches;
        // Never near 0: the composite leaves texture value 0 untouched, so a stain
        // reaching it would show as a hole ringed by dark edges.
        constexpr float darkestStain = 64.0f;
        return juce::jmax (darkestStain, 185.0f + 40.0f * (noise.fbm (u, v, 16, 12, 4) - 0.5f) - 160.0f * dark - burn * 100.0f * edge);
    });
    // These marks aren't repeated across the borders as fibres are, since the edge burn makes this
    // a single picture and not a tile. Their dark grey of 70 lies above darkestStain, which keeps
    // them clear of 0 as well.
    juce::Random random ((juce::int64) seed);
    juce::Graphics g (image);
    for (int i = 0; i < scratches; ++i)
    {
        const float x = random.nextFloat() * (float) overlayWidth;
        juce::Path line;
        line.startNewSubPath (x, random.nextFloat() * (float) overlayHeight * 0.3f);
        line.lineTo (x + (random.nextFloat() - 0.5f) * 60.0f, (0.6f + 0.4f * random.nextFloat()) * (float) overlayHeight);
        g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colour (70, 70, 70)).withAlpha (0.5f));
        g.strokePath (line, juce::PathStrokeType (0.8f + random.nextFloat() * 1.5f));
    }
    for (int i = 0; i < specks; ++i)
    {
        // Multiplying two random numbers favours small specks: widths reach up to 5.8 pixels but
        // average about 2.
        const float r = 0.8f + random.nextFloat() * random.nextFloat() * 5.0f;
        g.setColour ((random.nextFloat() < 0.7f ? juce::Colour (70, 70, 70) : juce::Colours::white).withAlpha (0.8f));
        g.fillEllipse (random.nextFloat() * (float) overlayWidth, random.nextFloat() * (float) overlayHeight, r, r * (0.5f + random.nextFloat()));
    }
    return image;
}

// group becomes both a sub-folder and a column of the list, and writeContentTextures adds .jpg to
// name. Because make defers the painting, building the list renders nothing.
struct Item
{
    const char* group;
    const char* name; // stored name, with the extension the container keeps
    std::function<juce::Image()> make;
};

// The order counts: items.txt follows it, and the overlays must precede their thumbnails. The
// functions capture their parameters by value because they run after the loops here have ended.
std::vector<Item> items()
{
    struct OverlayKind { const char* name; juce::uint32 seed; float blotches; int scratches; int specks; float burn; };
    static const OverlayKind overlays[] = {
        { "grunge-01", 11, 2.5f, 8, 500, 0.8f }, { "grunge-02", 12, 3.0f, 20, 900, 1.0f },
        { "scratches-01", 13, 0.8f, 140, 120, 0.5f }, { "dust-01", 14, 0.6f, 6, 3000, 0.4f },
        { "stains-01", 15, 4.5f, 0, 150, 0.7f }, { "edges-burnt-01", 16, 1.2f, 10, 300, 2.2f },
    };
    std::vector<Item> list;
    for (auto& o : overlays)
        list.push_back ({ "Overlays", o.name, [o] { return overlay (o.seed, o.blotches, o.scratches, o.specks, o.burn); } });
    // Each thumbnail is read back from its overlay's file, written just before.
    for (auto& o : overlays)
        list.push_back ({ "Thumbnail_Overlays", o.name, [] { return juce::Image(); } });

    list.push_back ({ "Papers", "SketchPaper_t", [] { return fibrousPaper (tileSide, 21, 2400, 170.0f); } });
    list.push_back ({ "Papers", "Grain", [] { return grain (tileSide, 22, 110.0f); } });
    list.push_back ({ "Papers", "limestone_t", [] {
                          PeriodicNoise n (23);
                          return greyImage (tileSide, tileSide, [n] (float u, float v) {
                              // A blend can't exceed its strongest lattice point, so a pit needs a
                              // point above 0.93, roughly 7 in 100. The cells are 4 pixels wide,
                              // which keeps the pits small.
                              const float pits = n.value (u, v, 128, 128) > 0.93f ? -70.0f : 0.0f;
                              return 150.0f + 110.0f * (n.fbm (u, v, 4, 4, 6, 0.6f) - 0.5f) + pits;
                          }); } });
    list.push_back ({ "Papers", "Canvas_Large_t", [] { return weave (32, 24); } });
    list.push_back ({ "Papers", "paper", [] {
                          PeriodicNoise n (25);
                          return greyImage (overlayWidth, overlayHeight, [n] (float u, float v) {
                              return 150.0f + 70.0f * (n.fbm (u, v, 12, 9, 6, 0.55f) - 0.5f);
                          }); } });
    list.push_back ({ "Papers", "WaterColor_Fine_t", [] {
                          PeriodicNoise n (26);
                          return greyImage (tileSide, tileSide, [n] (float u, float v) {
                              const float cells = std::abs (n.fbm (u, v, 6, 6, 3) - 0.5f) * 2.0f; // ridges where pigment pools
                              // Where the noise crosses 0.5, cells is 0 and the ridge adds the
                              // full 90. At 0.7 cells is 0.4, and 0.6 squared leaves about 32.
                              return 120.0f + 90.0f * (1.0f - cells) * (1.0f - cells) + 40.0f * (n.fbm (u, v, 32, 32, 3) - 0.5f);
                          }); } });
    list.push_back ({ "Oil_Effect_General", "Canvas", [] { return weave (48, 31); } });
    list.push_back ({ "Generic_Shared_Content", "Newsprint_t", [] { return fibrousPaper (tileSide, 41, 3200, 150.0f); } });
    list.push_back ({ "Generic_Shared_Content", "Fibers", [] { return fibrousPaper (tileSide, 42, 5000, 128.0f); } });
    list.push_back ({ "General_Lavisto_Content", "GenNoise_t", [] {
                          PeriodicNoise n (51);
                          return greyImage (tileSide, tileSide, [n] (float u, float v) { return 255.0f * n.fbm (u, v, 8, 8, 6, 0.6f); }); } });
    list.push_back ({ "General_Lavisto_Content", "GrainF_t", [] { return grain (256, 52, 160.0f); } });
    // The media effects' numbered variants: the caller names the group, and these live beside
    // the other media textures.
    for (juce::uint32 n = 1; n <= 4; ++n)
    {
        static const char* const gouacheNames[] = { "Gouche1", "Gouche2", "Gouche3", "Gouche4" };
        static const char* const realismNames[] = { "Realism-1", "Realism-2", "Realism-3", "Realism-4" };
        list.push_back ({ "General_Lavisto_Content", gouacheNames[n - 1], [n] { return gouache (60 + n); } });
        // The thread counts come out as 64, 80, 96 and 112, with seeds 71 to 74.
        list.push_back ({ "General_Lavisto_Content", realismNames[n - 1], [n] { return realism (70 + n, 48 + 16 * (int) n); } });
    }
    return list;
}
} // namespace

// The noise wraps at the borders, so the texture can be tiled. A contrast of 150 means a typical
// swing of about 26 levels.
juce::Image makeGrainTexture()
{
    constexpr int grainSide = 1024;
    return grain (grainSide, 7, 150.0f);
}

// Stops at the first picture that fails the check or the write, sets error and returns false,
// leaving the files already written in place. On success error is untouched.
bool writeContentTextures (const juce::File& folder, juce::String& error)
{
    folder.createDirectory();
    juce::String listing;
    for (auto& item : items())
    {
        auto groupFolder = folder.getChildFile (item.group);
        groupFolder.createDirectory();
        auto file = groupFolder.getChildFile (juce::String (item.name) + ".jpg");
        // Wrapping group in a String compares the text, where == on two char pointers would
        // compare addresses. A thumbnail shares its overlay's file name, so that name also finds
        // the source in Overlays.
        auto picture = juce::String (item.group) == "Thumbnail_Overlays"
                           ? thumbnailOf (juce::ImageFileFormat::loadFrom (folder.getChildFile ("Overlays").getChildFile (file.getFileName())))
                           : item.make();
        if (! picture.isValid() || ! writeJpeg (picture, file, contentJpegQuality))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
        listing << "item\t" << item.group << "\t" << item.name << ".jpg\t" << file.getFullPathName() << "\n";
    }
    // Written last, so a fresh list names files that were saved in this run.
    if (! folder.getChildFile ("items.txt").replaceWithText (listing))
    {
        error = "cannot write the item list";
        return false;
    }
    return true;
}

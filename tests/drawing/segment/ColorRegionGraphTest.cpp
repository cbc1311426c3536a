/*
 * Checks ColorRegionGraph, which groups the pixels of a label picture into regions keyed by
 * colour, records which regions touch, and merges them. Most tests go through build, whose
 * constructor call rewrites the labels in place and, when asked, snaps regions to a palette, fuses
 * those of one colour and paints the output. Later merges must keep three things in step: the key
 * list, the region map and the neighbour lists. expectConsistent checks that agreement and is run
 * again after merges.
 */
#include "SegmentTestImages.h"
#include "drawing/segment/ColorRegionGraph.h"

#include <gtest/gtest.h>

using namespace segmenttest;

namespace
{
// grey254 has alpha 9 so that the key test can show alpha has no part in a region's key.
const juce::uint32 black = makeSxColour (255, 0, 0, 0), white = makeSxColour (255, 255, 255, 255),
                   grey254 = makeSxColour (9, 254, 254, 254), red = makeSxColour (255, 200, 0, 0),
                   blue = makeSxColour (255, 0, 0, 200);

// Keeps the pictures alive next to the graph built from them. Members are destroyed in reverse
// order, so the graph goes before the pictures.
struct Built
{
    SxRef<SxImageRgbaBytes> labels, output;
    std::unique_ptr<ColorRegionGraph> graph;
};

// The reference to labels is shared, not cloned, so callers see the rewritten keys through their
// own pointer. Seed 1 is fixed, which makes the runs repeatable.
Built build (SxRef<SxImageRgbaBytes> labels, const SxImageRgbaBytes& source, const std::vector<juce::uint32>& palette,
             bool paint = false, bool fuse = false)
{
    Built b { labels, makeSxRef<SxImageRgbaBytes> (labels->width, labels->height), nullptr };
    b.graph = std::make_unique<ColorRegionGraph> (*b.output, source, *b.labels, palette, paint, fuse, 1);
    return b;
}

/** Every neighbour list names existing regions, is ascending, and is mirrored. */
void expectConsistent (const ColorRegionGraph& graph)
{
    for (int key : graph.keys)
    {
        // A fatal failure leaves only this helper, not the calling test, so the caller carries on
        // after it.
        ASSERT_NE (graph.findRegion (key), nullptr) << key;
        const auto list = graph.getNeighbors (key);
        EXPECT_TRUE (std::is_sorted (list.begin(), list.end()));
        for (int other : list)
        {
            EXPECT_NE (graph.findRegion (other), nullptr) << key << " names the missing " << other;
            const auto back = graph.getNeighbors (other);
            EXPECT_TRUE (std::find (back.begin(), back.end(), key) != back.end()) << key << " <-> " << other;
        }
    }
    // With each key found above, a different count means a region missing from the key list or a
    // key listed twice.
    EXPECT_EQ (graph.keys.size(), graph.regions.size());
}
} // namespace

TEST (ColorRegionGraph, KeysFoldWhiteAndSpellThemselvesInTheLabels)
{
    auto labels = imageOf (3, 1, { black, white, grey254 });
    auto b = build (labels, *labels, {});
    // Black becomes key 1, while white and 254 grey both become 0xfefeff, so three pixels give two
    // regions. The keys are written back as the labels' colours, and the third pixel keeps its
    // alpha of 9.
    EXPECT_EQ (b.graph->keys, (std::vector<int> { 1, 0xfefeff }));
    EXPECT_EQ (labels->getPixel (0, 0), makeSxColour (255, 0, 0, 1));
    EXPECT_EQ (labels->getPixel (1, 0), makeSxColour (255, 254, 254, 255));
    EXPECT_EQ (labels->getPixel (2, 0), makeSxColour (9, 254, 254, 255));
    EXPECT_EQ (b.graph->findRegion (0xfefeff)->pixels.size(), 2u);
    EXPECT_EQ (b.graph->getNeighbors (1), (std::vector<int> { 0xfefeff }));
    // Without painting, the output stays empty.
    EXPECT_TRUE (std::all_of (b.output->pixels, b.output->pixels + 3, [] (juce::uint32 w) { return w == 0; }));
}

TEST (ColorRegionGraph, NeighboursAreSymmetricAndCornersCount)
{
    // Red and blue touch only at a corner; the grey region fills the rest.
    const auto g = makeSxColour (255, 90, 90, 90);
    auto labels = imageOf (4, 4, { red, red, g, g,
                                   red, red, g, g,
                                   g,   g,  blue, blue,
                                   g,   g,  blue, blue });
    auto b = build (labels, *labels, {});
    // Keys can differ from the raw colour, so lookups have to go through colorRegionKey.
    const int r = colorRegionKey (red), bl = colorRegionKey (blue), gr = colorRegionKey (g);
    EXPECT_EQ (b.graph->keys.size(), 3u);
    auto list = b.graph->getNeighbors (r);
    EXPECT_TRUE (std::find (list.begin(), list.end(), bl) != list.end());
    EXPECT_TRUE (std::find (list.begin(), list.end(), gr) != list.end());
    expectConsistent (*b.graph);

    auto flat = uniformImage (5, 3, red);
    auto one = build (flat, *flat, {});
    ASSERT_EQ (one.graph->keys.size(), 1u);
    EXPECT_TRUE (one.graph->getNeighbors (one.graph->keys[0]).empty());
    // An unknown key gives a null region and an empty list, so callers can probe keys that may
    // have gone.
    EXPECT_EQ (one.graph->findRegion (12345), nullptr);
    EXPECT_TRUE (one.graph->getNeighbors (12345).empty());
}

TEST (ColorRegionGraph, PalettesSnapFuseAndPaint)
{
    auto labels = patchwork (12, 9, 4, 2);
    auto source = photo (12, 9);
    auto copy = labels->clone();
    // With one palette entry each region snaps to the same colour, and fusing leaves a single
    // region of 12 * 9 = 108 pixels. The entry's alpha of 0 is not used: the output is opaque.
    auto b = build (copy, *source, { makeSxColour (0, 10, 20, 30) }, true, true);
    ASSERT_EQ (b.graph->keys.size(), 1u);
    const auto* only = b.graph->findRegion (b.graph->keys[0]);
    EXPECT_EQ (only->pixels.size(), 108u);
    // Fusing must not leave a region stored under a key other than its own.
    EXPECT_EQ (only->key, b.graph->regions.begin()->first);
    for (auto word : wordsOf (*b.output))
        EXPECT_EQ (word, makeSxColour (255, 10, 20, 30));

    // Snapping picks the nearest palette colour; of two at one distance the first.
    auto twoRegions = imageOf (2, 1, { red, blue });
    // The labels give only the shapes; the colours to snap come from the second picture. 100, 100,
    // 100 lies 10 away from both 90 and 110 in red, so the earlier entry wins, while 0, 0, 250
    // goes to 0, 0, 255.
    auto snapped = build (twoRegions, *imageOf (2, 1, { makeSxColour (0, 100, 100, 100), makeSxColour (0, 0, 0, 250) }),
                          { makeSxColour (0, 90, 100, 100), makeSxColour (0, 110, 100, 100), makeSxColour (0, 0, 0, 255) }, true);
    EXPECT_EQ (snapped.output->getPixel (0, 0), makeSxColour (255, 90, 100, 100));
    EXPECT_EQ (snapped.output->getPixel (1, 0), makeSxColour (255, 0, 0, 255));

    // Pixels outside the colour source read as black.
    auto outside = build (imageOf (2, 1, { red, blue }), *imageOf (1, 1, { white }),
                          { makeSxColour (0, 0, 0, 0), makeSxColour (0, 255, 255, 255) }, true);
    EXPECT_EQ (outside.output->getPixel (0, 0), makeSxColour (255, 255, 255, 255));
    EXPECT_EQ (outside.output->getPixel (1, 0), makeSxColour (255, 0, 0, 0));

    // A repeated palette colour fuses nothing twice.
    auto twice = build (patchwork (6, 4, 3, 1), *source, { makeSxColour (0, 1, 1, 1), makeSxColour (0, 1, 1, 1) }, true, true);
    EXPECT_EQ (twice.graph->keys.size(), 1u);
}

TEST (ColorRegionGraph, SmallOutputsAreRefusedAndSeedsAreSet)
{
    auto labels = patchwork (6, 4, 3, 1);
    const auto before = wordsOf (*labels);
    // The output is 5 wide against labels 6 wide. The constructor has to refuse before it rewrites
    // the labels, leaving them unchanged and the graph empty.
    auto output = makeSxRef<SxImageRgbaBytes> (5, 4);
    SegmentRandom random (1);
    ColorRegionGraph graph (*output, *labels, *labels, { red }, true, true, 3, random);
    EXPECT_TRUE (graph.keys.empty());
    EXPECT_EQ (wordsOf (*labels), before);

    SegmentRandom a (1), b (1);
    auto big = makeSxRef<SxImageRgbaBytes> (6, 4);
    // Generator a starts from seed 1, but the constructor reseeds it with 42. With no palette and
    // no painting nothing is drawn from it, so its next value equals the first one after b.setSeed
    // (42).
    ColorRegionGraph seeded (*big, *labels, *labels, {}, false, false, 42, a);
    b.setSeed (42);
    EXPECT_EQ (a.next(), b.next());
}

TEST (ColorRegionGraph, MergesKeepTheTableConsistent)
{
    auto labels = patchwork (30, 20, 4, 5);
    auto b = build (labels, *labels, {});
    expectConsistent (*b.graph);
    juce::Random random (7);
    for (int step = 0; step < 200 && b.graph->keys.size() > 1; ++step)
    {
        const int a = b.graph->keys[(size_t) random.nextInt ((int) b.graph->keys.size())];
        const auto around = b.graph->getNeighbors (a);
        // A region without neighbours is merged with itself, which must change nothing.
        const int c = around.empty() ? a : around[(size_t) random.nextInt ((int) around.size())];
        // When a and c are the same region, its pixels are counted once.
        const size_t total = b.graph->findRegion (a)->pixels.size() + (a != c ? b.graph->findRegion (c)->pixels.size() : 0);
        b.graph->mergeRegions ({ a, c });
        const int survivor = b.graph->findRegion (a) != nullptr ? a : c;
        ASSERT_NE (b.graph->findRegion (survivor), nullptr);
        EXPECT_EQ (b.graph->findRegion (survivor)->pixels.size(), total);
        // The loser's neighbour list must be gone after a real merge. In a self merge this looks
        // up the survivor, whose list has to remain.
        EXPECT_EQ (b.graph->findNeighbors (a == survivor ? c : a) == nullptr, a != c);
        expectConsistent (*b.graph);
    }
    size_t pixels = 0;
    for (const auto& [key, region] : b.graph->regions)
        pixels += region.pixels.size();
    // Merges only move pixels between regions, so the 30 * 20 = 600 of the picture are still
    // there.
    EXPECT_EQ (pixels, 600u);
    b.graph->mergeRegions ({ 999999, b.graph->keys[0] }); // a stale key does nothing
    expectConsistent (*b.graph);
}

TEST (ColorRegionGraph, MergeSurvivorsAndOrdering)
{
    ColorRegionGraph graph;
    const auto add = [&] (int key, int pixels)
    {
        // Fills the graph by hand, without a picture. Each region's pixels lie in one row, with x
        // from 0 and y equal to the key, which the bounds check at the end relies on.
        auto& r = graph.regions.try_emplace (key, key).first->second;
        for (int i = 0; i < pixels; ++i)
            r.addPixel (i, key);
        graph.keys.push_back (key);
    };
    add (7, 5);
    add (3, 9);
    add (2, 5);
    graph.sortKeysBySize();
    // The largest region comes first, and the tie between 2 and 7 at 5 pixels goes to the smaller
    // key.
    EXPECT_EQ (graph.keys, (std::vector<int> { 3, 2, 7 }));

    // setNeighbors is called for both sides of each pair, giving the chain 7 - 2 - 3.
    graph.setNeighbors (7, { 2 });
    graph.setNeighbors (2, { 7, 3 });
    graph.setNeighbors (3, { 2 });
    graph.mergeRegions ({ 7, 2 }); // equal sizes: the first key survives
    EXPECT_NE (graph.findRegion (7), nullptr);
    EXPECT_EQ (graph.findRegion (2), nullptr);
    // Region 7 takes over 2's link to 3, and 3's list now names 7 instead of 2. Neither list may
    // keep the dead key, and 7 must not name itself.
    EXPECT_EQ (graph.getNeighbors (7), (std::vector<int> { 3 }));
    EXPECT_EQ (graph.getNeighbors (3), (std::vector<int> { 7 }));
    graph.mergeRegions ({ 3, 7 }); // the larger (10 pixels against 9) survives even as the second
    EXPECT_EQ (graph.keys, (std::vector<int> { 7 }));
    ASSERT_NE (graph.findRegion (7), nullptr);
    EXPECT_EQ (graph.findRegion (7)->pixels.size(), 19u);
    EXPECT_TRUE (graph.getNeighbors (7).empty());

    ColorRegion bright (1), dark (2);
    bright.meanGreen = 200.0f;
    dark.meanRed = 200.0f;
    // The same amount counts for more in green than in red.
    EXPECT_TRUE (brighterColor (bright, dark));
    EXPECT_FALSE (brighterColor (dark, bright));
    int x, y, w, h;
    EXPECT_TRUE (graph.findRegion (7)->getBounds (x, y, w, h));
    // Region 7 now holds rows 2, 3 and 7, and row 3 is the longest with x from 0 to 8. That gives
    // a width of 9 and a height of 7 - 2 + 1 = 6.
    EXPECT_EQ (std::tuple (x, y, w, h), std::tuple (0, 2, 9, 6));
    // A region without pixels has no bounds, so the call reports false.
    EXPECT_FALSE (ColorRegion().getBounds (x, y, w, h));
    EXPECT_EQ (makeOrderedPair (9, 4), std::pair (4, 9));
}

TEST (ColorRegionGraph, UniformNeighboursMergeOnlyWhenFlat)
{
    // Labels: three vertical stripes. The picture is flat grey over the first two and
    // noisy over the third, so only the first two merge; the smaller key survives.
    auto labels = imageOf (3, 2, { red, blue, white, red, blue, white });
    const auto g = makeSxColour (255, 50, 50, 50);
    auto picture = imageOf (3, 2, { g, g, makeSxColour (255, 1, 2, 3), g, g, makeSxColour (255, 50, 50, 50) });
    auto b = build (labels, *picture, {});
    b.graph->mergeUniformNeighbors (*picture);
    EXPECT_EQ (b.graph->keys.size(), 2u);
    const int merged = std::min (colorRegionKey (red), colorRegionKey (blue));
    ASSERT_NE (b.graph->findRegion (merged), nullptr);
    EXPECT_EQ (b.graph->findRegion (merged)->pixels.size(), 4u);
    // The white stripe covers 1, 2, 3 and 50, 50, 50 in the picture, so it is not uniform. An
    // unknown key does not count as uniform either.
    EXPECT_FALSE (b.graph->isRegionUniform (*picture, colorRegionKey (white)));
    EXPECT_FALSE (b.graph->isRegionUniform (*picture, 424242));
    expectConsistent (*b.graph);
    // 0x323232 is 50, 50, 50. The check over an empty pixel list holds trivially, although the
    // picture also has another colour.
    EXPECT_TRUE (allPixelsHaveColor (*picture, 0x323232, {}));
}

TEST (ColorRegionGraph, TinyImagesBuildCleanly)
{
    for (auto [w, h] : tinySizes())
    {
        auto labels = uniformImage (w, h, red);
        auto b = build (labels, *labels, { blue }, true, true);
        // A picture without pixels must give an empty graph instead of failing.
        EXPECT_EQ (b.graph->keys.size(), w * h > 0 ? 1u : 0u);
    }
}

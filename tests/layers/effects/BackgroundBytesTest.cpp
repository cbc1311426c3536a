// The background effect's renders pinned byte for byte: every effect with
// every paper surface (and stored styles outside the table), a full render,
// then a change of an overlay setting (a new grain is drawn), a change of the
// effect's own setting, a change of the vignette fade and paper strength, and
// a render with nothing changed, all with both generators seeded. The checksums are those of the plain loops
// before any stage was cached or made faster, and are the same on 1, 2 and 4
// processors.
#include "EffectTestSupport.h"

#include "core/PlatformQueries.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"

#include <gtest/gtest.h>

using namespace effecttest;
using namespace layertest;

namespace
{
juce::uint64 hashOf (const SxImageRgbaBytes& image, juce::uint64 h = 1469598103934665603ull, bool coloursOnly = false)
{
    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLine (y);
        for (int i = 0; i < 4 * image.width; ++i)
            if (! coloursOnly || i % 4 != 0)
                h = (h ^ row[i]) * 1099511628211ull;
    }
    return h;
}

/** Pixels whose alpha is not 255. */
int transparentPixels (const SxImageRgbaBytes& image)
{
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            count += image.getLine (y)[4 * x] != 255 ? 1 : 0;
    return count;
}

struct SessionBytes
{
    juce::uint64 all = 1469598103934665603ull, colours = 1469598103934665603ull;
    int transparent = 0;
};

/** One session of renders of one effect on one paper: each render's bytes folded
    into one checksum, its colours alone into another. */
SessionBytes renderSession (int effectIndex, int paperStyle)
{
    seedGenerators (40 + effectIndex * 7 + paperStyle);
    auto photo = makePhotograph (101, 67);
    Stack stack (photo.get());
    auto layer = std::make_unique<CorvellaBaseEffect>();
    auto* effect = layer.get();
    effect->layerCallback = &stack.layerCallback;
    effect->switchEffect (effectIndex);
    stack.manager.addLayerOnTop (std::move (layer));

    effect->settings.paperStyle = paperStyle;
    effect->settings.paperStrength = 0.7f;
    effect->settings.grainStrength = 0.55f;
    effect->settings.textureStrength = 0.8f;
    effect->settings.textureFade = 0.3f;

    SessionBytes h;
    auto renderInto = [&]
    {
        auto result = stack.manager.render (nullptr, false, true);
        EXPECT_TRUE (result);
        if (result)
        {
            h.all = hashOf (*result, h.all);
            h.colours = hashOf (*result, h.colours, true);
            h.transparent += transparentPixels (*result);
        }
    };

    renderInto();

    effect->settings.grainStrength = 0.2f;
    effect->renderAndRequest (nullptr);
    renderInto();

    auto& own = effect->getCurrentEffect();
    if (auto* mono = dynamic_cast<MonochromeEffect*> (&own))
        mono->settings.contrast = 0.4f;
    else if (auto* vintage = dynamic_cast<Vintage*> (&own))
        vintage->settings.softness = 0.6f;
    own.renderAndRequest (nullptr);
    renderInto();

    effect->settings.textureFade = 0.9f;
    effect->settings.paperStrength = 0.3f;
    effect->renderAndRequest (nullptr);
    renderInto();
    renderInto();
    return h;
}

struct Pinned
{
    int effect, paper;
    juce::uint64 expected; // every byte of the session
    juce::uint64 colours;  // red, green and blue alone
};

// The colours are those the effect gave before an equal alpha was kept exact in
// its mixes; the whole bytes differ from then only in alpha (254 became 255).
const Pinned pinned[] = {
    { 0, -1, 9578235836751822895ull, 17349187275009642092ull },
    { 0, 0, 4735559169495579921ull, 16910406114941322676ull },
    { 0, 1, 15439912305428954765ull, 13837779703139361804ull },
    { 0, 2, 11874865717733687117ull, 12372155494083111238ull },
    { 0, 3, 6252209105977176844ull, 11590493275629915553ull },
    { 0, 4, 17479083821081269897ull, 18318464900438606022ull },
    { 0, 5, 3862350187345668825ull, 9615683853329950006ull },
    { 0, 6, 11259955287898166295ull, 15746515989807186688ull },
    { 1, -1, 10760209037231133813ull, 1705047696731313674ull },
    { 1, 0, 3903806763399152974ull, 1893136164554896731ull },
    { 1, 1, 13772634373456085345ull, 13057192859965052750ull },
    { 1, 2, 16941468938432295092ull, 4300305791921593331ull },
    { 1, 3, 13445725011447134873ull, 8411975802866979850ull },
    { 1, 4, 3306472255748063936ull, 11959645801580805949ull },
    { 1, 5, 9486474293034682865ull, 16561868894732662436ull },
    { 1, 6, 15347073535795368527ull, 16465416146132803242ull },
    { 2, -1, 1407821244550942857ull, 2715885437853230536ull },
    { 2, 0, 5805882002729974745ull, 186129426323463378ull },
    { 2, 1, 17794911147048420083ull, 7205537456114611962ull },
    { 2, 2, 4727365154760111693ull, 1647968118593829812ull },
    { 2, 3, 1008529769496470081ull, 14533014318905029582ull },
    { 2, 4, 7639296850004851402ull, 11571341008729605907ull },
    { 2, 5, 12285641625064870967ull, 16876769582420340788ull },
    { 2, 6, 17230397286684672070ull, 17664663040057173937ull },
};
} // namespace

TEST (BackgroundBytes, EveryEffectAndPaperKeepsItsBytesOnAnyProcessorCount)
{
    ContentFolder content;

    for (int cpus : { 1, 2, 4 })
    {
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (const auto& p : pinned)
        {
            const auto bytes = renderSession (p.effect, p.paper);
            EXPECT_EQ (bytes.all, p.expected) << "effect " << p.effect << ", paper " << p.paper << ", " << cpus << " CPUs";
            EXPECT_EQ (bytes.colours, p.colours) << "effect " << p.effect << ", paper " << p.paper << ", " << cpus << " CPUs";
            // An opaque photograph stays opaque under every effect and paper.
            EXPECT_EQ (bytes.transparent, 0) << "effect " << p.effect << ", paper " << p.paper;
        }
    }

    setCpuCountSourceForTesting (nullptr);
}

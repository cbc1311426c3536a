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
juce::uint64 hashOf (const SxImageRgbaBytes& image, juce::uint64 h = 1469598103934665603ull)
{
    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLine (y);
        for (int i = 0; i < 4 * image.width; ++i)
            h = (h ^ row[i]) * 1099511628211ull;
    }
    return h;
}

/** One session of renders of one effect on one paper: each render's bytes folded into one checksum. */
juce::uint64 renderSession (int effectIndex, int paperStyle)
{
    seedGenerators (40 + effectIndex * 7 + paperStyle);
    auto photo = makePhotograph (101, 67);
    Stack stack (photo.get());
    auto layer = std::make_unique<CorvellaBaseEffect>();
    auto* effect = layer.get();
    effect->layerCallback = &stack.layerCallback;
    effect->switchEffect (effectIndex);
    stack.manager.addLayerOnTop (layer.release());

    effect->paperStyle = paperStyle;
    effect->paperStrength = 0.7f;
    effect->grainStrength = 0.55f;
    effect->textureStrength = 0.8f;
    effect->textureFade = 0.3f;

    juce::uint64 h = 1469598103934665603ull;
    auto renderInto = [&]
    {
        auto result = stack.manager.render (nullptr, false, true);
        EXPECT_TRUE (result);
        if (result)
            h = hashOf (*result, h);
    };

    renderInto();

    effect->grainStrength = 0.2f;
    effect->renderAndRequest (nullptr);
    renderInto();

    auto& own = effect->getCurrentEffect();
    if (auto* mono = dynamic_cast<MonochromeEffect*> (&own))
        mono->contrast = 0.4f;
    else if (auto* vintage = dynamic_cast<Vintage*> (&own))
        vintage->softness = 0.6f;
    own.renderAndRequest (nullptr);
    renderInto();

    effect->textureFade = 0.9f;
    effect->paperStrength = 0.3f;
    effect->renderAndRequest (nullptr);
    renderInto();
    renderInto();
    return h;
}

struct Pinned
{
    int effect, paper;
    juce::uint64 expected;
};

const Pinned pinned[] = {
    { 0, -1, 14821584994536636714ull },
    { 0, 0, 15685829037511375896ull },
    { 0, 1, 1573702415461228900ull },
    { 0, 2, 1656130167289741320ull },
    { 0, 3, 12556967470782120589ull },
    { 0, 4, 2795502001387717496ull },
    { 0, 5, 11093118281690976712ull },
    { 0, 6, 17561385619324867263ull },
    { 1, -1, 17383802477120035517ull },
    { 1, 0, 6879272276186808991ull },
    { 1, 1, 13741773049094559365ull },
    { 1, 2, 15862203245447034080ull },
    { 1, 3, 2903788542384056337ull },
    { 1, 4, 16171992322372801385ull },
    { 1, 5, 1157012127093509813ull },
    { 1, 6, 4742698392348001815ull },
    { 2, -1, 1779792007583472480ull },
    { 2, 0, 1918604380503034041ull },
    { 2, 1, 1241073059920017545ull },
    { 2, 2, 1617771870844206059ull },
    { 2, 3, 15056016074487361608ull },
    { 2, 4, 5502262373861240529ull },
    { 2, 5, 5271655795061989433ull },
    { 2, 6, 2113063867773112137ull },
};
} // namespace

TEST (BackgroundBytes, EveryEffectAndPaperKeepsItsBytesOnAnyProcessorCount)
{
    ContentFolder content;

    for (int cpus : { 1, 2, 4 })
    {
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (const auto& p : pinned)
            EXPECT_EQ (renderSession (p.effect, p.paper), p.expected)
                << "effect " << p.effect << ", paper " << p.paper << ", " << cpus
                << " CPUs";
    }

    setCpuCountSourceForTesting (nullptr);
}

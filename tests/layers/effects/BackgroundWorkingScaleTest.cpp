// The background effect's three effects at a working scale, where the soften
// and glow windows are wider than the small-window blur takes and the sharpen
// window fits inside the picture, pinned byte for byte over a session: a full
// render, two moves of the effect's own contrast (the second below 0 for the
// curve), an overlay change that keeps the effect's photograph, a new picture
// size, a final render and a working render after it. The checksums are those
// of the renders before the effects kept their work images between renders;
// they are the same at every vector width and on 1, 2 and 4 processors.
#include "EffectTestSupport.h"

#include "core/PlatformQueries.h"
#include "imaging/SxVectorPaths.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"

#include <gtest/gtest.h>

using namespace effecttest;
using namespace layertest;

namespace
{
juce::uint64 hashOf (const SxImageRgbaBytes& image, juce::uint64 h, bool coloursOnly = false)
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

struct SessionBytes
{
    juce::uint64 all = 1469598103934665603ull, colours = 1469598103934665603ull;
};

SessionBytes renderSession (int effectIndex)
{
    seedGenerators (70 + effectIndex);
    StandInPrototypes prototypes;
    auto photo = makePhotograph (421, 283);
    auto smaller = makePhotograph (397, 260);
    Stack stack (photo.get());
    stack.callback.scale = 1350.0f / 1024.0f;
    auto layer = std::make_unique<CorvellaBaseEffect>();
    auto* effect = layer.get();
    effect->layerCallback = &stack.layerCallback;
    effect->switchEffect (effectIndex);
    stack.manager.addLayerOnTop (std::move (layer));
    stack.add ("CorvellaColorizeLayer");
    effect->settings.paperStyle = 1;
    effect->settings.grainStrength = 0.4f;

    auto& own = effect->getCurrentEffect();
    const auto setContrast = [&] (float contrast)
    {
        if (auto* mono = dynamic_cast<MonochromeEffect*> (&own))
            mono->settings.contrast = contrast;
        else if (auto* vintage = dynamic_cast<Vintage*> (&own))
            vintage->settings.contrast = contrast;
        own.renderAndRequest (nullptr);
    };

    SessionBytes h;
    const auto renderInto = [&] (bool finalRender)
    {
        stack.manager.freeIntermediateImages = finalRender;
        auto result = stack.manager.render (nullptr, false, true);
        stack.manager.freeIntermediateImages = false;
        EXPECT_TRUE (result);
        if (result)
        {
            h.all = hashOf (*result, h.all);
            h.colours = hashOf (*result, h.colours, true);
        }
    };

    renderInto (false);
    setContrast (0.3f);
    renderInto (false);
    setContrast (-0.4f);
    renderInto (false);
    effect->settings.grainStrength = 0.25f;
    effect->renderAndRequest (nullptr);
    renderInto (false);
    setContrast (0.2f);
    stack.baseLayer->setPhotograph (smaller.get());
    stack.manager.invalidateFrom (stack.baseLayer, false);
    renderInto (false);
    renderInto (true);
    effect->renderAndRequest (nullptr);
    renderInto (false);
    return h;
}

struct Pinned
{
    juce::uint64 all, colours;
};

// Since an equal alpha is kept exact when mixed, the whole bytes differ from
// the first pins (16160827729622468619, 11217868186831875710, 2267955240587511264)
// in alpha alone: the colours are those of then.
const Pinned pinned[] = { { 2403011508090359542ull, 15425902414271300728ull },
                          { 9981668252775396275ull, 8797213852663634607ull },
                          { 7150306058647399696ull, 3583398264182003728ull } };
} // namespace

TEST (BackgroundWorkingScale, EveryEffectKeepsItsBytesAtEveryWidthAndProcessorCount)
{
    ContentFolder content;

    for (const auto width : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    {
        setVectorWidthLimitForTesting (width);
        for (int cpus : { 1, 2, 4 })
        {
            setCpuCountSourceForTesting ([cpus] { return cpus; });
            for (int effectIndex = 0; effectIndex < 3; ++effectIndex)
            {
                const auto bytes = renderSession (effectIndex);
                EXPECT_EQ (bytes.all, pinned[effectIndex].all)
                    << "effect " << effectIndex << ", width " << (int) width << ", " << cpus << " CPUs";
                EXPECT_EQ (bytes.colours, pinned[effectIndex].colours)
                    << "effect " << effectIndex << ", width " << (int) width << ", " << cpus << " CPUs";
            }
        }
    }

    setCpuCountSourceForTesting (nullptr);
    resetVectorWidthLimitForTesting();
}

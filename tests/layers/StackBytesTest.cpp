// The renders the speed work touches, pinned byte for byte: a six-layer stack
// of the real layers (photograph, background effect, auto-paint, colourise,
// paint in Tone, paint in Multiply) rendered whole, after a slider change of the
// auto-paint layer and of the background effect, and after brush moves on the
// top layer. Every render gives the same bytes on 1, 2 and 4 processors, and the
// bytes the plain loops gave before any of them was made faster.
#include "BrushStack.h"
#include "LayerTestSupport.h"
#include "core/ContentContainer.h"
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxRandom.h"
#include "workspace/tools/SxBrushLineTool.h"

#include <gtest/gtest.h>

namespace
{
using layertest::hashOf;

SxRef<SxImageRgbaBytes> makePhoto (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::Random noise (3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int n = noise.nextInt (24);
            const int edge = x > width / 3 && y > height / 2 ? 90 : 0;
            photo->getLineWords (y)[x] = makeSxColour (255, (juce::uint8) std::min (255, x * 200 / width + n),
                                                       (juce::uint8) std::min (255, y * 180 / height + n + edge / 2),
                                                       (juce::uint8) std::min (255, 60 + edge + n));
        }
    return photo;
}

/** Every picture of the session, in order. */
std::vector<juce::uint64> renderSession (int cpus)
{
    setCpuCountSourceForTesting ([cpus] { return cpus; });
    setContentContainerFolder (juce::File (CORVELLA_CONTENT_FOLDER));
    seedSharedRandom (5);
    seedThreadRandom (5);
    constexpr int width = 640, height = 420;

    juce::ScopedJuceInitialiser_GUI gui;
    brushstack::RenderingShell shell;
    brushstack::FixedScale scale (0.6f);
    LayerManager manager;
    shell.photo = makePhoto (width, height);
    manager.callback = &scale;
    const auto [effect, autoPaint, top] = brushstack::buildStack (manager, shell, { 6, 30, 50.0f, 9, 12, 30, 60.0f });

    std::vector<juce::uint64> hashes;
    const auto renderWhole = [&] { hashes.push_back (hashOf (*manager.render (nullptr, false, false))); };
    renderWhole();

    autoPaint->settings.saturation = 0.6f;
    manager.invalidateFrom (autoPaint, false);
    renderWhole();

    effect->settings.grainStrength = 0.3f;
    effect->renderAndRequest (nullptr);
    renderWhole();

    // A drag on the top layer, the touched box rendered at every move; then one across the
    // auto-paint layer's effect mask.
    auto& addon = *top->getAddon();
    addon.paintBrush().size = 250.0f;
    addon.createTools();
    addon.paintBrush().tool = 0;
    addon.brushColour = makeSxColour (255, 200, 40, 90);
    for (int i = 0; i < 12; ++i)
    {
        const juce::Point<float> p (40.0f + 45.0f * (float) i, 150.0f + 8.0f * (float) (i % 3));
        addon.brushMoved (addon.getPaintTool(), p, p, nullptr, 0);
        hashes.push_back (shell.last != nullptr ? hashOf (*shell.last) : 0);
        if (i % 4 == 3)
            hashes.push_back (hashOf (*manager.render (nullptr, false, false)));
    }
    addon.brushReleased (addon.getPaintTool(), {});
    renderWhole();

    // The output render's path: strokes replayed into images of its own.
    manager.freeIntermediateImages = true;
    manager.markAllNeedRender();
    renderWhole();
    manager.freeIntermediateImages = false;
    addon.removeControls();

    setCpuCountSourceForTesting (nullptr);
    setContentContainerFolder ({});
    return hashes;
}
} // namespace

TEST (StackBytes, SameBytesOnAnyProcessorCountAndAsPinned)
{
    const auto one = renderSession (1);
    EXPECT_EQ (one, renderSession (2));
    EXPECT_EQ (one, renderSession (4));

    // The bytes of the plain per-pixel loops, taken before the faster paths existed,
    // with one later change: alpha mixed with an equal alpha stays that alpha, so
    // the opaque photograph's renders are opaque (they had alpha 254 in places).
    // That change left every colour byte as it was (checked on the effect's
    // sessions in BackgroundBytes and on this session's whole renders then).
    const std::vector<juce::uint64> pinned {
        0x5ec93ecabdd2bf9bull, 0x1a6b86cea0049facull, 0x2e08c4354e7b77f1ull, 0x5a760873750df0edull,
        0x5276fff81dc44ac3ull, 0x22b60b5d4c5ab997ull, 0x3c46df794ba008eaull, 0x3c46df794ba008eaull,
        0xf22e16f3172cc8e0ull, 0xb0916729882df6edull, 0x4963602833ebc495ull, 0xc653ae83918a89bcull,
        0xc653ae83918a89bcull, 0x5cbb449241aa59b7ull, 0xb1d7add06362ffc0ull, 0x5f0485a37fb1261bull,
        0x58f429afc77849daull, 0x58f429afc77849daull, 0x58f429afc77849daull, 0x36489a940da69378ull
    };
    EXPECT_EQ (one, pinned);
}

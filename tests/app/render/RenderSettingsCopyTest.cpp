// A threaded render works from the copy of the layers' settings taken when it
// was asked for: a widget that moves while it runs changes neither what that
// render reads nor its picture (which is the picture of the old settings), and
// the render that its change asks for follows with the new settings. The suite
// also runs under ThreadSanitizer, which reports a render that reads the
// settings the message thread writes.
#include "AppTestHelpers.h"
#include "app/render/RenderController.h"
#include "app/render/RenderThread.h"
#include "core/SxPixelHelpers.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/stack/Layer.h"

#include <atomic>
#include <functional>
#include <mutex>

using apptest::pumpUntil;

namespace
{
/** Passes the picture below on unchanged. Armed as a gate, the render thread
    waits in it until released; as a probe, it keeps a copy of each picture
    that reached it. */
struct ProbeLayer final : Layer
{
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<ProbeLayer>(); }

    SxImageRgbaBytes* renderCached (RenderContext& context) override
    {
        needsRenderFlag = false;
        if (armed.exchange (false))
        {
            reached = true;
            release.wait (-1);
        }
        if (context.previous != nullptr)
        {
            const std::lock_guard<std::mutex> guard (lock);
            seen = context.previous->clone();
            ++renders;
        }
        return context.previous;
    }

    SxRef<SxImageRgbaBytes> lastSeen()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return seen;
    }

    std::atomic<bool> armed { false }, reached { false };
    juce::WaitableEvent release;
    std::atomic<int> renders { 0 };
    std::mutex lock;
    SxRef<SxImageRgbaBytes> seen;
};

SxRef<SxImageRgbaBytes> colourfulPicture (int width, int height)
{
    auto picture = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->getLineWords (y)[x] = makeSxColour (255, (x * 255) / width, (y * 255) / height, ((x + y) * 7) % 256);
    return picture;
}

using testsupport::samePixels;

/** A window over a colourful photograph, with what both fixtures ask of its renders. */
struct ThreadedRenderTest : apptest::MainWindowTest<>
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (MainWindowTest::SetUp());
        main->setImages (colourfulPicture (240, 160), colourfulPicture (120, 80));
    }

    RenderController& controller() { return main->getRenderController(); }
    bool settled() { return ! controller().hasPendingRegion() && RenderThread::getCurrent() == nullptr; }

    /** The stack's picture now, rendered here from the settings as they are. */
    SxRef<SxImageRgbaBytes> renderNow()
    {
        main->getLayerManager()->markAllNeedRender();
        auto picture = main->getLayerManager()->render (nullptr, false, true);
        return picture != nullptr ? picture->clone() : SxRef<SxImageRgbaBytes>();
    }

    /** The picture the view shows is the one a render of the settings as they are now gives. */
    void expectShownIsAFreshRender()
    {
        ASSERT_NE (main->getDocument()->getImage(), nullptr);
        const auto shown = main->getDocument()->getImage()->clone();
        const auto expected = renderNow();
        ASSERT_NE (expected, nullptr);
        EXPECT_TRUE (samePixels (*shown, *expected));
    }
};

struct RenderSettingsCopy : ThreadedRenderTest
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (ThreadedRenderTest::SetUp());

        auto* stack = main->getLayerManager();
        auto madeGate = std::make_unique<ProbeLayer>();
        gate = madeGate.get();
        auto madeLayer = std::make_unique<CorvellaAutoLayer>();
        layer = madeLayer.get();
        auto madeProbe = std::make_unique<ProbeLayer>();
        probe = madeProbe.get();
        for (auto* each : { (Layer*) gate, (Layer*) layer, (Layer*) probe })
            each->layerCallback = main;

        // The gate below the layer holds the render thread before it reaches the layer.
        stack->addLayerOnTop (std::move (madeGate));
        stack->addLayerOnTop (std::move (madeLayer));
        stack->addLayerOnTop (std::move (madeProbe));
        ASSERT_TRUE (pumpUntil ([this] { return settled(); }));
        restore();
    }

    /** The layer's first settings, rendered and shown. */
    void restore()
    {
        layer->settings = { 1, 0.4f, 0.1f, 0.0f };
        layer->opacity = 1.0f;
        layer->setVisible (true);
        main->getLayerManager()->invalidateFrom (layer, false);
        main->renderAll();
    }

    ProbeLayer* gate = nullptr;
    CorvellaAutoLayer* layer = nullptr;
    ProbeLayer* probe = nullptr;
};
} // namespace

TEST_F (RenderSettingsCopy, AWidgetMovedDuringAThreadedRenderLeavesItsPictureAndTheNextRenderShowsTheChange)
{
    struct Case
    {
        const char* what;
        std::function<void (CorvellaAutoLayer&)> change;
    };
    const Case cases[] = {
        { "the hue shift", [] (CorvellaAutoLayer& l) { l.settings.hueShift = 0.5f; } },
        { "the saturation and blend mode", [] (CorvellaAutoLayer& l) { l.settings.saturation = 0.9f; l.settings.brushStyle = 0; } },
        { "the softness", [] (CorvellaAutoLayer& l) { l.settings.softness = 0.8f; } },
        { "the layer's opacity", [] (CorvellaAutoLayer& l) { l.opacity = 0.3f; } },
        { "the layer's visibility", [] (CorvellaAutoLayer& l) { l.setVisible (false); } },
    };

    for (const auto& c : cases)
    {
        restore();
        const auto before = renderNow();
        ASSERT_NE (before, nullptr) << c.what;

        // A render is asked for (its settings copied now), and the thread waits in the gate.
        gate->armed = true;
        main->getLayerManager()->invalidateFrom (layer, false);
        main->requestRender (true, nullptr);
        ASSERT_NE (RenderThread::getCurrent(), nullptr) << c.what;
        ASSERT_TRUE (pumpUntil ([this] { return gate->reached.load(); })) << c.what;

        // The widget moves meanwhile and asks for a render, as its slider would.
        const int probeRendersBefore = probe->renders;
        c.change (*layer);
        layer->renderAndRequest (nullptr);
        gate->release.signal();
        RenderThread::waitForCurrent();
        // The thread rendered the layer after the widget marked it, and cleared the mark.
        EXPECT_FALSE (layer->needsRender()) << c.what;

        const auto threaded = probe->lastSeen();
        ASSERT_NE (threaded, nullptr) << c.what;
        EXPECT_TRUE (samePixels (*threaded, *before)) << c.what << ": the threaded render read the moved setting";

        // Its completion renders the stack again with the new settings and shows that.
        ASSERT_TRUE (pumpUntil ([this] { return settled(); })) << c.what;
        EXPECT_GE (probe->renders.load(), probeRendersBefore + 2) << c.what;
        ASSERT_NE (main->getDocument()->getImage(), nullptr) << c.what;
        const auto shown = main->getDocument()->getImage()->clone();
        const auto after = renderNow();
        ASSERT_NE (after, nullptr) << c.what;
        EXPECT_FALSE (samePixels (*after, *before)) << c.what << ": the change shows in the picture";
        EXPECT_TRUE (samePixels (*shown, *after)) << c.what << ": the picture shown is the new settings' render";
    }
}

TEST_F (RenderSettingsCopy, ASliderDraggedThroughThreadedRendersEndsOnItsLastValuesPicture)
{
    // The widget goes on writing until each render thread has passed the layer,
    // with nothing to order its writes after the thread's reads: under
    // ThreadSanitizer a render that read the settings themselves is reported.
    float hue = 0.0f;
    for (int render = 0; render < 4; ++render)
    {
        const int probeRendersBefore = probe->renders;
        main->getLayerManager()->invalidateFrom (layer, false);
        main->requestRender (false, nullptr);
        ASSERT_NE (RenderThread::getCurrent(), nullptr) << render;
        for (int step = 0; step < 100000 && probe->renders == probeRendersBefore; ++step)
        {
            hue = hue < 0.5f ? hue + 0.001f : 0.0f;
            layer->settings.hueShift = hue;
            layer->settings.saturation = 0.2f + hue;
            layer->renderAndRequest (nullptr);
        }
        ASSERT_TRUE (pumpUntil ([this] { return settled(); })) << render;
    }

    expectShownIsAFreshRender();
}

namespace
{
/** The background effect between a pass-through layer and a probe, over a
    rendered photograph. */
struct BackgroundSettingsCopy : ThreadedRenderTest
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (ThreadedRenderTest::SetUp());

        auto* stack = main->getLayerManager();
        auto madeGate = std::make_unique<ProbeLayer>();
        auto madeEffect = std::make_unique<CorvellaBaseEffect>();
        effect = madeEffect.get();
        auto madeProbe = std::make_unique<ProbeLayer>();
        probe = madeProbe.get();
        for (auto* each : { (Layer*) madeGate.get(), (Layer*) effect, (Layer*) probe })
            each->layerCallback = main;

        stack->addLayerOnTop (std::move (madeGate));
        stack->addLayerOnTop (std::move (madeEffect));
        stack->addLayerOnTop (std::move (madeProbe));
        ASSERT_TRUE (pumpUntil ([this] { return settled(); }));
        main->renderAll();
    }

    CorvellaBaseEffect* effect = nullptr;
    ProbeLayer* probe = nullptr;
};
} // namespace

// The grain and paper sliders change only the effect's overlay; whether the
// effect's own image can stay is decided on the message thread while render
// threads run, and those renders write down what they made the effect's image
// from whenever the effect's own slider moved too. Under ThreadSanitizer a
// decision that read what the render writes is reported; the last picture
// shown must be the last values' render.
TEST_F (BackgroundSettingsCopy, EffectAndOverlaySlidersDraggedThroughThreadedRendersEndOnTheLastValuesPicture)
{
    auto* blackWhite = dynamic_cast<MonochromeEffect*> (&effect->getCurrentEffect());
    ASSERT_NE (blackWhite, nullptr);
    float grain = 0.1f;
    for (int render = 0; render < 4; ++render)
    {
        const int probeRendersBefore = probe->renders;
        effect->settings.grainStrength = grain;
        effect->renderAndRequest (nullptr);
        main->requestRender (false, nullptr);
        for (int step = 0; step < 100000 && probe->renders == probeRendersBefore; ++step)
        {
            grain = grain < 0.9f ? grain + 0.01f : 0.1f;
            if (step % 2 == 0)
            {
                blackWhite->settings.contrast = grain - 0.5f;
                blackWhite->renderAndRequest (nullptr);
            }
            else
            {
                effect->settings.grainStrength = grain;
                effect->settings.paperStrength = 1.0f - grain;
                effect->renderAndRequest (nullptr);
            }
        }
        ASSERT_TRUE (pumpUntil ([this] { return settled(); })) << render;
    }

    expectShownIsAFreshRender();
}

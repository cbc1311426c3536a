// A change of the background effect's overlay settings alone keeps the
// effect's image and the layers above it. Every session below runs twice with
// the same seeds: once as the layer does it, once with the layer and those
// above invalidated before every render (a full render each time), and each
// render's bytes must match. The steps cover what must and what must not keep
// the images: overlay changes, the effect's own settings (reported, and
// changed behind the layer's back as a randomise does), a layer above, a new
// picture size and a final render.
#include "EffectTestSupport.h"

#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"

#include <gtest/gtest.h>

using namespace effecttest;
using namespace layertest;

namespace
{
/** A stand-in whose tint strength is drawn from the render thread's generator
    on every full render, as a layer with a dithered mask would draw. */
class DrawingStandIn final : public StandInLayer
{
public:
    DrawingStandIn() : StandInLayer ("DrawingStandIn", "Drawing", 0xff8020a0u) {}

    void render (RenderContext& context) override
    {
        StandInLayer::render (context);
        amount = 0.25f + 0.5f * threadRandomFloat();
    }
};

struct Session
{
    Session (int effectIndex, bool drawingAbove, bool fullEveryTime)
        : photo (makePhotograph (61, 43)), stack (photo.get()), full (fullEveryTime)
    {
        seedGenerators (11 + effectIndex);
        auto layer = std::make_unique<CorvellaBaseEffect>();
        effect = layer.get();
        effect->layerCallback = &stack.layerCallback;
        effect->switchEffect (effectIndex);
        stack.manager.addLayerOnTop (std::move (layer));
        above = stack.add ("CorvellaColorizeLayer");

        if (drawingAbove)
        {
            auto drawing = std::make_unique<DrawingStandIn>();
            drawing->layerCallback = &stack.layerCallback;
            stack.manager.addLayerOnTop (std::move (drawing));
        }

        stack.add ("CorvellaPaintLayer");
        effect->settings.paperStyle = 2;
        effect->settings.paperStrength = 0.6f;
        effect->settings.grainStrength = 0.5f;
        effect->settings.textureStrength = 0.7f;
        effect->settings.textureFade = 0.4f;
    }

    /** The effect asks for a render, as after a change of one of its rows. */
    void request()
    {
        effect->renderAndRequest (nullptr);
        if (full)
            stack.manager.invalidateFrom (effect, false);
    }

    SxRef<SxImageRgbaBytes> render (bool finalRender = false)
    {
        stack.manager.freeIntermediateImages = finalRender;
        auto result = stack.manager.render (nullptr, false, true);
        stack.manager.freeIntermediateImages = false;
        return result;
    }

    /** Changes one of the effect's own settings without telling anyone. */
    void changeEffectSettingQuietly (float value)
    {
        auto& own = effect->getCurrentEffect();
        if (auto* mono = dynamic_cast<MonochromeEffect*> (&own))
            mono->settings.contrast = value;
        else if (auto* vintage = dynamic_cast<Vintage*> (&own))
            vintage->settings.softness = value;
    }

    StandInPrototypes prototypes;
    SxRef<SxImageRgbaBytes> photo;
    Stack stack;
    bool full;
    CorvellaBaseEffect* effect = nullptr;
    StandInLayer* above = nullptr;
};

using Step = std::function<void (Session&)>;

struct NamedStep
{
    const char* name;
    Step step;
    bool finalRender = false;
};

const std::vector<NamedStep>& steps()
{
    static const std::vector<NamedStep> list = {
        { "first render", [] (Session&) {} },
        { "grain", [] (Session& s) { s.effect->settings.grainStrength = 0.2f; s.request(); } },
        { "nothing changed", [] (Session& s) { s.request(); } },
        { "fade and paper", [] (Session& s) { s.effect->settings.textureFade = 0.9f; s.effect->settings.paperStyle = 4; s.request(); } },
        { "texture strength", [] (Session& s) { s.effect->settings.textureStrength = 0.3f; s.request(); } },
        { "effect setting", [] (Session& s)
          {
              s.changeEffectSettingQuietly (0.5f);
              s.effect->getCurrentEffect().renderAndRequest (nullptr);
              if (s.full)
                  s.stack.manager.invalidateFrom (s.effect, false);
          } },
        { "grain after the effect", [] (Session& s) { s.effect->settings.grainStrength = 0.35f; s.request(); } },
        { "effect setting unreported", [] (Session& s) { s.changeEffectSettingQuietly (0.1f); s.request(); } },
        { "layer above", [] (Session& s)
          {
              s.above->amount = 0.8f;
              s.above->renderAndRequest (nullptr);
              s.effect->settings.paperStrength = 0.3f;
              s.request();
          } },
        { "new picture size", [] (Session& s)
          {
              auto bigger = makePhotograph (70, 50);
              s.stack.manager.documentResized (s.photo.get(), bigger.get());
              s.stack.baseLayer->setPhotograph (bigger.get());
              s.photo = bigger;
              s.effect->settings.grainStrength = 0.6f;
              s.request();
          } },
        { "grain at the new size", [] (Session& s) { s.effect->settings.grainStrength = 0.1f; s.request(); } },
        { "final render", [] (Session& s) { s.effect->settings.grainStrength = 0.45f; s.request(); }, true },
        { "grain after the final render", [] (Session& s) { s.effect->settings.grainStrength = 0.25f; s.request(); } },
    };
    return list;
}
} // namespace

TEST (BackgroundKeptRender, OverlayChangesGiveTheBytesOfAFullRender)
{
    ContentFolder content;

    for (int effectIndex = 0; effectIndex < CorvellaBaseEffect::effectCount; ++effectIndex)
    {
        for (bool drawingAbove : { false, true })
        {
            // One session after the other: they share this thread's generator.
            auto run = [&] (bool fullEveryTime)
            {
                std::vector<SxRef<SxImageRgbaBytes>> results;
                Session session (effectIndex, drawingAbove, fullEveryTime);
                for (const auto& step : steps())
                {
                    step.step (session);
                    results.push_back (session.render (step.finalRender));
                }
                return results;
            };
            const auto kept = run (false), full = run (true);

            for (size_t i = 0; i < steps().size(); ++i)
            {
                ASSERT_TRUE (kept[i] != nullptr && full[i] != nullptr) << steps()[i].name;
                EXPECT_TRUE (sameBytes (*kept[i], *full[i]))
                    << "effect " << effectIndex << (drawingAbove ? ", drawing layer above" : "") << ", after: " << steps()[i].name;
            }
        }
    }
}

TEST (BackgroundKeptRender, AnOverlayChangeLeavesTheLayersAboveAlone)
{
    ContentFolder content;
    // Black-and-white and luminescent draw nothing at random: their image and
    // the layers above stay; the vintage vignette's dither is new every time,
    // so it and the layers above render again.
    for (int effectIndex = 0; effectIndex < CorvellaBaseEffect::effectCount; ++effectIndex)
    {
        Session session (effectIndex, false, false);
        session.render();
        const int rendersBefore = session.above->fullRenders;
        session.effect->settings.grainStrength = 0.1f;
        session.request();
        session.render();
        EXPECT_EQ (session.above->fullRenders - rendersBefore, effectIndex == 2 ? 1 : 0) << "effect " << effectIndex;

        session.changeEffectSettingQuietly (0.3f);
        session.request();
        session.render();
        EXPECT_EQ (session.above->fullRenders - rendersBefore, effectIndex == 2 ? 2 : 1) << "effect " << effectIndex;
    }
}

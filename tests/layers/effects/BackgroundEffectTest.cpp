/*
 * These tests run the background effect layer, which holds one current effect chosen by index and
 * lays a texture, a vignette, grain and paper relief over its picture. Most build a small stack
 * with a photograph at the bottom and the effect above it, change the settings directly, ask for a
 * render and then inspect the result or the masks the layer keeps. Constructing the layer already
 * draws random settings, so the generators are seeded before it is made wherever exact values
 * matter. The rest check which keys are saved, how stray values are mended on loading, and how a
 * change reaches undo, render requests and the layers above.
 */
#include "EffectTestSupport.h"

#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "TestSupport.h"
#include "layers/effects/BackgroundOverlay.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace effecttest;
using namespace layertest;

namespace
{
// These keys belong to the black-and-white effect alone. They must be missing from a set saved
// with another effect current.
const juce::StringArray monochromeKeys { "redColorOutsideStrength", "greenColorOutsideStrength", "blueColorOutsideStrength",
                                         "saturationOutsideStrength", "contrastOutsideStrength", "blurOutsideStrength",
                                         "toneColorStrength", "toneColorRed", "toneColorGreen", "toneColorBlue", "toneColorAlpha" };
// Written by the layer itself whichever effect is current. With the eleven above, a
// black-and-white save holds 21 keys in all.
const juce::StringArray ownKeys { "layerName", "layerOpacity", "visible", "currentEffectIndex", "textureFade",
                                  "textureFileName", "textureStrength", "grainStrength", "paperStrength", "paperStyle" };

/** The base layer with the photograph, then the background effect, as the application stacks them. */
struct EffectStack
{
    explicit EffectStack (int width = 96, int height = 64) : photo (makePhotograph (width, height)), stack (photo.get())
    {
        auto layer = std::make_unique<CorvellaBaseEffect>();
        // The plain pointer is taken before the layer is moved into the manager, which owns it
        // from then on. It must not be used after the stack is gone.
        effect = layer.get();
        effect->layerCallback = &stack.layerCallback;
        stack.manager.addLayerOnTop (std::move (layer));
    }

    SxRef<SxImageRgbaBytes> render() { return stack.manager.render (nullptr, false, true); }

    // Has to stay ahead of the stack, which is constructed from this photograph; members are
    // initialised in the order they are declared.
    SxRef<SxImageRgbaBytes> photo;
    Stack stack;
    CorvellaBaseEffect* effect = nullptr;
};

juce::StringArray keysOf (SxPropertySet& set)
{
    auto keys = set.getAllProperties().getAllKeys();
    // Sorting, with case respected, lets two sets be compared whatever order their keys were
    // written in.
    keys.sort (false);
    return keys;
}
} // namespace

TEST (BackgroundEffect, SavedBlackAndWhiteHoldsItsOwnKeysAndExactlyTheElevenEffectKeys)
{
    ContentFolder content;
    seedGenerators (1);
    CorvellaBaseEffect effect;
    // The expected list below holds only for index 0, so a different starting effect should stop
    // the test here.
    ASSERT_EQ (effect.settings.currentEffectIndex, 0);

    SxPropertySet set;
    effect.saveToPropertySet (set, nullptr);

    juce::StringArray expected (ownKeys);
    expected.addArray (monochromeKeys);
    expected.sort (false);
    EXPECT_EQ (keysOf (set), expected);
}

TEST (BackgroundEffect, SettingsRoundTripWithOnlyTheCurrentEffectsKeys)
{
    ContentFolder content;
    seedGenerators (2);
    CorvellaBaseEffect saved;
    saved.settings.currentEffectIndex = 2;
    // The current effect follows the index just set. Casting to a reference throws if it is not a
    // Vintage, so a wrong index cannot go unnoticed.
    auto& vintage = dynamic_cast<Vintage&> (saved.getCurrentEffect());
    vintage.settings.outlineStrength = 0.33f;
    vintage.settings.ageColour = makeSxColour (255, 1, 2, 3);
    saved.settings.textureFileName = "grunge-02";
    saved.settings.paperStyle = 4;
    saved.settings.grainStrength = 0.125f;

    SxPropertySet set;
    saved.saveToPropertySet (set, nullptr);
    // A tone key would mean that the black-and-white effect had been saved along with the current
    // one.
    EXPECT_FALSE (set.containsKey ("toneColorRed"));
    EXPECT_EQ (set.getValue ("ageColor.blue"), "3");

    CorvellaBaseEffect loaded;
    loaded.loadFromPropertySet (set, nullptr);
    EXPECT_EQ (loaded.settings.currentEffectIndex, 2);
    auto& restored = dynamic_cast<Vintage&> (loaded.getCurrentEffect());
    EXPECT_FLOAT_EQ (restored.settings.outlineStrength, 0.33f);
    EXPECT_EQ (restored.settings.ageColour, makeSxColour (255, 1, 2, 3));
    EXPECT_EQ (loaded.settings.paperStyle, 4);
    EXPECT_FLOAT_EQ (loaded.settings.grainStrength, 0.125f);

    // Saving the loaded layer again and comparing the text of every key also catches settings not
    // checked one by one above, and any value that changes slightly on its way through text.
    SxPropertySet again;
    loaded.saveToPropertySet (again, nullptr);
    EXPECT_EQ (keysOf (again), keysOf (set));
    for (auto& key : keysOf (set))
        EXPECT_EQ (again.getValue (key), set.getValue (key)) << key;
}

TEST (BackgroundEffect, LoadingMendsIndexAndTextureNameAndKeepsAStrayPaperStyle)
{
    ContentFolder content;
    struct Case { const char* index; int expectedIndex; const char* name; const char* expectedName; const char* paper; int expectedPaper; };
    // The index is held to the range 0 to 2, so 7 becomes 2 and -3 becomes 0. Image extensions are
    // dropped from the texture name, while paper styles pass through even when they are out of
    // range, as 9 and -1 do.
    const Case cases[] = {
        { "7", 2, "grunge-02.png", "grunge-02", "9", 9 },
        { "-3", 0, "grunge-02.jpg", "grunge-02", "-1", -1 },
        { "1", 1, "grunge-02", "grunge-02", "5", 5 },
    };

    for (auto& c : cases)
    {
        SxPropertySet set;
        set.setValue ("currentEffectIndex", c.index);
        set.setValue ("textureFileName", c.name);
        set.setValue ("paperStyle", c.paper);
        set.setValue ("textureFade", "nan");
        CorvellaBaseEffect effect;
        effect.loadFromPropertySet (set, nullptr);
        EXPECT_EQ (effect.settings.currentEffectIndex, c.expectedIndex) << c.index;
        EXPECT_EQ (effect.settings.textureFileName, c.expectedName);
        EXPECT_EQ (effect.settings.paperStyle, c.expectedPaper);
        EXPECT_FLOAT_EQ (effect.settings.textureFade, 0.0f); // not a number reads as the default
    }

    // A set without the effect keys gives a black, transparent tone and zero weights.
    SxPropertySet empty;
    // The new layer starts with values of its own, so the zeros below show that loading replaces
    // them even when the keys are absent.
    CorvellaBaseEffect effect;
    effect.loadFromPropertySet (empty, nullptr);
    auto& mono = dynamic_cast<MonochromeEffect&> (effect.getCurrentEffect());
    EXPECT_EQ (mono.settings.toneColour, 0u);
    EXPECT_EQ (mono.settings.redWeight + mono.settings.greenWeight + mono.settings.blueWeight, 0.0f);
}

TEST (BackgroundEffect, RendersTheSameBytesWithBothGeneratorsSeeded)
{
    ContentFolder content;

    auto renderOnce = [] (int seed)
    {
        // Seeding comes before the stack is built, because the layer's constructor draws the
        // settings not set below, such as the texture name.
        seedGenerators (seed);
        EffectStack s;
        s.effect->settings.paperStyle = 1;
        s.effect->settings.grainStrength = 0.6f;
        s.effect->settings.textureStrength = 0.8f;
        return s.render();
    };

    auto a = renderOnce (11), b = renderOnce (11), c = renderOnce (12);
    ASSERT_TRUE (a && b && c);
    EXPECT_TRUE (sameBytes (*a, *b));
    EXPECT_FALSE (sameBytes (*a, *c));
}

TEST (BackgroundEffect, EveryFullRenderDrawsANewGrain)
{
    ContentFolder content;
    seedGenerators (3);
    EffectStack s;
    ASSERT_TRUE (s.render());
    ASSERT_TRUE (s.effect->grain);
    // A copy of the bytes, since the next render may draw into this very mask and the comparison
    // would then be of the mask with itself.
    auto first = makeSxRef<SxImageAlphaByte> (*s.effect->grain);

    // The generators are not seeded again, so the second grain continues from where the first one
    // left them.
    s.effect->renderAndRequest (nullptr);
    ASSERT_TRUE (s.render());
    EXPECT_FALSE (sameBytes (*first, *s.effect->grain));
}

TEST (BackgroundEffect, EveryFullRenderDrawsItsMasksOverTheLastOnesOfTheSameSize)
{
    ContentFolder content;
    seedGenerators (3);
    EffectStack s;
    ASSERT_TRUE (s.render());
    ASSERT_TRUE (s.effect->grain && s.effect->vignette);
    // Plain pointers add no owner. A counted reference kept here would make the render draw into a
    // new mask, as the last part of this test shows.
    const auto* grainMemory = s.effect->grain.get();
    const auto* vignetteMemory = s.effect->vignette.get();
    const auto first = makeSxRef<SxImageAlphaByte> (*s.effect->grain);

    s.effect->renderAndRequest (nullptr);
    ASSERT_TRUE (s.render());
    EXPECT_EQ (s.effect->grain.get(), grainMemory);
    EXPECT_EQ (s.effect->vignette.get(), vignetteMemory);
    EXPECT_FALSE (sameBytes (*first, *s.effect->grain));

    // A mask someone else still holds keeps its bytes: the render draws a new one.
    const auto held = s.effect->grain;
    const auto heldBytes = makeSxRef<SxImageAlphaByte> (*held);
    s.effect->renderAndRequest (nullptr);
    ASSERT_TRUE (s.render());
    // The layer moves on to a new mask and the held one keeps its old bytes, so a holder never
    // sees its mask change under it.
    EXPECT_NE (s.effect->grain.get(), held.get());
    EXPECT_TRUE (sameBytes (*held, *heldBytes));
}

TEST (BackgroundEffect, PaperReliefIsShadedAgainOnlyWhenItsSettingsChange)
{
    ContentFolder content;
    seedGenerators (5);
    EffectStack s;
    s.effect->settings.paperStyle = 2;
    ASSERT_TRUE (s.render());
    // Held here too, so that shading it again would have to make a new relief.
    const auto kept = s.effect->paperRelief;
    ASSERT_NE (kept.get(), nullptr);
    const auto before = makeSxRef<SxImageAlphaByte> (*kept);

    // Texture settings leave the relief as it is.
    s.effect->settings.textureStrength = 0.9f;
    // Strength and fade of the texture play no part in the relief, so even a requested render must
    // keep the same object and not just equal bytes.
    s.effect->settings.textureFade = 0.2f;
    s.effect->renderAndRequest (nullptr);
    ASSERT_TRUE (s.render());
    EXPECT_EQ (s.effect->paperRelief.get(), kept.get());

    // Each of its own settings shades it again, as a fresh effect would.
    struct Change { const char* name; std::function<void (CorvellaBaseEffect&)> apply; };
    const Change changes[] = {
        { "paper strength", [] (CorvellaBaseEffect& e) { e.settings.paperStrength = 0.9f; } },
        { "grain strength", [] (CorvellaBaseEffect& e) { e.settings.grainStrength = 0.05f; } },
        { "paper style", [] (CorvellaBaseEffect& e) { e.settings.paperStyle = 4; } },
    };
    // The changes add up: the second round still has the paper strength of 0.9, and the third has
    // that and the grain strength of 0.05 as well.
    for (auto& change : changes)
    {
        change.apply (*s.effect);
        s.effect->renderAndRequest (nullptr);
        ASSERT_TRUE (s.render());
        // Built from the settings now in force. By this time the renders have moved the generators
        // on, so equal bytes also mean that the relief does not hang on their state.
        const auto expected = backgroundoverlay::makePaperRelief (s.photo->width, s.photo->height, s.effect->settings.paperStyle,
                                                                  s.effect->settings.paperStrength, s.effect->settings.grainStrength, false);
        ASSERT_TRUE (s.effect->paperRelief && expected);
        EXPECT_TRUE (sameBytes (*s.effect->paperRelief, *expected)) << change.name;
        // Guards against a relief that was kept by mistake, which would still hold the bytes of
        // the first render.
        EXPECT_FALSE (sameBytes (*s.effect->paperRelief, *before)) << change.name;
    }
}

TEST (BackgroundEffect, MissingTextureFallsBackAndAnEmptyContainerRendersWithoutOverlay)
{
    {
        // The inner scope ends this content folder before the empty one below takes its place.
        ContentFolder content;
        seedGenerators (4);
        EffectStack s;
        s.effect->settings.textureFileName = "no such texture";
        ASSERT_TRUE (s.render());
        // The fallback is written back into the settings by the render, so a later save stores the
        // name actually used.
        EXPECT_EQ (s.effect->settings.textureFileName, "grunge-02");
        EXPECT_TRUE (s.effect->texture);
    }

    testsupport::TempFolder nothing;
    // The temporary folder is declared first and so outlives the content folder that points at it.
    ContentFolder content (nothing.path());
    seedGenerators (4);
    EffectStack s;
    // With no textures to choose from, the constructor settles on the same fallback name, although
    // no such image can be loaded here.
    EXPECT_EQ (s.effect->settings.textureFileName, "grunge-02");

    // The stack's result is the effect's picture, unchanged by the overlay pass.
    auto result = s.render();
    ASSERT_TRUE (result);
    EXPECT_FALSE (s.effect->texture);
    EXPECT_TRUE (sameBytes (*result, *s.effect->getCurrentEffect().image));
}

TEST (BackgroundEffect, ChangesOfTheEffectReachTheLayersAbove)
{
    ContentFolder content;
    seedGenerators (5);
    StandInPrototypes prototypes;
    EffectStack s;
    auto* above = s.stack.add ("CorvellaPaintLayer");
    ASSERT_TRUE (s.render());
    // The layer above must be up to date at this point, or the check after the change would prove
    // nothing.
    EXPECT_FALSE (above->needsRender());

    auto& mono = dynamic_cast<MonochromeEffect&> (s.effect->getCurrentEffect());
    // The inner effect reports through a callback of its own, so it needs one before its control
    // handler is called.
    mono.layerCallback = &s.stack.layerCallback;
    mono.controlChanged (nullptr);

    // One change inside the inner effect has to mark both the layer that holds it and the layer
    // above, while recording a single undo point.
    EXPECT_TRUE (s.effect->needsRender());
    EXPECT_TRUE (above->needsRender());
    EXPECT_EQ (s.stack.layerCallback.undoPoints, 1);
    EXPECT_FALSE (s.stack.callback.requests.empty());
}

TEST (BackgroundEffect, SwitchingWithoutAPanelChangesTheEffectOnce)
{
    ContentFolder content;
    seedGenerators (6);
    EffectStack s;

    // Index 0 is already current, so this must do nothing: no undo point and no render request.
    s.effect->switchEffect (0);
    EXPECT_EQ (s.stack.layerCallback.undoPoints, 0);
    EXPECT_TRUE (s.stack.callback.requests.empty());

    s.effect->switchEffect (1);
    EXPECT_EQ (s.effect->settings.currentEffectIndex, 1);
    EXPECT_EQ (s.effect->getCurrentEffect().getTypeName(), "Luminescent");
    EXPECT_EQ (s.stack.layerCallback.undoPoints, 1);
    // Exactly one request and one undo point, so the switch is not reported a second time by the
    // effect it brings in.
    EXPECT_EQ (s.stack.callback.requests.size(), 1u);
}

TEST (BackgroundEffect, RandomizeDrawsItsValuesFromTheSharedGenerator)
{
    ContentFolder content;
    for (int seed : { 1, 2, 3, 4, 5, 6, 7, 8 })
    {
        seedGenerators (seed);
        CorvellaBaseEffect effect;
        EXPECT_GE (effect.settings.paperStyle, 0);
        // A random style is one of 0 to 5, a narrower range than loading accepts.
        EXPECT_LT (effect.settings.paperStyle, 6);
        EXPECT_LE (effect.settings.textureStrength, 0.25f);
        EXPECT_GE (effect.settings.textureFade, 0.25f);
        EXPECT_LE (effect.settings.textureFade, 0.75f);
        EXPECT_LE (effect.settings.grainStrength, 0.45f);  // black and white: at most 0.45
        EXPECT_TRUE (getContentItemNames ("Thumbnail_Overlays", false).contains (effect.settings.textureFileName));

        // Only the shared generator is set back this time. If the constructor drew from the other
        // one, the twin's values would differ, since that generator has not been seeded again.
        seedSharedRandom (seed);
        CorvellaBaseEffect twin;
        EXPECT_EQ (twin.settings.textureFileName, effect.settings.textureFileName);
        EXPECT_EQ (twin.settings.paperStrength, effect.settings.paperStrength);
    }
}

TEST (BackgroundEffect, DocumentWithTheEffectRestoresIntoANewStack)
{
    ContentFolder content;
    seedGenerators (7);
    LayerTypeRegistry types;
    // The registry holds an instance of the layer type, which gives the restoring stack a type to
    // match the saved layer against.
    types.add (std::make_unique<CorvellaBaseEffect>());

    EffectStack saved;
    // The switch comes before the cast two lines down, which would throw while the black-and-white
    // effect was still current.
    saved.effect->switchEffect (2);
    saved.effect->settings.paperStyle = 3;
    dynamic_cast<Vintage&> (saved.effect->getCurrentEffect()).settings.mergeStyle = 0;
    SxPropertySet document;
    ASSERT_TRUE (saved.stack.manager.saveDocument (document, nullptr));

    // The fuzz target's seed corpus starts from this document.
    auto folder = platform::workingFolder().getChildFile ("fuzz-seeds").getChildFile ("LayerDocumentFuzz");
    // Creating a directory that already exists counts as success, and the file inside is replaced,
    // so the test can run repeatedly in the same working folder.
    ASSERT_TRUE (folder.createDirectory());
    const auto bytes = document.writeToMemory();
    ASSERT_TRUE (folder.getChildFile ("background-effect-vintage").replaceWithData (bytes.getData(), bytes.getSize()));

    auto photo = makePhotograph (96, 64);
    Stack restored (photo.get(), types);
    restored.manager.restoreDocument (document, nullptr, nullptr);

    // The photograph's layer is at index 0 and the effect at index 1; the count is asserted before
    // the list is indexed.
    ASSERT_EQ (restored.manager.getNumLayers(), 2);
    // Casting a pointer gives null for a layer of another type, so the assertion can end the test
    // before the settings are read.
    auto* effect = dynamic_cast<CorvellaBaseEffect*> (restored.manager.getLayers()[1]);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->settings.currentEffectIndex, 2);
    EXPECT_EQ (effect->settings.paperStyle, 3);
    EXPECT_EQ (dynamic_cast<Vintage&> (effect->getCurrentEffect()).settings.mergeStyle, 0);
    // Matching settings alone would not show that the restored layer is connected to its stack, so
    // it has to produce a picture too.
    EXPECT_TRUE (restored.manager.render (nullptr, false, true));
}

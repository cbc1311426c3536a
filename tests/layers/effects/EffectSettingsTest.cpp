// The effects' settings tables against the files they read and write: every key
// round-trips, missing keys read today's values, out-of-range values are read as
// they always were, and the keys are written in their one order.
#include "EffectTestSupport.h"
#include "../LayerSettingsTestSupport.h"

#include "core/SxPixelHelpers.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"

#include <gtest/gtest.h>

using namespace effecttest;
using namespace settingstest;

//==============================================================================
TEST (MonochromeSettings, EveryKeyRoundTripsIntoAFreshEffect)
{
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE (kind == 0 ? "black and white" : "luminescent");
        // Seeded before either effect is built, so any random starting values are the same on each
        // run.
        seedGenerators (3);
        auto make = [kind]() -> std::unique_ptr<MonochromeEffect>
        {
            if (kind == 0)
                return std::make_unique<BlackWhite>();
            return std::make_unique<Luminescent>();
        };
        auto saved = make(), loaded = make();

        // The second argument is the settings to differ from. Loaded is filled against saved's new
        // values, so a key that loading skipped would keep a wrong value and show up below.
        saved->settings = distinctSettings (monochromeSettingKeys(), saved->settings);
        loaded->settings = distinctSettings (monochromeSettingKeys(), saved->settings); // differs in every key
        auto set = savedSet (*saved);
        auto copy = set;
        loaded->loadFromPropertySet (copy, nullptr);

        EXPECT_EQ (loaded->settings, saved->settings);
        // Saving the loaded effect again also compares the stored form, its key order and number
        // text, which equal settings alone would not prove.
        EXPECT_EQ (bytesOf (savedSet (*loaded)), bytesOf (copy));
    }
}

TEST (MonochromeSettings, KeysAreWrittenInTheirOneOrder)
{
    seedGenerators (1);
    BlackWhite effect;
    auto set = savedSet (effect);
    // StringArray compares element by element in order, so a key that moved fails here just as a
    // missing one does.
    EXPECT_EQ (keysOf (set),
               juce::StringArray ({ "redColorOutsideStrength", "greenColorOutsideStrength", "blueColorOutsideStrength",
                                    "saturationOutsideStrength", "contrastOutsideStrength", "blurOutsideStrength",
                                    "toneColorStrength", "toneColorRed", "toneColorGreen", "toneColorBlue", "toneColorAlpha" }));
}

TEST (MonochromeSettings, MissingKeysReadZeroesNotTheNewEffectsValues)
{
    seedGenerators (1);
    Luminescent effect;
    SxPropertySet empty;
    effect.loadFromPropertySet (empty, nullptr);

    MonochromeSettings expected;
    // The fields set here are pinned to zero by hand. toneStrength and softness are compared with
    // whatever a default MonochromeSettings holds, so a change of those defaults shows up here.
    expected.toneColour = 0;
    expected.redWeight = expected.greenWeight = expected.blueWeight = 0.0f;
    expected.saturationStrength = 0.0f;
    expected.contrast = 0.0f;
    EXPECT_EQ (effect.settings, expected);
}

TEST (MonochromeSettings, StoredNumbersAreKeptUnlessNotFiniteAndToneBytesAreCut)
{
    seedGenerators (1);
    BlackWhite effect;
    auto set = setOf ({ { "contrastOutsideStrength", "5" }, { "blurOutsideStrength", "-2" }, { "redColorOutsideStrength", "nan" },
                        { "toneColorStrength", "inf" }, { "toneColorRed", "300" }, { "toneColorGreen", "-9" },
                        { "toneColorBlue", "12.9" }, { "toneColorAlpha", "nan" } });
    effect.loadFromPropertySet (set, nullptr);

    // 5 and -2 lie outside the widgets' ranges of -1 to 1 and 0 to 1, yet loading keeps them: the
    // table's range doesn't limit these stored numbers. Values that are not finite become 0.
    EXPECT_FLOAT_EQ (effect.settings.contrast, 5.0f);
    EXPECT_FLOAT_EQ (effect.settings.softness, -2.0f);
    EXPECT_FLOAT_EQ (effect.settings.redWeight, 0.0f);
    EXPECT_FLOAT_EQ (effect.settings.toneStrength, 0.0f);
    // The tone bytes are held to 0..255 and lose their fraction: red 300 gives 255, green -9 gives
    // 0, blue 12.9 gives 12 and alpha nan gives 0. makeSxColour takes alpha first, hence the
    // leading 0.
    EXPECT_EQ (effect.settings.toneColour, makeSxColour (0, 255, 0, 12));
}

TEST (MonochromeSettings, TheReachOfEachWidgetIsItsEntrysRange)
{
    const auto* contrast = findSetting (monochromeSettingKeys(), &MonochromeSettings::contrast);
    ASSERT_NE (contrast, nullptr);
    EXPECT_EQ (contrast->minimum, -1.0);
    EXPECT_EQ (contrast->maximum, 1.0);

    // Contrast is tested apart because its range is two-sided; these three run from 0 to 1.
    for (auto member : { &MonochromeSettings::saturationStrength, &MonochromeSettings::toneStrength, &MonochromeSettings::softness })
    {
        const auto* entry = findSetting (monochromeSettingKeys(), member);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->minimum, 0.0);
        EXPECT_EQ (entry->maximum, 1.0);
    }
}

//==============================================================================
TEST (VintageSettings, EveryKeyRoundTripsIntoAFreshEffect)
{
    seedGenerators (4);
    Vintage saved, loaded;
    saved.settings = distinctSettings (vintageSettingKeys(), saved.settings);
    loaded.settings = distinctSettings (vintageSettingKeys(), saved.settings);
    auto set = savedSet (saved);
    loaded.loadFromPropertySet (set, nullptr);

    EXPECT_EQ (loaded.settings, saved.settings);
    EXPECT_EQ (bytesOf (savedSet (loaded)), bytesOf (set));
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "ageColor.red", "ageColor.green", "ageColor.blue", "ageColor.alpha", "strength",
                                                  "imageFadeOut", "outlineStrength", "imageFade", "mergeStyle", "contrast",
                                                  "softness" }));
}

TEST (VintageSettings, MissingKeysReadZeroesAndAnyMergeStyleIsKept)
{
    seedGenerators (4);
    Vintage effect;
    SxPropertySet empty;
    effect.loadFromPropertySet (empty, nullptr);
    // The braces fill the members by position, so adding or moving a member of VintageSettings
    // means revisiting this list.
    EXPECT_EQ (effect.settings, VintageSettings ({ 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f }));

    auto set = setOf ({ { "mergeStyle", "7" }, { "ageColor.red", "256" }, { "strength", "3" }, { "softness", "nan" } });
    effect.loadFromPropertySet (set, nullptr);
    // Merge style 7 and strength 3 are kept as stored, while the colour byte 256 is cut to 255 and
    // the nan softness becomes 0.
    EXPECT_EQ (effect.settings.mergeStyle, 7);
    EXPECT_EQ (sxRed (effect.settings.ageColour), 255);
    EXPECT_FLOAT_EQ (effect.settings.strength, 3.0f);
    EXPECT_FLOAT_EQ (effect.settings.softness, 0.0f);
}

//==============================================================================
TEST (BackgroundEffectSettings, EveryKeyOfEachEffectRoundTripsIntoAFreshLayer)
{
    // Declared before the layers, so the content folder is set while they are built and used, and
    // is reset after they are gone.
    ContentFolder content;

    for (int index = 0; index < CorvellaBaseEffect::effectCount; ++index)
    {
        SCOPED_TRACE (index);
        seedGenerators (5 + index);
        CorvellaBaseEffect saved, loaded;
        auto settings = distinctSettings (backgroundEffectSettingKeys(), saved.settings);
        // distinctSettings changes the index too, so the one under test is put back before the
        // settings go in. getCurrentEffect follows this index, and the casts below would otherwise
        // fill the settings of another effect.
        settings.currentEffectIndex = index;
        saved.settings = settings;
        if (auto* mono = dynamic_cast<MonochromeEffect*> (&saved.getCurrentEffect()))
            mono->settings = distinctSettings (monochromeSettingKeys(), mono->settings);
        else if (auto* vintage = dynamic_cast<Vintage*> (&saved.getCurrentEffect()))
            vintage->settings = distinctSettings (vintageSettingKeys(), vintage->settings);

        // Loaded starts on a different index, so loading has to switch the effect as well as read
        // the values.
        loaded.settings = distinctSettings (backgroundEffectSettingKeys(), settings);
        auto set = savedSet (saved);
        loaded.loadFromPropertySet (set, nullptr);

        EXPECT_EQ (loaded.settings, saved.settings);
        // The layer's settings don't include those of its current effect. The byte comparison
        // covers them, since the effect's keys follow the layer's in the saved set.
        EXPECT_EQ (bytesOf (savedSet (loaded)), bytesOf (set));
    }
}

TEST (BackgroundEffectSettings, MissingKeysReadZeroesAndAnEmptyTextureName)
{
    ContentFolder content;
    seedGenerators (6);
    CorvellaBaseEffect effect;
    // Moved off effect 0 first, so the index 0 expected below must come from the load.
    effect.switchEffect (2);
    SxPropertySet empty;
    effect.loadFromPropertySet (empty, nullptr);
    EXPECT_EQ (effect.settings, BackgroundEffectSettings ({ 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, {} }));
}

TEST (BackgroundEffectSettings, StoredValuesAreReadAsTheyAlwaysWere)
{
    ContentFolder content;
    seedGenerators (6);
    CorvellaBaseEffect effect;
    auto set = setOf ({ { "currentEffectIndex", "9" }, { "paperStyle", "11" }, { "textureFileName", "grunge-03.JPG" },
                        { "grainStrength", "4" }, { "textureFade", "nan" } });
    effect.loadFromPropertySet (set, nullptr);
    EXPECT_EQ (effect.settings.currentEffectIndex, 2) << "kept to the effects there are";
    EXPECT_EQ (effect.settings.paperStyle, 11) << "kept as stored: it renders without a paper";
    EXPECT_EQ (effect.settings.textureFileName, "grunge-03") << "an image extension is dropped";
    EXPECT_FLOAT_EQ (effect.settings.grainStrength, 4.0f);
    EXPECT_FLOAT_EQ (effect.settings.textureFade, 0.0f);

    // The load above left index 2, so a 0 here proves the lower bound: -3 is raised to 0 as 9 was
    // lowered to 2.
    auto below = setOf ({ { "currentEffectIndex", "-3" } });
    effect.loadFromPropertySet (below, nullptr);
    EXPECT_EQ (effect.settings.currentEffectIndex, 0);
}

TEST (BackgroundEffectSettings, TheLayersKeysComeFirstThenItsOwnThenTheEffects)
{
    ContentFolder content;
    seedGenerators (7);
    CorvellaBaseEffect effect;
    effect.switchEffect (2);
    auto set = savedSet (effect);
    const auto keys = keysOf (set);
    // Three keys come from the layer base, seven from this layer and eleven from the Vintage
    // effect. They take places 0 to 2, 3 to 9 and 10 to 20, so the checks below sit on the edges
    // of those groups.
    ASSERT_EQ (keys.size(), 3 + 7 + 11);
    EXPECT_EQ (keys[0], "layerName");
    EXPECT_EQ (keys[3], "currentEffectIndex");
    EXPECT_EQ (keys[9], "paperStyle");
    EXPECT_EQ (keys[10], "ageColor.red");
}

TEST (BackgroundEffectSettings, ACopyOfTheLayerTakesItsAndItsEffectsSettings)
{
    ContentFolder content;
    seedGenerators (8);
    CorvellaBaseEffect original, copy;
    original.settings = distinctSettings (backgroundEffectSettingKeys(), original.settings);
    // Chosen before getCurrentEffect is called, as the reference cast throws std::bad_cast if the
    // current effect is not a Vintage.
    original.settings.currentEffectIndex = 2;
    auto& vintage = dynamic_cast<Vintage&> (original.getCurrentEffect());
    vintage.settings = distinctSettings (vintageSettingKeys(), vintage.settings);

    copy.copySettingsFrom (&original);
    EXPECT_EQ (copy.settings, original.settings);
    // vintage refers into original, so this compares the two live effects. The cast also proves
    // that the copy switched to the same effect.
    EXPECT_EQ (dynamic_cast<Vintage&> (copy.getCurrentEffect()).settings, vintage.settings);
}

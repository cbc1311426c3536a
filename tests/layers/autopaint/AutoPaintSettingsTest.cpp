// The auto-paint and paint layers' settings tables against the files they read
// and write: every key round-trips, missing keys read today's values, damaged
// and out-of-range values are read as they always were, keys keep their order.
#include "../LayerSettingsTestSupport.h"

#include "core/SxPropertyValues.h"
#include "imaging/SxRandom.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"

#include <gtest/gtest.h>

using namespace settingstest;

//==============================================================================
TEST (AutoPaintSettings, EveryKeyRoundTripsIntoAFreshLayer)
{
    // Seeded before the layers are built, so values they may draw from the shared generator are
    // the same on each run.
    seedSharedRandom (8);
    CorvellaAutoLayer saved, loaded;
    saved.settings = distinctSettings (autoPaintSettingKeys(), saved.settings);
    // Derived from saved's values, not loaded's own, so the two layers start out different in
    // their settings. A key the load skipped would keep loaded's old value and fail the comparison
    // below; starting from matching values would hide it.
    loaded.settings = distinctSettings (autoPaintSettingKeys(), saved.settings);
    auto set = savedSet (saved);
    loaded.loadFromPropertySet (set, nullptr);

    EXPECT_EQ (loaded.settings, saved.settings);
    // Saving the loaded layer again also covers keys outside the settings struct, such as
    // layerName or docSize.x, which the comparison above cannot see.
    EXPECT_EQ (bytesOf (savedSet (loaded)), bytesOf (set));
    // The add-ons' keys come first, then the layer's.
    EXPECT_TRUE (keysOf (set).joinIntoString (",").endsWith (
        ",layerName,layerOpacity,visible,saturation,softness,hueShift,brushStyle,docSize.x,docSize.y"))
        << keysOf (set).joinIntoString (",");
}

TEST (AutoPaintSettings, MissingKeysReadZeroesNotTheNewLayersValues)
{
    seedSharedRandom (8);
    CorvellaAutoLayer layer;
    SxPropertySet empty;
    // Loading an empty set is not a no-op: it overwrites the four settings with zero. Code that
    // wants to keep a new layer's starting values must not load a set that lacks the keys.
    layer.loadFromPropertySet (empty, nullptr);
    EXPECT_EQ (layer.settings, AutoPaintSettings ({ 0, 0.0f, 0.0f, 0.0f }));
}

TEST (AutoPaintSettings, StoredValuesAreKeptToTheirRanges)
{
    struct Case { const char* key; const char* stored; AutoPaintSettings expected; };
    // The expected fields run brushStyle, saturation, softness, hueShift. The three keys a case
    // leaves out read as zero, so at most one field differs from zero. Finite values and infinity
    // go to the nearest limit, so a hueShift of -9 gives -1 and inf gives 1, while nan gives 0.
    const Case cases[] = {
        { "saturation", "7", { 0, 1.0f, 0.0f, 0.0f } },
        { "softness", "-2", { 0, 0.0f, 0.0f, 0.0f } },
        { "softness", "nan", { 0, 0.0f, 0.0f, 0.0f } },
        { "hueShift", "-9", { 0, 0.0f, 0.0f, -1.0f } },
        { "hueShift", "inf", { 0, 0.0f, 0.0f, 1.0f } },
        { "brushStyle", "5", { 2, 0.0f, 0.0f, 0.0f } },
        { "brushStyle", "-1", { 0, 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        // A new layer for each case keeps one case's values from reaching the next.
        seedSharedRandom (9);
        CorvellaAutoLayer layer;
        auto set = setOf ({ { c.key, c.stored } });
        layer.loadFromPropertySet (set, nullptr);
        EXPECT_EQ (layer.settings, c.expected) << c.key << " = " << c.stored;
    }
}

TEST (AutoPaintSettings, TheSlidersReachIsEachEntrysRange)
{
    // An entry can be looked up by member pointer or by key text. Both lookups return a pointer
    // that is checked before use, because a failed EXPECT would carry on and dereference null.
    const auto* shift = findSetting (autoPaintSettingKeys(), &AutoPaintSettings::hueShift);
    ASSERT_NE (shift, nullptr);
    EXPECT_EQ (shift->minimum, -1.0);
    EXPECT_EQ (shift->maximum, 1.0);
    const auto* style = findSetting (autoPaintSettingKeys(), "brushStyle");
    ASSERT_NE (style, nullptr);
    // Ties the table's upper limit to the layer's own constant, so adding a blend style means
    // changing both together.
    EXPECT_EQ ((int) style->maximum, CorvellaAutoLayer::highestBlendStyle);
}

//==============================================================================
TEST (PaintLayerSettings, EveryKeyRoundTripsIntoAFreshLayerOfEitherKind)
{
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE (kind == 0 ? "paint" : "colourise");
        // The return type is spelled out because the two branches return different unique_ptr
        // types, which a lambda cannot deduce to one. Both convert to the base pointer, so the
        // same checks run on either kind.
        auto make = [kind]() -> std::unique_ptr<CorvellaPaintLayer>
        {
            if (kind == 0)
                return std::make_unique<CorvellaPaintLayer>();
            return std::make_unique<CorvellaColorizeLayer>();
        };
        auto saved = make(), loaded = make();
        saved->settings = distinctSettings (paintLayerSettingKeys(), saved->settings);
        // As for the auto layer, the target starts from values unlike the saved ones, so a key
        // that is not read shows up.
        loaded->settings = distinctSettings (paintLayerSettingKeys(), saved->settings);
        auto set = savedSet (*saved);
        loaded->loadFromPropertySet (set, nullptr);

        EXPECT_EQ (loaded->settings, saved->settings);
        EXPECT_EQ (bytesOf (savedSet (*loaded)), bytesOf (set));
        // The brush add-on's keys come first, then the layer's.
        EXPECT_TRUE (keysOf (set).joinIntoString (",").endsWith (",layerName,layerOpacity,visible,brushStyle,docSize.x,docSize.y"))
            << keysOf (set).joinIntoString (",");
    }
}

TEST (PaintLayerSettings, AMissingStyleReadsZeroAndAnyStoredStyleIsKept)
{
    CorvellaPaintLayer layer;
    SxPropertySet empty;
    layer.loadFromPropertySet (empty, nullptr);
    EXPECT_EQ (layer.settings.brushStyle, 0);

    for (const auto* stored : { "9", "-3" })
    {
        // Unlike the auto layer, which turns a stored 5 into 2, this layer does not clamp: 9 stays
        // 9 and -3 stays -3. The same layer serves both rounds, so the second load must also
        // replace the first one's style.
        auto set = setOf ({ { "brushStyle", stored } });
        layer.loadFromPropertySet (set, nullptr);
        EXPECT_EQ (layer.settings.brushStyle, juce::String (stored).getIntValue()) << "a style it does not know blends nothing";
    }
}

TEST (AutoPaintSettings, ACopyOfEitherLayerTakesItsSettings)
{
    seedSharedRandom (10);
    CorvellaAutoLayer autoPaint, autoCopy;
    // The source is moved away from its starting values first, because a copy that did nothing
    // could otherwise pass on two layers that began alike.
    autoPaint.settings = distinctSettings (autoPaintSettingKeys(), autoPaint.settings);
    autoCopy.copySettingsFrom (&autoPaint);
    EXPECT_EQ (autoCopy.settings, autoPaint.settings);

    CorvellaPaintLayer paint, paintCopy;
    paint.settings = distinctSettings (paintLayerSettingKeys(), paint.settings);
    paintCopy.copySettingsFrom (&paint);
    EXPECT_EQ (paintCopy.settings, paint.settings);
}

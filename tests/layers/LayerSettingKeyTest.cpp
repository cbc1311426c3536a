/*
 * Drives one small table of setting keys through saving, loading, copying and lookup. The table
 * ties each stored key to a member of a plain struct, with a rule for reading stored values and a
 * value for a missing key. Tests either save a struct and check the texts in the property set, or
 * put texts in a set, load them and check the members. The table is constant and each test builds
 * its own struct and set, so no changing state is shared.
 */
#include "core/SxPixelHelpers.h"
#include "core/SxPropertySet.h"
#include "layers/stack/LayerSettingKey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace
{
/** One of each kind, with initial values that differ from the missing-key values. */
struct Sample
{
    float kept = 0.5f, finite = 0.5f, clamped = 0.5f;
    int style = 3, index = 1;
    juce::uint32 colour = makeSxColour (10, 20, 30, 40);
    bool shown = false;
    juce::String name = "start";

    // Compares member by member, floats exactly, so a whole-struct check also catches a member
    // that should have stayed as it was.
    bool operator== (const Sample&) const = default;
};

// The row order is checked: saved keys follow it, and the lookup test expects "finite" at index 1.
// Each row ends with the value for a missing key, except alpha, which names none and reads 0.
// Green and blue have no row, which lets the tests see them left alone.
constexpr LayerSettingKey<Sample> sampleKeys[] = {
    numberSetting ("kept", &Sample::kept, StoredValueRule::asStored, 0.0f, 1.0f, 0.25f),
    numberSetting ("finite", &Sample::finite, StoredValueRule::finiteOrDefault, 0.0f, 1.0f, 0.125f),
    numberSetting ("clamped", &Sample::clamped, StoredValueRule::clamped, -1.0f, 1.0f, 0.75f),
    integerSetting ("style", &Sample::style, StoredValueRule::asStored, 0, 5, 2),
    integerSetting ("index", &Sample::index, StoredValueRule::clamped, 0, 2, 0),
    colourByteSetting ("colour.red", &Sample::colour, ColourChannel::red, 7),
    colourByteSetting ("colour.alpha", &Sample::colour, ColourChannel::alpha),
    flagSetting ("shown", &Sample::shown, true),
    textSetting ("name", &Sample::name, "fallback"),
};

juce::StringArray keysOf (SxPropertyValues& set) { return set.getAllProperties().getAllKeys(); }
} // namespace

TEST (LayerSettingKey, SavesEveryKeyInTheTablesOrderWithTheStoredTexts)
{
    Sample sample;
    // A third has no short decimal form and is stored as "0.333333", so a save does not keep the
    // exact bits of every float.
    sample.kept = 1.0f / 3.0f;
    sample.colour = makeSxColour (255, 128, 0, 0);
    sample.shown = true;

    SxPropertyValues set;
    saveSettings (sampleKeys, sample, set);

    EXPECT_EQ (keysOf (set), juce::StringArray ({ "kept", "finite", "clamped", "style", "index", "colour.red", "colour.alpha",
                                                  "shown", "name" }));
    EXPECT_EQ (set.getValue ("kept"), "0.333333");
    EXPECT_EQ (set.getValue ("clamped"), "0.5");
    EXPECT_EQ (set.getValue ("style"), "3");
    EXPECT_EQ (set.getValue ("colour.red"), "128");
    EXPECT_EQ (set.getValue ("colour.alpha"), "255");
    EXPECT_EQ (set.getValue ("shown"), "1");
    EXPECT_EQ (set.getValue ("name"), "start");
}

TEST (LayerSettingKey, AKeyAlreadyInTheSetKeepsItsPlace)
{
    SxPropertyValues set;
    set.setValue ("a", "first");
    set.setValue ("style", "old");
    // Saving replaces the text of "style" where it already stands, second in the set, though the
    // table lists it fourth.
    saveSettings (sampleKeys, Sample(), set);

    const auto keys = keysOf (set);
    EXPECT_EQ (keys[0], "a");
    EXPECT_EQ (keys[1], "style");
    EXPECT_EQ (set.getValue ("style"), "3");
}

TEST (LayerSettingKey, MissingKeysReadTheirMissingValuesNotTheInitialOnes)
{
    Sample sample;
    loadSettings (sampleKeys, sample, SxPropertyValues());

    Sample expected;
    expected.kept = 0.25f;
    expected.finite = 0.125f;
    expected.clamped = 0.75f;
    expected.style = 2;
    expected.index = 0;
    expected.colour = makeSxColour (0, 7, 30, 40); // only the listed channels change
    expected.shown = true;
    expected.name = "fallback";
    EXPECT_EQ (sample, expected);
}

TEST (LayerSettingKey, EachRuleReadsOutOfRangeAndDamagedValuesAsItSays)
{
    // Each case sets exactly one of the two member pointers; the loop checks through the one that
    // isn't null.
    struct Case { const char* key; const char* stored; float Sample::* number; int Sample::* integer; double expected; };
    // For a stored 5, asStored and finiteOrDefault keep 5 while clamped gives 1. 1e300 is finite
    // as a double but too large for a float, so finiteOrDefault falls back to 0.125. Infinity
    // clamps to an end of the range, but nan has no nearest end and reads the missing value, 0.75.
    const Case cases[] = {
        { "kept", "5", &Sample::kept, nullptr, 5.0 },
        { "kept", "-3.5", &Sample::kept, nullptr, -3.5 },
        { "finite", "5", &Sample::finite, nullptr, 5.0 },
        { "finite", "nan", &Sample::finite, nullptr, 0.125 },
        { "finite", "inf", &Sample::finite, nullptr, 0.125 },
        { "finite", "1e300", &Sample::finite, nullptr, 0.125 },
        { "clamped", "5", &Sample::clamped, nullptr, 1.0 },
        { "clamped", "-5", &Sample::clamped, nullptr, -1.0 },
        { "clamped", "inf", &Sample::clamped, nullptr, 1.0 },
        { "clamped", "nan", &Sample::clamped, nullptr, 0.75 },
        { "style", "11", nullptr, &Sample::style, 11 },
        { "style", "-4", nullptr, &Sample::style, -4 },
        { "index", "9", nullptr, &Sample::index, 2 },
        { "index", "-3", nullptr, &Sample::index, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.stored);
        SxPropertyValues set;
        set.setValue (c.key, c.stored);
        Sample sample;
        loadSettings (sampleKeys, sample, set);

        if (c.number != nullptr)
            EXPECT_FLOAT_EQ (sample.*(c.number), (float) c.expected);
        else
            EXPECT_EQ (sample.*(c.integer), (int) c.expected);
    }
}

TEST (LayerSettingKey, AColourByteIsCutToAByteAndADamagedOneReadsItsMissingValue)
{
    // 300 and -5 go to the nearest end of 0 to 255, 12.7 loses its fraction, and nan reads the red
    // row's missing value, 7.
    const std::pair<const char*, int> cases[] = { { "300", 255 }, { "-5", 0 }, { "12.7", 12 }, { "nan", 7 }, { "200", 200 } };

    for (const auto& [stored, expected] : cases)
    {
        SxPropertyValues set;
        set.setValue ("colour.red", stored);
        set.setValue ("colour.alpha", "99");
        Sample sample;
        loadSettings (sampleKeys, sample, set);
        EXPECT_EQ (sxRed (sample.colour), expected) << stored;
        EXPECT_EQ (sxAlpha (sample.colour), 99) << "the other channel is its own key";
        EXPECT_EQ (sxGreen (sample.colour), 30) << "a channel without a key is left alone";
    }
}

TEST (LayerSettingKey, ASaveLoadsBackIntoTheSameValues)
{
    Sample saved;
    // Lies outside the row's range of 0 to 1 and survives because the rule is asStored. The
    // numbers here have at most six decimals, so their texts read back as the exact floats the
    // comparison needs.
    saved.kept = -0.65625f;
    saved.finite = 0.578125f;
    saved.clamped = -0.25f;
    saved.style = 5;
    saved.index = 2;
    saved.colour = makeSxColour (40, 50, 30, 40);
    saved.shown = true;
    saved.name = "grunge-05";

    SxPropertyValues set;
    saveSettings (sampleKeys, saved, set);

    Sample loaded;
    // Alpha and red start different, so only loading can make them match. Green and blue must
    // start equal, since no key carries them.
    loaded.colour = makeSxColour (1, 2, 30, 40);
    loadSettings (sampleKeys, loaded, set);
    EXPECT_EQ (loaded, saved);

    Sample copied;
    copied.colour = makeSxColour (1, 2, 30, 40);
    copySettings (sampleKeys, saved, copied);
    EXPECT_EQ (copied, saved);
}

TEST (LayerSettingKey, FindsAnEntryByKeyTextOrByMember)
{
    const auto* byKey = findSetting (sampleKeys, "clamped");
    ASSERT_NE (byKey, nullptr);
    EXPECT_EQ (byKey->minimum, -1.0);
    EXPECT_EQ (byKey->maximum, 1.0);
    EXPECT_EQ (findSetting (sampleKeys, &Sample::clamped), byKey);
    EXPECT_EQ (findSetting (sampleKeys, "absent"), nullptr);

    const std::span<const LayerSettingKey<Sample>> asSpan (sampleKeys);
    EXPECT_EQ (findSetting (asSpan, &Sample::finite), &sampleKeys[1]);
}

// Styles applied one after another through the style browser's callback and
// undone one by one: each undo gives back exactly the stack the style before
// left, every layer's class and saved settings. Two effect styles of the same
// layer types (the background effect with one Auto Paint layer above it)
// differ in the layer that is not selected as well. (The rendered pictures are
// compared by the end-to-end session test, where every render's grain follows
// from the program's test seed; in this process the grain follows the clock.)
#include "../AppTestHelpers.h"
#include "app/GenericAppComponentLayers.h"
#include "app/render/RenderThread.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/MainComponentStyles.h"
#include "app/undo/EffectHistory.h"
#include "layers/stack/Layer.h"

namespace
{
/** What a user gets back from an undo: each layer's class and saved settings. */
struct StackState
{
    juce::StringArray classes;
    std::vector<SxPropertySet> settings;
};

/** The keys whose values differ between two saved settings, for the failure message. */
juce::String differingKeys (const SxPropertySet& a, const SxPropertySet& b)
{
    juce::StringArray keys;
    for (const auto* s : { &a, &b })
        for (int i = 0; i < s->size(); ++i)
            if (const auto key = s->getKey (i); a.getValue (key) != b.getValue (key) || a.containsKey (key) != b.containsKey (key))
                keys.addIfNotAlreadyThere (key + " (" + a.getValue (key) + " / " + b.getValue (key) + ")");
    return keys.joinIntoString (", ");
}

struct StyleUndoFixture : apptest::PhotoWindowTest<GenericAppComponentLayers>
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (PhotoWindowTest::SetUp());
        juce::Image picture (juce::Image::RGB, 160, 120, false);
        juce::Random noise (3);
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto grey = (juce::uint8) juce::jlimit (0, 255, 30 + x + y / 2 + noise.nextInt (24));
                picture.setPixelAt (x, y, juce::Colour (grey, grey, grey));
            }
        ASSERT_TRUE (writePhoto (picture));
        ASSERT_TRUE (builtincontent::installEffectPresets (true).ok());
        main->openImage (photo, false);
        ASSERT_NE (main->getWorkingImage(), nullptr);
        settle();
    }

    /** Until no render runs or waits. */
    void settle()
    {
        ASSERT_TRUE (apptest::pumpUntil ([&]
        {
            return ! main->isBusyRendering() && RenderThread::getCurrent() == nullptr
                   && ! main->isTimerRunning (GenericAppComponent::styleTimer);
        }));
    }

    /** The style clicked in the browser, applied and rendered: one undo point more. */
    void applyStyle (const juce::String& name)
    {
        auto& undo = main->getEffectHistory()->getUndo();
        const int before = undo.getIndex();
        const auto file = builtincontent::getEffectPresetFolder().getChildFile (name + ".pre");
        ASSERT_TRUE (file.existsAsFile()) << name;
        main->getStyles()->getCallbacks().presetChosen (file.getFullPathName());
        ASSERT_TRUE (apptest::pumpUntil ([&] { return undo.getIndex() != before; })) << name << " never applied";
        settle();
    }

    StackState state()
    {
        StackState s;
        auto& manager = *main->getLayerManager();
        for (int i = 1; i < manager.getNumLayers(); ++i)
        {
            s.classes.add (manager.getLayer (i)->getClassName());
            s.settings.emplace_back();
            manager.getLayer (i)->saveToPropertySet (s.settings.back(), nullptr);
        }
        return s;
    }

    void expectSame (const StackState& now, const StackState& expected, const juce::String& step)
    {
        ASSERT_EQ (now.classes, expected.classes) << step;
        for (size_t i = 0; i < now.settings.size(); ++i)
            EXPECT_TRUE (now.settings[i].hasSamePairs (expected.settings[i]))
                << step << ": " << now.classes[(int) i] << " (layer " << i + 1 << ") differs in "
                << differingKeys (now.settings[i], expected.settings[i]);
    }
};
} // namespace

TEST_F (StyleUndoFixture, EachUndoOfThreeStylesGivesBackTheStateTheStyleBeforeLeft)
{
    const juce::StringArray styles { "Effect Lumin Gold", "Effect Vintage Blue", "Paint Baby Colors" };
    std::vector<StackState> states { state() };
    for (const auto& style : styles)
    {
        ASSERT_NO_FATAL_FAILURE (applyStyle (style));
        states.push_back (state());
    }
    // The two styles of the same layer types must differ outside the selected layer,
    // or this would not tell an undo that reloads only that layer.
    ASSERT_EQ (states[2].classes, states[3].classes);
    ASSERT_FALSE (states[2].settings[1].hasSamePairs (states[3].settings[1]));

    for (int back = (int) styles.size(); --back >= 0;)
    {
        main->undoEffect();
        settle();
        expectSame (state(), states[(size_t) back], "undo of " + styles[back]);
    }
}

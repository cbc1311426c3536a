// Styles applied one after another through the style browser's callback and
// undone one by one: each undo gives back exactly the stack the style before
// left, every layer's settings and the rendered picture alike. Two effect
// styles of the same layer types (the background effect with one Auto Paint
// layer above it) differ in the layer that is not selected as well.
#include "../AppTestHelpers.h"
#include "app/GenericAppComponentLayers.h"
#include "app/render/RenderThread.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/MainComponentStyles.h"
#include "app/undo/EffectHistory.h"
#include "imaging/SxRandom.h"
#include "layers/stack/Layer.h"

namespace
{
/** What a user gets back from an undo: each layer's class and saved settings, and the picture. */
struct StackState
{
    juce::StringArray classes;
    std::vector<SxPropertySet> settings;
    SxRef<SxImageRgbaBytes> picture;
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

int differingPixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height;
    int count = 0;
    for (int y = 0; y < a.height; ++y)
    {
        const auto* p = a.getLineWords (y);
        const auto* q = b.getLineWords (y);
        for (int x = 0; x < a.width; ++x)
            count += p[x] != q[x] ? 1 : 0;
    }
    return count;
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
        // Every layer rendered afresh from one seed: the grain comes out the same for the same settings.
        manager.markAllNeedRender();
        seedSharedRandom (17);
        seedThreadRandom (17);
        main->renderAll();
        if (auto* result = main->getRenderResult())
            s.picture = result->clone();
        return s;
    }

    void expectSame (const StackState& now, const StackState& expected, const juce::String& step)
    {
        ASSERT_EQ (now.classes, expected.classes) << step;
        for (size_t i = 0; i < now.settings.size(); ++i)
            EXPECT_TRUE (now.settings[i].hasSamePairs (expected.settings[i]))
                << step << ": " << now.classes[(int) i] << " (layer " << i + 1 << ") differs in "
                << differingKeys (now.settings[i], expected.settings[i]);
        ASSERT_NE (now.picture, nullptr) << step;
        ASSERT_NE (expected.picture, nullptr) << step;
        // The settings must match exactly; the picture nearly: one render of a stack
        // rebuilt from a single background effect has been seen to part from
        // another in up to 6 % of its pixels, while a layer kept from the newer
        // style changes nearly all of them.
        const int total = now.picture->width * now.picture->height;
        EXPECT_LT (differingPixels (*now.picture, *expected.picture), total / 5)
            << step << ": pixels that differ of " << total;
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

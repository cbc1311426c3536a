/*
 * Drives CorvellaAppComponent as a whole: preview size, the layer types on offer, the adjust
 * panel's pages and caption, the default stack and the deferred start. Tests that need a
 * photograph use ProductFixture, whose openPhotograph() hands the component two bitmaps directly;
 * the others build their own component after a FreshHome. Rendering runs on its own thread, so
 * tests that start one call waitForRender() before they read the layers, pages or captions that
 * follow. The core count, the random seed and the clock are shared state, which single tests
 * replace before the code that reads them runs.
 */
#include "AppTestHelpers.h"
#include "SteppedKitClock.h"
#include "app/render/RenderThread.h"
#include "app/styles/MainComponentStyles.h"
#include "core/PlatformQueries.h"
#include "imaging/SxRandom.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/stack/Layer.h"
#include "layers/stack/StaticImageLayer.h"

using apptest::FreshHome;
using apptest::startedComponent;

namespace
{
// Replaces the core count for one scope. The source is global, so two of these must not overlap:
// the first one destroyed would clear the other's source as well.
struct CpuCount
{
    // The lambda keeps its own copy of n, because it is called long after the constructor's
    // argument has gone.
    explicit CpuCount (int n) { setCpuCountSourceForTesting ([n] { return n; }); }
    ~CpuCount() { setCpuCountSourceForTesting (nullptr); }
};

// Gives the names in the order of the list, so a comparison with the result checks order as well
// as content.
juce::StringArray typeNames (const std::vector<Layer*>& layers)
{
    juce::StringArray names;
    for (auto* l : layers)
        names.add (l->getTypeName());
    return names;
}

// A timeout is a non-fatal failure: the test is marked failed, but the caller carries on to its
// own checks.
void waitForRender()
{
    // Only a backstop: the wait ends once the render thread has gone.
    EXPECT_TRUE (apptest::pumpUntil ([] { return RenderThread::getCurrent() == nullptr; })) << "the render never ended";
}

/** The adjust panel's caption label, wherever the layout put it. */
juce::Label* adjustCaption (juce::Component& parent)
{
    // The search goes depth first and returns the first match. The parent itself is not tested,
    // only what lies below it, and the answer is null when nothing matches.
    for (auto* child : parent.getChildren())
    {
        // Both the type and the name must match. A component of another type with this name is
        // passed over, but its children are still searched.
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "captionLabel")
            return label;
        if (auto* found = adjustCaption (*child))
            return found;
    }
    return nullptr;
}

struct ProductFixture : apptest::MainWindowTest<CorvellaAppComponent>
{
    void openPhotograph()
    {
        // Both bitmaps have the same 3:2 shape, the second at half the size. adopt() takes over
        // the reference from new, so nothing is deleted here.
        main->setImages (SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (96, 64)),
                         SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (48, 32)));
    }
};
} // namespace

TEST (CorvellaAppComponent, ThePreviewSizeFollowsRenderSizeAndTheCoreCount)
{
    struct Case { std::optional<int> setting; int cpus; int side; };
    // Unset, 2 and 7 all depend on the cores: 2000 with several, 1600 with one. The settings 1 and
    // 0 give a fixed side, so { 1, 8 } and { 1, 1 } both expect 1400.
    const Case cases[] = {
        { std::nullopt, 8, 2000 }, { std::nullopt, 1, 1600 }, { 2, 4, 2000 }, { 7, 1, 1600 },
        { 1, 8, 1400 }, { 1, 1, 1400 }, { 0, 8, 850 },
    };
    FreshHome home;
    for (const auto& c : cases)
    {
        // Set before the component is built, so its start already sees this count. Being declared
        // first it is also destroyed last, after the component.
        CpuCount cpus (c.cpus);
        auto main = startedComponent();
        // Without a setting the key is left unwritten, which is a case of its own; the -1 in the
        // failure message stands for it.
        if (c.setting)
            main->getUserSettings().setValue ("RenderSize", *c.setting);
        const auto size = main->getPreviewRenderSize();
        EXPECT_EQ (size, juce::Rectangle<float> (0, 0, (float) c.side, (float) c.side))
            << "RenderSize " << (c.setting ? *c.setting : -1) << ", " << c.cpus << " cores";
    }
}

TEST_F (ProductFixture, OffersThreeLayerTypesInOneGroupAndTenLayersAtMost)
{
    EXPECT_EQ (main->getMaxLayerCount(), 10);
    EXPECT_EQ (main->getLayerController()->maxLayerCount, 10);
    EXPECT_EQ (main->getLayerController()->delegate, main);
    // The browser's clicks reach the style callbacks, also once the window is built.
    EXPECT_EQ (main->getPresetManager()->callback, &main->getStyles()->getCallbacks());

    // This has to be fatal, since the next line indexes the first group.
    ASSERT_EQ (main->getLayerGroups().size(), 1u);
    const auto& group = main->getLayerGroups()[0];
    EXPECT_EQ (group.name, "Corvella Pro");
    EXPECT_EQ (main->getLayerGroupName(), "Corvella Pro");
    EXPECT_EQ (group.icon.getWidth(), 128);
    EXPECT_EQ (group.icon.getHeight(), 128);
    // The order matters beyond the menu: later tests take prototypes[0] as the paint layer and
    // pass 2 to selectCategory() for Auto Paint.
    EXPECT_EQ (typeNames (group.prototypes), juce::StringArray ({ "Paint", "Colorize", "Auto Paint" }));

    // The background effect is known by class name (documents and styles
    // restore it) but the user cannot add it from the list.
    auto effect = main->getLayerManager()->createLayerByClassName ("CorvellaBaseEffect");
    ASSERT_NE (effect, nullptr);
    EXPECT_TRUE (effect->isBackgroundEffect());
    SxPopoverComboBox menu ("menu", 100, 150, true);
    main->fillLayerTypeMenu (&menu);
    EXPECT_EQ (menu.getNumItems(), 3);
}

// The user's first pick in the layer list may come before any effect switch.
TEST_F (ProductFixture, ALayerPickedInTheListShowsItsControlsBeforeAnyEffectSwitch)
{
    openPhotograph();
    auto* paint = main->addLayerFromPrototype (main->getLayerGroups()[0].prototypes[0], false);
    main->layerSelected (paint);
    auto* tabs = main->getAdjustPanel().getTabController();
    ASSERT_NE (tabs, nullptr);
    EXPECT_GT (tabs->getNumTabs(), 0);
    EXPECT_EQ (tabs->layer, paint);
    main->layerSelected (nullptr);
}

// Switching the background effect makes the layer's pages again: the adjust
// panel must show the new pages, titled with the new effect, not go blank.
TEST_F (ProductFixture, SwitchingTheBackgroundEffectShowsTheNewEffectsPagesAndTitle)
{
    openPhotograph();
    // Empties the stack first, so that the first user layer found below is the one
    // startDefaultStack() made.
    main->getLayerManager()->removeAllLayers (false, true);
    main->startDefaultStack();
    waitForRender();
    // The cast gives null both for a missing layer and for one of another class, so the single
    // assertion below covers both.
    auto* effect = dynamic_cast<CorvellaBaseEffect*> (main->getLayerManager()->getFirstUserLayer());
    ASSERT_NE (effect, nullptr);
    main->layerSelected (effect);
    auto* tabs = main->getAdjustPanel().getTabController();
    ASSERT_NE (tabs, nullptr);
    ASSERT_NE (effect->blackWhiteButton, nullptr) << "the panel was built";

    // The position in this array must equal the effect index the button switches to, because the
    // loop presses buttons[next].
    SxImageButton* buttons[] = { effect->blackWhiteButton, effect->lumButton, effect->vintageButton };
    // Starts from whichever effect was drawn and goes once round. With three effects and a start
    // at 1, next is 2, then 0, then 1, so each effect is switched to once.
    for (int step = 1; step <= CorvellaBaseEffect::effectCount; ++step)
    {
        const int next = (effect->settings.currentEffectIndex + 1) % CorvellaBaseEffect::effectCount;
        SCOPED_TRACE (next);
        // The click is delivered through the message loop, so the new index is waited for and not
        // read straight away.
        buttons[next]->triggerClick();
        ASSERT_TRUE (apptest::pumpUntil ([&] { return effect->settings.currentEffectIndex == next; }));
        waitForRender();

        ASSERT_FALSE (effect->getTabs().isEmpty());
        ASSERT_GT (tabs->getNumTabs(), 0);
        EXPECT_EQ (tabs->getTab (0), effect->getTabs()[0]) << "the rebuilt page is the one shown";
        EXPECT_EQ (tabs->layer, effect);
        EXPECT_TRUE (tabs->getTab (0)->isShowing());
        // Looked up again in each round, so that no pointer from before the switch is relied on.
        auto* caption = adjustCaption (*main);
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getText(), "ADJUST : " + effect->getCurrentEffect().getTypeName());

        // The new page's buttons are the ones the next round presses.
        buttons[0] = effect->blackWhiteButton;
        buttons[1] = effect->lumButton;
        buttons[2] = effect->vintageButton;
    }
}

TEST_F (ProductFixture, ANewPhotographStartsWithOneRandomisedBackgroundEffect)
{
    openPhotograph();
    // Makes a fresh default stack, checks it and returns the effect's settings as XML text, so
    // that two starts can be compared as strings.
    auto settingsOfDefaultStack = [this]
    {
        auto* manager = main->getLayerManager();
        manager->removeAllLayers (false, true);
        main->startDefaultStack();
        waitForRender();
        EXPECT_EQ (manager->getNumLayers(), 2);
        auto* effect = manager->getFirstUserLayer();
        EXPECT_NE (effect, nullptr);
        // An ASSERT cannot be used in a lambda that returns a value, so the null case leaves by
        // hand after the EXPECT has recorded it.
        if (effect == nullptr)
            return juce::String();
        EXPECT_EQ (effect->getClassName(), "CorvellaBaseEffect");
        EXPECT_EQ (effect->manager, manager);
        EXPECT_EQ (effect->layerCallback, main);
        SxPropertySet set;
        effect->saveToPropertySet (set, nullptr);
        return set.createXml()->toString();
    };
    // Seeded once for both starts. That makes the pair repeatable, while seeding again in between
    // would let the second start repeat the first one's draws.
    seedSharedRandom (11);
    const auto first = settingsOfDefaultStack();
    const auto second = settingsOfDefaultStack();
    EXPECT_NE (first, second) << "each start draws its own settings";
    EXPECT_EQ (main->getLayerGroupIndex(), 0);
    EXPECT_NE (main->getDocument()->getImage(), nullptr) << "the start was rendered";
}

TEST_F (ProductFixture, ChoosingACategoryWithAPaintLayerSelectedAppendsANewLayerOnTopAndSelectsItAlone)
{
    openPhotograph();
    // The caption the window's layout made for the adjust panel.
    auto* captionLabel = adjustCaption (*main);
    // Used only when the layout made no caption. The name has to be the one adjustCaption() looks
    // for.
    juce::Label ownCaption ("captionLabel", {});
    if (captionLabel == nullptr)
    {
        main->addAndMakeVisible (ownCaption);
        captionLabel = &ownCaption;
    }
    auto& caption = *captionLabel;
    auto* manager = main->getLayerManager();

    // Nothing happens before a photograph's base layer exists.
    auto* paint = main->addLayerFromPrototype (main->getLayerGroups()[0].prototypes[0], false);
    manager->selectLayer (paint, true);
    // Counted after the paint layer was added, so paint sits at before - 1 and the appended layer
    // must land at index before.
    const int before = manager->getNumLayers();

    main->selectCategory (2, false);
    waitForRender();
    ASSERT_EQ (manager->getNumLayers(), before + 1);
    auto* top = manager->getLayer (manager->getNumLayers() - 1);
    EXPECT_EQ (top->getClassName(), "CorvellaAutoLayer");
    EXPECT_NE (top, main->getLayerGroups()[0].prototypes[2]) << "a new instance, not the prototype";
    // Comparing the whole list also shows that the paint layer, selected until now, has been
    // deselected.
    EXPECT_EQ (manager->getSelectedLayers(), juce::Array<Layer*> ({ top }));
    EXPECT_EQ (manager->getLayer (before - 1), paint);
    EXPECT_EQ (caption.getText(), "ADJUST : Auto Paint");
    ASSERT_NE (main->getAdjustPanel().getTabController(), nullptr);
    EXPECT_EQ (main->getAdjustPanel().getTabController()->layer, top);

    // The list's selection rebuilds the caption for the chosen layer, which
    // the paint layer's controls then title as its brush panel.
    main->layerSelected (paint);
    EXPECT_EQ (caption.getText(), "BRUSH : Paint Layer");
    // Does nothing when the layout's own caption was used, as ownCaption is then no child of main.
    main->removeChildComponent (&ownCaption);
}

TEST (CorvellaAppComponent, SwitchingTheEffectDoesNothingWithoutAPhotograph)
{
    FreshHome home;
    auto main = startedComponent();
    main->selectCategory (0, false);
    EXPECT_EQ (main->getLayerManager()->getNumLayers(), 0);
}

TEST (CorvellaAppComponent, TheBaseStartRuns100MillisecondsAfterTheDeferredStart)
{
    FreshHome home;
    // Created before the component, so that the delay is measured on this clock; it also outlives
    // the component.
    testsupport::SteppedKitClock clock;
    // Counts the calls in place of running the base start, so only the timing is tested.
    struct Counting final : CorvellaAppComponent
    {
        void completeBaseInitialisation() override { ++baseStarts; }
        int baseStarts = 0;
    } main;
    main.parentLookup = [] { return juce::String ("/usr/bin/bash"); };
    main.initialise();

    main.initialiseComplete();
    // One millisecond short of the delay; the next step reaches exactly 100. The further 500 would
    // let a repeating timer fire again.
    clock.advance (99);
    EXPECT_EQ (main.baseStarts, 0);
    clock.advance (1);
    EXPECT_EQ (main.baseStarts, 1);
    clock.advance (500);
    EXPECT_EQ (main.baseStarts, 1) << "one-shot";
}

TEST (CorvellaAppComponent, TheInfoButtonOpensTheTipsAndTheIdentityIsTheProducts)
{
    FreshHome home;
    // Records the force flag of each request instead of opening the wizard.
    struct Tips final : CorvellaAppComponent
    {
        void openTipsWizard (bool force) override { forced.add (force); }
        juce::Array<bool> forced;
    } main;
    main.parentLookup = [] { return juce::String ("/usr/bin/bash"); };
    main.initialise();
    main.showInfo(); // the info button's action
    main.initialiseComplete();
    // The order tells the two callers apart: showInfo() forces the tips open, then
    // initialiseComplete() asks without force.
    EXPECT_EQ (main.forced, juce::Array<bool> ({ true, false }));
    EXPECT_EQ (main.getAppNameCopy(), "CorvellaPro");
    EXPECT_EQ (main.getShareHashtag(), "#CorvellaPro");
    EXPECT_TRUE (main.getBundleId().isNotEmpty());
    EXPECT_EQ (main.getWorkingImageBounds(), juce::Rectangle<int> (0, 0, 1350, 1350));
    EXPECT_TRUE (main.usesLayerSelection());
    EXPECT_TRUE (main.shouldShowRenderIndicator());
    EXPECT_FALSE (main.showsRenderIndicator());
}

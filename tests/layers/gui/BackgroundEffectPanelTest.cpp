#include "../LayerTestSupport.h"
#include "SettledWindow.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"

#include "core/ContentContainer.h"
#include "imaging/SxRandom.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/segments/SxLabelSegmentController.h"
#include "kit/sliders/SxLabelSlider.h"
#include "kit/tabs/SxMainTabController.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "kit/sliders/SxRGBSlider.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
/** The shell as the background effect's panel uses it: a control container
    that shows the layer's pages, the panel title and the re-show requests. */
class PanelShell final : public LayerShell
{
public:
    PanelShell() { container.setSize (270, 900); }

    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    void renderRegion (const SxRectF*, bool) override {}
    juce::Component* getControlContainer() override { return &container; }
    void setActiveTool (SxTool*, bool) override {}
    void forgetTool (SxTool*) override {}
    bool isHostMode (int) const override { return false; }
    void setPanelTitle (const juce::String& text) override { title = text; }
    // Counts only the requests to show the button; a request to hide it leaves the count as it
    // was.
    void setRandomizeButtonVisible (bool shouldBeVisible) override { randomizeButtonShown += shouldBeVisible ? 1 : 0; }

    // Counts the requests to show the panel again. The fixture's first display calls show()
    // directly, so reshown stays 0 until the effect itself asks.
    void showLayerPanel (Layer* layer) override
    {
        ++reshown;
        show (*layer);
    }

    /** What the main component does when a layer is selected. */
    void show (Layer& layer)
    {
        // The container only parents the pages and does not own them. Bounds come before
        // layoutRows so that the rows are laid out in a page that already has its size.
        for (auto* tab : layer.getTabs())
        {
            container.addAndMakeVisible (tab);
            tab->setBounds (container.getLocalBounds());
            tab->layoutRows();
        }
    }

    // Fills the whole area with an opaque grey, so the snapshot has a defined background wherever
    // the panel paints nothing.
    struct Backdrop final : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    };

    Backdrop container;
    juce::String title;
    int randomizeButtonShown = 0, reshown = 0;
};

// Members are destroyed in reverse order of declaration: the effect goes first, then the manager,
// the callbacks and the shell. The pointers set in the constructor therefore stay valid for as
// long as the effect lives. Keep the effect last when adding members.
struct Fixture
{
    Fixture()
    {
        // The effect object already exists when this body runs, but its controls do not. The
        // content folder and both random seeds must be set before createControls so that the panel
        // is built from the test's content and from repeatable random numbers.
        setContentContainerFolder (juce::File (CORVELLA_CONTENT_FOLDER));
        seedSharedRandom (20);
        seedThreadRandom (20);
        // The callbacks and the manager are hooked up before createControls, because building the
        // controls already reports to the shell: the first test finds the title set and the
        // randomize button shown once.
        effect.layerCallback = &layerCallback;
        effect.manager = &manager;
        manager.callback = &managerCallback;
        effect.createControls();
        shell.show (effect);
    }

    ~Fixture()
    {
        // Takes the controls down while the shell and its container still exist, then clears the
        // content folder, which is set through a free function and would otherwise carry over into
        // the next test.
        effect.removeControls();
        setContentContainerFolder ({});
    }

    // Lists the rows of the first page in their order on the page. Without a page, getFirst()
    // gives null and the list stays empty.
    juce::StringArray rowNames() const
    {
        juce::StringArray names;
        if (auto* page = effect.getTabs().getFirst())
            for (auto* row : page->getController()->getRows())
                names.add (row->getName());
        return names;
    }

    // Finds the first row with this name and casts it. Null means either that no row has the name
    // or that the row is of another type, so callers assert on the result before using it.
    template <class Type>
    Type* row (const juce::String& name) const
    {
        if (auto* page = effect.getTabs().getFirst())
            for (auto* candidate : page->getController()->getRows())
                if (candidate->getName() == name)
                    return dynamic_cast<Type*> (candidate);
        return nullptr;
    }

    PanelShell shell;
    RecordingLayerCallback layerCallback;
    RecordingManagerCallback managerCallback;
    LayerManager manager { &shell };
    CorvellaBaseEffect effect;
};

/** Runs the message loop until done answers true; false when the generous
    deadline ran out first (a loaded machine may take long to deliver a post). */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 30000)
{
    // The condition is tested before the deadline on each round, so a message that arrives in the
    // very last pump still counts as success.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        testsupport::pumpMessages (5);
    }
    return true;
}

// The rows the background effect adds itself. They follow the rows of the chosen effect and stay
// the same after a switch, so each expected list ends with them.
const juce::StringArray ownRows { "grainStrengthSlider", "textureStrengthSliderImageList", "textureFadeSlider",
                                  "canvasStyleSegment", "paperStrengthSlider" };
} // namespace

TEST (BackgroundEffectPanel, PageHoldsTheSelectorTheEffectsRowsAndItsOwn)
{
    Fixture f;
    EXPECT_EQ (f.shell.title, "ADJUST : Black & White");
    EXPECT_EQ (f.shell.randomizeButtonShown, 1);
    ASSERT_EQ (f.effect.getTabs().size(), 1);
    EXPECT_EQ (f.effect.getTabs()[0]->getName(), "Adjust");

    // The first two names belong to the effect selector and the next five to the current effect.
    // With the five own rows the page holds twelve.
    juce::StringArray expected { "effectsLabel", "effectDivider", "redGreenBlueSlider", "saturationOutsideSlider",
                                 "toneStrengthSlider", "contrastOutsideSlider", "softenSlider" };
    expected.addArray (ownRows);
    EXPECT_EQ (f.rowNames(), expected);

    // The effect's own page no longer lists the rows it handed over.
    auto& sub = dynamic_cast<BackgroundSubEffect&> (f.effect.getCurrentEffect());
    EXPECT_TRUE (sub.getFirstTabRows().isEmpty());
}

TEST (BackgroundEffectPanel, ClickingTheCurrentEffectDoesNothing)
{
    Fixture f;
    // Keeps the row pointers, not the names: a rebuilt panel would have the same names but other
    // objects, and the comparison at the end would notice.
    const auto rowsBefore = f.effect.getTabs()[0]->getController()->getRows();

    f.effect.controlChanged (f.effect.blackWhiteButton);
    // A switch would arrive as a posted message, so the loop runs before the checks; without it
    // they would pass even if a switch were on its way.
    testsupport::pumpMessages (50);

    EXPECT_EQ (f.layerCallback.undoPoints, 0);
    EXPECT_TRUE (f.managerCallback.requests.empty());
    EXPECT_EQ (f.effect.settings.currentEffectIndex, 0);
    EXPECT_EQ (f.effect.getTabs()[0]->getController()->getRows(), rowsBefore);
}

TEST (BackgroundEffectPanel, ClickingLuminescentSwitchesAfterThePostedMessage)
{
    Fixture f;
    juce::DocumentWindow window ("Background effect", juce::Colour (0xff303030), 0);
    window.setUsingNativeTitleBar (true);
    // The fixture keeps ownership of the container; the window only borrows it and fits its size
    // to it.
    window.setContentNonOwned (&f.shell.container, true);
    ASSERT_TRUE (testsupport::showSettled (window, f.shell.container, f.shell.container.getWidth(),
                                           f.shell.container.getHeight()));

    // A SafePointer turns null when its component is deleted, which lets the test ask later
    // whether the old rows are really gone.
    juce::Array<juce::Component::SafePointer<juce::Component>> oldRows;
    for (auto* row : f.effect.getTabs()[0]->getController()->getRows())
        oldRows.add (row);

    auto* button = f.effect.lumButton;
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->isShowing());
    // Counts what arrives at the button itself, so a press that landed elsewhere is told apart
    // from a click the effect did not handle.
    testsupport::MouseArrivals lumArrivals (*button);
    testsupport::SyntheticMouse mouse (*button);
    mouse.press (button->getLocalBounds().getCentre().toFloat());
    mouse.release();
    ASSERT_EQ (lumArrivals.presses(), 1) << "the press missed the button";
    ASSERT_EQ (lumArrivals.releases(), 1) << "the release missed the button";

    // The switch is posted: the click itself leaves the panel alone.
    EXPECT_EQ (f.effect.settings.currentEffectIndex, 0);
    EXPECT_EQ (f.shell.title, "ADJUST : Black & White");

    // A busy machine may take a while to deliver the posted switch.
    ASSERT_TRUE (pumpUntil ([&] { return f.effect.settings.currentEffectIndex == 1; }));
    // Runs on after the switch so that a second switch, undo point or render request would arrive
    // before the exact counts below are checked.
    testsupport::pumpMessages (50);
    EXPECT_EQ (f.effect.settings.currentEffectIndex, 1);
    EXPECT_EQ (f.shell.title, "ADJUST : Luminescent");
    EXPECT_EQ (f.shell.reshown, 1);
    EXPECT_EQ (f.layerCallback.undoPoints, 1);
    EXPECT_EQ (f.managerCallback.requests.size(), 1u);

    for (auto& row : oldRows)
        EXPECT_EQ (row.getComponent(), nullptr) << "an old row outlived the switch";

    // Luminescent shows the same row names as Black & White, so the names alone could not prove a
    // rebuild; the null pointers above do that.
    juce::StringArray expected { "effectsLabel", "effectDivider", "redGreenBlueSlider", "saturationOutsideSlider",
                                 "toneStrengthSlider", "contrastOutsideSlider", "softenSlider" };
    expected.addArray (ownRows);
    EXPECT_EQ (f.rowNames(), expected);
    // One child means that the old page has left the container and the new one was added once.
    ASSERT_EQ (f.shell.container.getNumChildComponents(), 1);
    EXPECT_EQ (f.shell.container.getChildComponent (0), f.effect.getTabs()[0]);

    // Over to vintage: its five rows replace the monochrome ones.
    // Far enough from the first click that the two do not make a double click.
    testsupport::pumpMessages (400);
    // The button is read from the effect again, because the first switch rebuilt the panel.
    ASSERT_TRUE (f.effect.vintageButton->isShowing());
    testsupport::MouseArrivals vintageArrivals (*f.effect.vintageButton);
    testsupport::SyntheticMouse vintageMouse (*f.effect.vintageButton);
    vintageMouse.press (f.effect.vintageButton->getLocalBounds().getCentre().toFloat());
    vintageMouse.release();
    ASSERT_EQ (vintageArrivals.presses(), 1) << "the press missed the button";
    ASSERT_EQ (vintageArrivals.releases(), 1) << "the release missed the button";
    ASSERT_TRUE (pumpUntil ([&] { return f.effect.settings.currentEffectIndex == 2; }));
    testsupport::pumpMessages (50);
    EXPECT_EQ (f.shell.title, "ADJUST : Vintage");
    juce::StringArray vintageRows { "effectsLabel", "effectDivider", "imageAgeSlider", "fadeOutSlider",
                                    "imageStrengthSlider", "imageEnhanceSlider", "softnessSlider" };
    vintageRows.addArray (ownRows);
    EXPECT_EQ (f.rowNames(), vintageRows);

    const auto shot = f.shell.container.createComponentSnapshot (f.shell.container.getLocalBounds());
    testsupport::writePng (shot, platform::workingFolder().getChildFile ("background-effect-panel.png"));
    // Hands the container back before the window goes, since it belongs to the fixture.
    window.clearContentComponent();
}

TEST (BackgroundEffectPanel, MovingASliderOfThePanelChangesTheSettingAndAsksForOneRender)
{
    // Pairs a row name with a pointer to the settings member it should write, so one loop body can
    // check all three sliders.
    const struct { const char* name; float BackgroundEffectSettings::*setting; } rows[] = {
        { "grainStrengthSlider", &BackgroundEffectSettings::grainStrength },
        { "textureFadeSlider", &BackgroundEffectSettings::textureFade },
        { "paperStrengthSlider", &BackgroundEffectSettings::paperStrength },
    };

    for (const auto& r : rows)
    {
        // A new fixture for each row starts the recorded counts at zero, so exactly one request
        // and one undo point can be expected.
        Fixture f;
        auto* slider = f.row<SxLabelSlider> (r.name);
        ASSERT_NE (slider, nullptr) << r.name;

        // As a drag does it: the slider itself tells its listeners.
        slider->getSlider()->setValue (0.25, juce::sendNotificationSync);

        EXPECT_FLOAT_EQ (f.effect.settings.*r.setting, 0.25f) << r.name;
        EXPECT_EQ (f.managerCallback.requests.size(), 1u) << r.name;
        EXPECT_EQ (f.layerCallback.undoPoints, 1) << r.name;
    }
}

TEST (BackgroundEffectPanel, PickingAPaperSurfaceReachesTheLayer)
{
    Fixture f;
    auto* surface = f.row<SxLabelSegmentController> ("canvasStyleSegment");
    ASSERT_NE (surface, nullptr);

    // Reports the choice straight to the row, with its own segments as the sender. Index 3 is
    // stored unchanged as paperStyle 3.
    surface->segmentChanged (3, surface->segments.get());

    EXPECT_EQ (f.effect.settings.paperStyle, 3);
    EXPECT_EQ (f.managerCallback.requests.size(), 1u);
    EXPECT_EQ (f.layerCallback.undoPoints, 1);
}

TEST (BackgroundEffectPanel, ClickOfAnEffectButtonReachesTheLayer)
{
    Fixture f;
    ASSERT_NE (f.effect.vintageButton, nullptr);

    // A click delivered as the button delivers it, through its listeners.
    f.effect.vintageButton->triggerClick();
    // triggerClick only posts the click, and the switch is posted in turn, so the test waits for
    // the index instead of reading it at once.
    ASSERT_TRUE (pumpUntil ([&] { return f.effect.settings.currentEffectIndex == 2; }));

    EXPECT_EQ (f.effect.settings.currentEffectIndex, 2);
    EXPECT_EQ (f.shell.title, "ADJUST : Vintage");
    EXPECT_EQ (f.managerCallback.requests.size(), 1u);
}

TEST (BackgroundEffectPanel, AForeignButtonThatOnlySharesAnEffectButtonsNameSwitchesNothing)
{
    Fixture f;
    for (const char* name : { "lumButton", "vintageButton" })
    {
        SxImageButton foreign (name);
        // The name matches but the object is not the effect's button. The index has to stay 0,
        // which shows that senders are told apart by identity and not by name.
        f.effect.controlChanged (&foreign);
        testsupport::pumpMessages (50);
        EXPECT_EQ (f.effect.settings.currentEffectIndex, 0) << name;
    }
}

TEST (BackgroundEffectPanel, AChannelSliderRebalancesTheOtherTwoWeightsAndAForeignOneOfItsNameDoesNot)
{
    Fixture f;
    auto& mono = dynamic_cast<MonochromeEffect&> (f.effect.getCurrentEffect());
    auto* rgb = f.row<SxRGBSlider> ("redGreenBlueSlider");
    ASSERT_NE (rgb, nullptr);
    // Green and blue start at 0.2 and 0.6, a ratio of 1 to 3. Red at 0.5 leaves 0.5 for the two,
    // which splits into 0.125 and 0.375, so the three weights add up to 1 again.
    mono.settings.greenWeight = 0.2f;
    mono.settings.blueWeight = 0.6f;

    // The red slider writes its weight; the other two share the rest by their old ratio.
    rgb->getRedSlider()->setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (mono.settings.redWeight, 0.5f, 1.0e-5f);
    EXPECT_NEAR (mono.settings.greenWeight, 0.125f, 1.0e-5f);
    EXPECT_NEAR (mono.settings.blueWeight, 0.375f, 1.0e-5f);

    mono.settings.blueWeight = 1.0f;
    // Blue at 1 takes the whole sum, so nothing remains to share and red and green both drop to 0.
    rgb->getBlueSlider()->setValue (1.0, juce::sendNotificationSync);
    EXPECT_NEAR (mono.settings.redWeight, 0.0f, 1.0e-5f);
    EXPECT_NEAR (mono.settings.greenWeight, 0.0f, 1.0e-5f);

    // Copies the settings and compares them as a whole, so a change to any compared member by a
    // foreign slider would show, not only one to the weights.
    const auto before = mono.settings;
    for (const char* name : { "redGreenBlueSlider", "redGreenBlueSliderGreen", "redGreenBlueSliderBlue" })
    {
        juce::Slider foreign (name);
        mono.controlChanged (&foreign);
        EXPECT_TRUE (mono.settings == before) << name;
    }
}

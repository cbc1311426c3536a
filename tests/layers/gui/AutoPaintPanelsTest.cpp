/*
 * Builds the auto paint layer's panel inside a recording shell and checks what its tools, buttons
 * and sliders do to the layer. ShownLayer puts a layer into a stack, hands its tabs and addon
 * controls to ToolShell in the order the panel needs, and finds widgets by name and type. The
 * tests either call the layer's entry points directly or trigger a real click and pump messages
 * until it arrives. Results are read from the shell's active tool, the undo points and the addons'
 * strokes and ellipses. The last test works on a layer list row instead of the panel.
 */
#include "../LayerTestSupport.h"
#include "../autopaint/AutoPaintTestSupport.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"

#include "kit/buttons/SxImageComponent.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/sliders/SxLabelSlider.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "kit/sliders/SxSliderBase.h"
#include "kit/tabs/SxMainTabController.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/EllipseAddon.h"
#include "workspace/layerlist/LayerItem.h"
#include "workspace/tools/SxBrushLineTool.h"
#include "workspace/tools/SxEllipseTool.h"

#include <gtest/gtest.h>

using namespace autopainttest;

namespace
{
/** The shell as the auto layer sees it: activates tools as the main component
    does (the previous one off, the new one on) and records the panel title and
    the randomize button. */
class ToolShell final : public LayerShell
{
public:
    ToolShell() {}

    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    void renderRegion (const SxRectF*, bool) override { ++regionRenders; }
    juce::Component* getControlContainer() override { return &container; }
    // A tool being forgotten is dropped without a setActive call, and only if it is the active
    // one, so forgetting an idle tool leaves the active one alone.
    void forgetTool (SxTool* tool) override
    {
        if (active == tool)
            active = nullptr;
    }
    bool isHostMode (int) const override { return false; }
    void setPanelTitle (const juce::String& t) override { title = t; }
    void setRandomizeButtonVisible (bool visible) override { randomizeVisible = visible; }

    void setActiveTool (SxTool* tool, bool) override
    {
        // Choosing the active tool again does nothing, so a test that wants to see an activation
        // has to change tools.
        if (tool == active)
            return;
        if (auto* previous = active)
        {
            // Cleared before the old tool is switched off, so anything its setActive (false) calls
            // back into sees no active tool and can't switch the same one off twice.
            active = nullptr;
            previous->setActive (false);
        }
        // Recorded before the tool is switched on, so code that runs during its activation already
        // finds it as the active one. A null tool just leaves nothing active.
        active = tool;
        if (tool != nullptr)
            tool->setActive (true);
    }

    juce::Component container;
    SxTool* active = nullptr;
    juce::String title;
    bool randomizeVisible = true;
    int regionRenders = 0;
};

/** A stack with an auto layer whose panel is shown as the main component shows it. */
struct ShownLayer
{
    ShownLayer()
    {
        // The callback goes in before any control is made. createControls makes the tabs, which
        // are then placed in the shell, and createAddonControls comes last because it brings back
        // the remembered tool through the shell.
        layer.layerCallback = &callback;
        layer.createControls();
        for (auto* tab : layer.getTabs())
            shell.container.addAndMakeVisible (tab);
        shell.container.addAndMakeVisible (layer.getAddonContainer());
        layer.createAddonControls();
    }

    // The body runs before any member is destroyed, so the controls come down while the shell, the
    // callback and the layer are still alive.
    ~ShownLayer() { layer.removeControls(); }

    template <class Type>
    Type* find (const juce::String& name)
    {
        // Searches depth first for a component that has both the name and the type. One with the
        // right name but another type is passed over and its children are still searched. It is a
        // std::function so that it can call itself.
        std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Component*
        {
            if (c.getName() == name)
                if (auto* typed = dynamic_cast<Type*> (&c))
                    return typed;
            for (auto* child : c.getChildren())
                if (auto* found = search (*child))
                    return found;
            return nullptr;
        };
        for (auto* tab : layer.getTabs())
            if (auto* found = search (*tab))
                return dynamic_cast<Type*> (found);
        // The ellipse buttons sit in the tool's options component, which is searched apart from
        // the tabs. There may be no tool while the panel is down, hence the test for null.
        if (auto* tool = layer.getEllipseAddon().getTool())
            if (auto* found = search (tool->getOptionsComponent()))
                return dynamic_cast<Type*> (found);
        return nullptr;
    }

    // Declared first and so destroyed last: the held layer is built on this shell and its tabs are
    // children of the shell's container.
    ToolShell shell;
    WorkingImageCallback callback { 400, 300 };
    // The layer joins its stack as the main component adds it.
    layertest::ShellHeld<CorvellaAutoLayer> held { shell };
    // These two references are bound from held, so they have to stay declared after it; members
    // are initialised in the order of declaration.
    LayerManager& stack = held.stack;
    CorvellaAutoLayer& layer = *held.layer;
};
} // namespace

TEST (AutoPaintPanels, PanelHoldsTheBrushRowsAndTheThreeSlidersAndTitlesTheLayer)
{
    ShownLayer shown;

    // Asking for juce::Component accepts a widget of any type, so this loop checks names alone.
    for (const char* name : { "toolsLabel", "brushOnTool", "brushOffTool", "resetToolButton", "manualBrushSizeSlider02",
                              "manualBrushOpacitySlider02", "hueVarianceSlider", "softnessSlider", "hueShiftSlider" })
        EXPECT_NE (shown.find<juce::Component> (name), nullptr) << name;

    EXPECT_EQ (shown.shell.title, "BRUSH : Auto Paint Layer");
    EXPECT_FALSE (shown.shell.randomizeVisible);
    EXPECT_EQ (shown.layer.getTabs().getFirst()->getName(), "Adjust");

    auto& brushes = shown.layer.getBrushAddon();
    EXPECT_EQ (brushes.getPaintTool()->getTooltip(), "Paint back the original colors");
    EXPECT_EQ (brushes.getEraseTool()->getTooltip(), "Erase the original colors");
    EXPECT_EQ (shown.layer.getCanvasTools().size(), 3); // paint, erase, ellipse
    // A new auto layer remembers the erase tool as the one last used.
    EXPECT_EQ (shown.shell.active, brushes.getEraseTool());
    EXPECT_EQ (shown.layer.currentTool, brushes.getEraseTool());
}

TEST (AutoPaintPanels, SavedEraseToolComesBackActiveWhenThePanelIsRebuilt)
{
    ShownLayer shown;
    auto& brushes = shown.layer.getBrushAddon();

    // Choosing the paint tool is remembered, and saved.
    shown.shell.setActiveTool (brushes.getPaintTool(), false);
    // The paint tool is stored as 0 and the erase tool as 1, both here and under the saved key.
    EXPECT_EQ (brushes.getLastTool(), 0);
    SxPropertySet saved;
    shown.layer.saveToPropertySet (saved, nullptr);
    // The default of -1 keeps a missing key from passing as the paint tool's 0.
    EXPECT_EQ (saved.getIntValue ("CorvellaBrushSelectedTool", -1), 0);

    // A document whose layer was saved with the erase tool chosen is opened: the
    // panel goes, the layer loads, the panel is built again.
    shown.layer.removeControls();
    EXPECT_EQ (shown.shell.active, nullptr);
    SxPropertySet set;
    set.setValue ("CorvellaBrushSelectedTool", "1");
    shown.layer.loadFromPropertySet (set, nullptr);
    shown.layer.createControls();
    shown.layer.createAddonControls();
    // The last tool was paint before the load, so an active erase tool can only have come from the
    // loaded value.
    EXPECT_EQ (shown.shell.active, brushes.getEraseTool());
    EXPECT_EQ (brushes.getLastTool(), 1);
}

TEST (AutoPaintPanels, ToolKeysActivateTheToolsWithoutConsumingTheKey)
{
    ShownLayer shown;
    auto& brushes = shown.layer.getBrushAddon();

    // False tells the caller that the key was not used up, so it can go on to other handlers
    // although the tool has changed.
    EXPECT_FALSE (shown.layer.keyPressed (juce::KeyPress ('b', 0, 'b')));
    EXPECT_EQ (shown.shell.active, brushes.getPaintTool());
    EXPECT_FALSE (shown.layer.keyPressed (juce::KeyPress ('e', 0, 'e')));
    EXPECT_EQ (shown.shell.active, brushes.getEraseTool());
    // Erase is active at this point, so the change back to paint is the work of the o key.
    EXPECT_FALSE (shown.layer.keyPressed (juce::KeyPress ('o', 0, 'o')));
    EXPECT_EQ (shown.shell.active, brushes.getPaintTool());
    EXPECT_EQ (brushes.getLastTool(), 0);
}

TEST (AutoPaintPanels, AddIsDisabledAtFourEllipsesAndRemovingOneEnablesIt)
{
    ShownLayer shown;
    auto& ellipses = shown.layer.getEllipseAddon();
    auto* add = shown.find<SxImageButton> ("addEllipseTool");
    auto* remove = shown.find<SxImageButton> ("removeEllipseTool");
    ASSERT_NE (add, nullptr);
    ASSERT_NE (remove, nullptr);
    EXPECT_TRUE (add->isEnabled());
    EXPECT_FALSE (remove->isEnabled());

    for (int i = 1; i <= 4; ++i)
    {
        // Reported straight to the layer instead of clicked, so the button's enabled state doesn't
        // filter the call. Add stays enabled after ellipses 1 to 3 and goes off after the fourth.
        shown.layer.controlChanged (add);
        EXPECT_EQ (ellipses.getNumEllipses(), i);
        EXPECT_EQ (add->isEnabled(), i < 4) << i;
        EXPECT_TRUE (remove->isEnabled());
        // The newest ellipse is the selected one, with the default falloff.
        EXPECT_TRUE (ellipses.getEllipses().back().selected);
        EXPECT_DOUBLE_EQ (ellipses.getEllipses().back().inner, 0.4);
    }

    EXPECT_EQ (shown.shell.active, ellipses.getTool());
    // At least one undo point for each of the four additions; the check leaves room for more.
    EXPECT_GE (shown.callback.undoPoints, 4);

    // A disabled button would swallow a click, but this call still reaches the layer, so it proves
    // that the layer itself keeps the limit of four.
    shown.layer.controlChanged (add);
    EXPECT_EQ (ellipses.getNumEllipses(), 4);

    shown.layer.controlChanged (remove);
    EXPECT_EQ (ellipses.getNumEllipses(), 3);
    EXPECT_TRUE (add->isEnabled());

    for (int i = 0; i < 3; ++i)
        shown.layer.controlChanged (remove);
    EXPECT_EQ (ellipses.getNumEllipses(), 0);
    EXPECT_FALSE (remove->isEnabled());
}

TEST (AutoPaintPanels, ChoosingABrushToolFadesTheBrushSlidersOutAndBackIn)
{
    ShownLayer shown;
    auto& brushes = shown.layer.getBrushAddon();
    ASSERT_NE (brushes.getSizeSlider(), nullptr);

    // Erase is active after the panel is built, so choosing paint is a real change and starts the
    // fade.
    shown.shell.setActiveTool (brushes.getPaintTool(), false);
    EXPECT_TRUE (shown.layer.isTimerRunning (CorvellaAutoLayer::sliderFadeTimer));
    // The callback is run by hand instead of waiting for the timer. One call must both stop the
    // timer and show the sliders again.
    shown.layer.timerCallback (CorvellaAutoLayer::sliderFadeTimer);
    EXPECT_FALSE (shown.layer.isTimerRunning (CorvellaAutoLayer::sliderFadeTimer));
    EXPECT_TRUE (brushes.getSizeSlider()->isVisible());
}

TEST (AutoPaintPanels, ResetButtonOfTheStripDeletesTheStrokes)
{
    ShownLayer shown;
    auto& brushes = shown.layer.getBrushAddon();
    // The move comes before the release that leaves the finished stroke in the list. The tool
    // passed to the release is the erase tool, and the stroke carries eraseStyle.
    brushes.brushMoved (nullptr, { 10.0f, 10.0f }, { 10.0f, 10.0f }, nullptr, 0);
    brushes.brushReleased (brushes.getEraseTool(), { { 10.0f, 10.0f } });
    ASSERT_EQ (brushes.strokes.size(), 1);
    EXPECT_EQ (brushes.strokes.getReference (0).strokeStyle, BrushPointListAddon::eraseStyle);

    // Turned on so that the last check can tell a reset that deletes strokes from one that also
    // puts the mask mode back.
    brushes.maskMode = true;
    ASSERT_NE (brushes.getResetButton(), nullptr);
    brushes.getResetButton()->triggerClick();
    // triggerClick posts a message and returns, so nothing has happened to the strokes until
    // messages are pumped.
    testsupport::pumpMessages();
    EXPECT_TRUE (brushes.strokes.isEmpty());
    EXPECT_EQ (shown.layer.cacheImage, nullptr);
    EXPECT_TRUE (brushes.maskMode);
}

TEST (AutoPaintPanels, ActiveEllipseToolComesBackWhenThePanelIsRebuilt)
{
    ShownLayer shown;
    auto& ellipses = shown.layer.getEllipseAddon();
    shown.layer.controlChanged (shown.find<SxImageButton> ("addEllipseTool"));
    ASSERT_EQ (shown.shell.active, ellipses.getTool());

    shown.layer.removeControls();
    // Taking the panel down records which tool was active. Exactly one of the three flags may be
    // set, or the rebuild would have more than one tool to bring back.
    EXPECT_TRUE (ellipses.ellipseToolWasActive());
    EXPECT_FALSE (shown.layer.getBrushAddon().maskBrush().paintToolWasActive);
    EXPECT_FALSE (shown.layer.getBrushAddon().maskBrush().eraseToolWasActive);

    shown.layer.createControls();
    shown.layer.createAddonControls();
    ASSERT_NE (ellipses.getTool(), nullptr);
    EXPECT_EQ (shown.shell.active, ellipses.getTool());
    // The rebuilt panel's buttons know the ellipse already there.
    EXPECT_TRUE (shown.find<SxImageButton> ("removeEllipseTool")->isEnabled());
}

TEST (AutoPaintPanels, MovingASliderOfThePanelChangesTheSettingAndAsksForOneRender)
{
    ShownLayer shown;
    layertest::RecordingManagerCallback requests;
    // Installed after the panel is built, so requests made during the building are not counted.
    shown.stack.callback = &requests;
    auto* softness = shown.find<SxLabelSlider> ("softnessSlider");
    ASSERT_NE (softness, nullptr);

    // A synchronous notification runs the listeners before setValue returns, so the checks need no
    // message pumping.
    softness->getSlider()->setValue (0.5, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (shown.layer.settings.softness, 0.5f);
    EXPECT_EQ (requests.requests.size(), 1u);
    EXPECT_EQ (shown.callback.undoPoints, 1);
}

TEST (AutoPaintPanels, ClickOfTheStripResetButtonReachesTheLayer)
{
    ShownLayer shown;
    auto& brushes = shown.layer.getBrushAddon();
    brushes.brushMoved (nullptr, { 10.0f, 10.0f }, { 10.0f, 10.0f }, nullptr, 0);
    brushes.brushReleased (brushes.getPaintTool(), { { 10.0f, 10.0f } });
    ASSERT_EQ (brushes.strokes.size(), 1);

    // A click delivered as the button delivers it, through its listeners.
    brushes.getResetButton()->triggerClick();
    // Stops as soon as the click has arrived. The limit of 100 rounds makes a lost click fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 100 && ! brushes.strokes.isEmpty(); ++i)
        testsupport::pumpMessages (20);

    EXPECT_TRUE (brushes.strokes.isEmpty());
}

TEST (AutoPaintPanels, TheLayersFadeTimerBringsTheBrushSlidersBackOnItsOwn)
{
    // Declared before the layer, so the stepped clock is in place before the panel starts a timer
    // and stays until the layer is gone.
    testsupport::SteppedKitClock clock;
    ShownLayer shown;
    auto* size = shown.layer.getBrushAddon().getSizeSlider();
    ASSERT_NE (size, nullptr);

    shown.shell.setActiveTool (shown.layer.getBrushAddon().getPaintTool(), false);
    ASSERT_TRUE (shown.layer.isTimerRunning (CorvellaAutoLayer::sliderFadeTimer));
    // One step short of the fade time the slider must still be hidden, which shows that the timer
    // and not the tool change brings it back.
    clock.advance (CorvellaAutoLayer::sliderFadeMs - 1);
    EXPECT_FALSE (size->isVisible());

    // Only the timer fades them in again: nothing else is called here.
    clock.advance (CorvellaAutoLayer::sliderFadeMs * 3);
    EXPECT_FALSE (shown.layer.isTimerRunning (CorvellaAutoLayer::sliderFadeTimer));
    EXPECT_TRUE (size->isVisible());
    // A slider is visible as soon as it starts to fade in, so full alpha is what shows that the
    // fade has finished.
    EXPECT_FLOAT_EQ (size->getAlpha(), 1.0f);
}

TEST (AutoPaintPanels, ClicksOfTheEllipseButtonsReachTheLayer)
{
    ShownLayer shown;
    auto& ellipses = shown.layer.getEllipseAddon();
    auto* add = shown.find<SxImageButton> ("addEllipseTool");
    auto* remove = shown.find<SxImageButton> ("removeEllipseTool");
    ASSERT_NE (add, nullptr);
    ASSERT_NE (remove, nullptr);

    // Clicks delivered as the buttons deliver them, each in its own message.
    add->triggerClick();
    add->triggerClick();
    // Both clicks are queued before any is handled, so this waits for the second ellipse, not just
    // the first.
    for (int i = 0; i < 100 && ellipses.getNumEllipses() < 2; ++i)
        testsupport::pumpMessages (20);
    EXPECT_EQ (ellipses.getNumEllipses(), 2);

    remove->triggerClick();
    for (int i = 0; i < 100 && ellipses.getNumEllipses() > 1; ++i)
        testsupport::pumpMessages (20);
    EXPECT_EQ (ellipses.getNumEllipses(), 1);
}

TEST (AutoPaintPanels, TheEllipseInvertButtonActsOnceOnARealClickAForeignNamesakeDoesNothing)
{
    ShownLayer shown;
    auto& ellipses = shown.layer.getEllipseAddon();
    ASSERT_TRUE (ellipses.getMode());

    // It has the name of the panel's button but is another object. The layer has to tell its own
    // widgets by identity, or this call would invert the mode.
    juce::TextButton foreign ("invertEllipseButton");
    shown.layer.controlChanged (&foreign);
    EXPECT_TRUE (ellipses.getMode());

    auto* invert = shown.find<juce::Button> ("invertEllipseButton");
    ASSERT_NE (invert, nullptr);
    EXPECT_EQ (invert, ellipses.getInvertButton());
    invert->triggerClick();
    for (int i = 0; i < 100 && ellipses.getMode(); ++i)
        testsupport::pumpMessages (20);
    EXPECT_FALSE (ellipses.getMode());
    // Inverting twice would restore the mode, so messages are pumped once more to give a doubled
    // action time to show itself.
    testsupport::pumpMessages (20);
    EXPECT_FALSE (ellipses.getMode());

    // Foreign namesakes of the add and remove buttons add and remove nothing.
    for (const char* name : { "addEllipseTool", "removeEllipseTool" })
    {
        juce::TextButton other (name);
        shown.layer.controlChanged (&other);
        EXPECT_EQ (ellipses.getNumEllipses(), 0) << name;
    }
}

TEST (AutoPaintPanels, ForeignNamesakesOfTheBrushToolsAndTheResetButtonDoNothingOfTheirs)
{
    ShownLayer shown;
    auto& brushes = shown.layer.getBrushAddon();
    brushes.brushMoved (nullptr, { 10.0f, 10.0f }, { 10.0f, 10.0f }, nullptr, 0);
    brushes.brushReleased (brushes.getPaintTool(), { { 10.0f, 10.0f } });
    ASSERT_EQ (brushes.strokes.size(), 1);
    // Showing the panel activated a tool: let its fade run out first.
    shown.layer.timerCallback (CorvellaAutoLayer::sliderFadeTimer);
    ASSERT_FALSE (shown.layer.isTimerRunning (CorvellaAutoLayer::sliderFadeTimer));

    for (const char* name : { "brushOnTool", "brushOffTool", "resetToolButton" })
    {
        // With the timer stopped and one stroke present, a namesake taken for a brush tool would
        // start the fade, and one taken for the reset button would delete the stroke.
        juce::TextButton foreign (name);
        shown.layer.controlChanged (&foreign);
        EXPECT_FALSE (shown.layer.isTimerRunning (CorvellaAutoLayer::sliderFadeTimer)) << name;
        EXPECT_EQ (brushes.strokes.size(), 1) << name;
    }

    // The real paint tool reported as a control fades the sliders.
    shown.layer.controlChanged (brushes.getPaintTool());
    EXPECT_TRUE (shown.layer.isTimerRunning (CorvellaAutoLayer::sliderFadeTimer));
}

TEST (AutoPaintPanels, TheBasePanelsMaskButtonsActOnceOnARealClickForeignNamesakesDoNothing)
{
    ShownLayer shown;
    // The layer takes ownership of the addon, and plain is a borrowed pointer that is good while
    // the layer keeps it.
    auto* plain = shown.layer.adoptAddon (std::make_unique<BrushPointListAddon> (&shown.layer, 0));
    plain->createControls (nullptr); // the plain tool panels with their Fill / Clear / Invert rows
    for (int set = 0; set < 2; ++set)
    {
        ASSERT_NE (plain->getFillButton (set), nullptr);
        ASSERT_NE (plain->getClearButton (set), nullptr);
        ASSERT_NE (plain->getInvertButton (set), nullptr);
        // Sets are counted from 0 but the names from 1: set 0 holds fillButton1 and set 1 holds
        // fillButton2.
        EXPECT_EQ (plain->getFillButton (set)->getName(), "fillButton" + juce::String (set + 1));
    }
    ASSERT_FALSE (plain->maskMode);

    // The mask mode starts off, so a wrongly accepted fill or invert would turn it on. The clear
    // buttons are left out because clearing would change nothing that could be seen here.
    for (const char* name : { "fillButton1", "fillButton2", "invertButton1", "invertButton2" })
    {
        juce::TextButton foreign (name);
        shown.layer.controlChanged (&foreign);
        EXPECT_FALSE (plain->maskMode) << name;
    }

    // The pumping delivers the posted click and leaves time for a second, unwanted action to
    // arrive before the check.
    const auto clickOnce = [] (juce::Button* button)
    {
        button->triggerClick();
        testsupport::pumpMessages (50);
    };
    // Fill comes from the second set and clear from the first, and both act on the same mask mode:
    // on, then off.
    clickOnce (plain->getFillButton (1));
    EXPECT_TRUE (plain->maskMode);
    clickOnce (plain->getClearButton (0));
    EXPECT_FALSE (plain->maskMode);
    clickOnce (plain->getInvertButton (1)); // once: an invert run twice would leave it as it was
    EXPECT_TRUE (plain->maskMode);
    EXPECT_TRUE (plain->isFillOrClearButton (plain->getFillButton (0)));
    EXPECT_FALSE (plain->isFillOrClearButton (plain->getInvertButton (0)));
    // These controls were made by hand on the addon, so they are taken down by hand too, before
    // the fixture goes.
    plain->removeControls();
}

TEST (AutoPaintPanels, TheRowsSliderAndBlendListActOnceThroughTheLayerNamesakesAreAnyOtherControl)
{
    struct Case
    {
        const char* name;
        std::function<void (CorvellaLayerItem&)> report;
        /** What the widget sets; -1 where it leaves it. */
        float opacity;
        // The brush style the widget leaves behind, or -1 where it doesn't touch it.
        int brushStyle;
        int undoPoints;
        // Two separate counts: requests that reach the stack's callback and regions that the shell
        // is asked to render.
        size_t renderRequests, regionRenders;
    };

    // The slider expects opacity 0.5 and no new style; choosing item 3 of the blend list expects
    // style 2 and no new opacity. Each makes one undo point and one region render, but no request
    // to the stack.
    const Case cases[] = {
        { "layerOpacitySlider", [] (CorvellaLayerItem& row) { row.opacitySlider->setValue (0.5, juce::sendNotificationAsync); },
          0.5f, -1, 1, 0, 1 },
        { "paintComboBox", [] (CorvellaLayerItem& row) { row.blendBox->chooseItem (3); }, -1.0f, 2, 1, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (bool real : { false, true })
        {
            SCOPED_TRACE (real ? "the row's own widget" : "a namesake");
            // A fresh stack for each run, so undo points and renders start from nothing. The
            // requests of the first full render are cleared as well.
            AutoStack t;
            t.renderAll();
            t.stack.callback.requests.clear();
            // createLayerItem hands over a raw pointer, which is owned here. It is declared after
            // the stack, so the row is destroyed before the layer it belongs to.
            std::unique_ptr<LayerItem> owned (t.layer->createLayerItem());
            auto* row = dynamic_cast<CorvellaLayerItem*> (owned.get());
            ASSERT_NE (row, nullptr);
            row->buildItem();
            ASSERT_NE (row->opacitySlider, nullptr);
            ASSERT_NE (row->blendBox, nullptr);
            const float opacityBefore = t.layer->opacity;
            const int styleBefore = t.layer->settings.brushStyle;
            // Guards the test itself: if the layer already had the expected value, a widget that
            // did nothing would pass.
            ASSERT_NE (opacityBefore, c.opacity);
            ASSERT_NE (styleBefore, c.brushStyle);

            juce::Component foreign (c.name);
            if (real)
                c.report (*row);
            else
                row->controlChanged (&foreign);
            // The widgets report from the message loop; a second report would arrive here too.
            testsupport::pumpMessages (100);

            // The new value is expected only from the row's own widget and only where the case
            // gives one; otherwise the value from before must still be there.
            EXPECT_EQ (t.layer->opacity, real && c.opacity >= 0.0f ? c.opacity : opacityBefore);
            EXPECT_EQ (t.layer->settings.brushStyle, real && c.brushStyle >= 0 ? c.brushStyle : styleBefore);
            EXPECT_EQ (t.callback.undoPoints, c.undoPoints);
            // A namesake is handled like any other control: it still makes an undo point, but asks
            // the stack for one render and the shell for no region. The real widgets do the
            // reverse.
            EXPECT_EQ (t.stack.callback.requests.size(), real ? c.renderRequests : 1u);
            EXPECT_EQ (t.shell.regions.size(), real ? c.regionRenders : 0u);
        }
    }
}

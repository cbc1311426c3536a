// A real brush stroke in a window: the document view and the paint layer's own
// line tool over a base photograph and a paint layer in a real stack, driven by
// a synthetic mouse, with region renders run by the shell stand-in as the main
// component runs them.
#include "../paint/PaintTestSupport.h"

#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "imaging/SxImageGeometry.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/buttons/SxThreeImageButton.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "kit/sliders/SxSliderBase.h"
#include "kit/tabs/SxMainTabController.h"
#include "kit/tabs/SxTabController.h"
#include "layers/paint/PaintBlend.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "workspace/colours/SxLabelColorPickerWithColorHistory.h"
#include "workspace/layerlist/LayerItem.h"
#include "workspace/tools/SxBrushLineTool.h"
#include "workspace/view/GenericAppDocument.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>

using namespace layertest;
using namespace painttest;

namespace
{
/** The main component as the layers and the view see it: it renders the asked
    box through the stack into the shown image, activates tools on the view and
    holds the colour history. */
struct PaintingShell final : LayerShell, LayerCallback
{

    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    juce::Component* getControlContainer() override { return &controls; }
    // Clears the view's pointer only when it is this very tool, so forgetting an idle tool leaves
    // the active one in place. The view may still be null here.
    void forgetTool (SxTool* tool) override
    {
        if (view != nullptr && view->currentTool == tool)
            view->currentTool = nullptr;
    }
    bool isHostMode (int) const override { return false; }
    ColorHistoryAddon* getColourHistory() override { return &history; }
    void setPanelTitle (const juce::String& title) override { panelTitle = title; }

    // Renders the box through the stack and copies it into the shown image at the same position,
    // then repaints just that part of the view. Each call is counted, even one that ends early
    // because the box is null or the render gave nothing.
    void renderRegion (const SxRectF* box, bool) override
    {
        ++regionRenders;
        const auto result = manager->render (box, false, false);
        if (result == nullptr || box == nullptr)
            return;
        copyRect (*shown, *result, *box, { box->left, box->top });
        view->repaintImageRegion (*box);
    }

    SxImageRgbaBytes* getWorkingImage() override { return photo.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return photo.get(); }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override { ++undoPoints; }
    // Switches the old tool off before the new one goes on, and gives the new tool its document
    // before activating it, since activation already makes the tool report to its layer. A null
    // tool leaves the view without one. Passing the current tool again skips the switching off but
    // activates it once more.
    void setActiveTool (SxTool* tool, bool) override
    {
        if (view->currentTool != nullptr && view->currentTool != tool)
            view->currentTool->setActive (false);
        view->currentTool = tool;
        if (tool != nullptr)
        {
            tool->document = view;
            tool->setActive (true);
        }
    }

    // photo is the untouched source that results are compared with; shown is the copy the region
    // renders write into.
    SxRef<SxImageRgbaBytes> photo, shown;
    LayerManager* manager = nullptr;
    GenericAppDocument* view = nullptr;
    ColorHistoryAddon history;
    juce::Component controls;
    juce::String panelTitle;
    int regionRenders = 0, undoPoints = 0;
};

/** A photograph-like picture: gradients with some texture. */
SxRef<SxImageRgbaBytes> makePicture (int width, int height)
{
    // At 300 by 200, red runs from 60 to 209, green from 80 to 199 and blue from 100 to 139. The
    // values stay within a byte, and no pixel equals the red brush colour 230, 30, 40 used below.
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            photo->setPixel (makeSxColour (255, (juce::uint8) (60 + x * 150 / width), (juce::uint8) (80 + y * 120 / height),
                                           (juce::uint8) (100 + ((x * 7 + y * 13) % 40))), x, y);
    return photo;
}

float distanceToPath (juce::Point<float> p, const std::vector<juce::Point<float>>& path)
{
    // Takes the smallest distance to any segment. A path with fewer than two points has no
    // segment, so the result stays at the largest float. Writing i + 1 < size() also avoids the
    // unsigned wrap that size() - 1 would have on an empty path.
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        const juce::Line<float> segment (path[i], path[i + 1]);
        juce::Point<float> nearest;
        best = std::min (best, segment.getDistanceFromPoint (p, nearest));
    }
    return best;
}

/** The names of the brush panel's widgets under a page, in tree order. */
juce::StringArray namesUnder (juce::Component& page)
{
    juce::StringArray names;
    for (auto* child : page.getChildren())
    {
        // A child whose name matches is listed and not searched further, so its inner parts do not
        // appear. Other children are searched in turn, which finds widgets nested in rows or
        // containers.
        const auto name = child->getName();
        if (name.startsWith ("manual") || name.startsWith ("Corvella") || name.startsWith ("hue") || name.startsWith ("clear"))
            names.add (name);
        else
            names.addArray (namesUnder (*child));
    }
    return names;
}

// Builds a stack of a base photograph and a paint layer, and shows it in a desktop window. The
// tests work on the view or the panel and read the outcome from the host and the manager callback.
struct WindowStack
{
    WindowStack()
    {
        host.photo = makePicture (300, 200);
        // A clone, so that strokes copied into the shown image leave the photograph unchanged for
        // comparison.
        host.shown = host.photo->clone();
        host.view = &view;
        host.manager = &stack.manager;
        // The shell is set before any layer joins the stack, and the paint layer gets its callback
        // before it is added, so both are reachable from the start.
        stack.manager.setShell (&host);
        view.layerCallback = &host;

        stack.manager.callback = &managerCallback;
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (host.photo.get());
        stack.manager.addLayerOnTop (std::move (base));
        auto layer = std::make_unique<CorvellaPaintLayer>();
        // The stack takes ownership of the layer below; this plain pointer stays valid only while
        // the layer is in the stack.
        paint = layer.get();
        paint->layerCallback = &host;
        stack.manager.addLayerOnTop (std::move (layer));
        stack.manager.render (nullptr, false, false);

        kit.documentView.addAndMakeVisible (view);
        view.setBounds (kit.documentView.getLocalBounds());
        view.setImage (host.shown.get());
        view.actualSize();
        kit.showOnDesktop();
        testsupport::pumpMessages (100);
    }

    /** The layer's panel as the main component shows it. */
    void showPanel()
    {
        // The pages exist only after createControls, and createAddonControls returns the component
        // that is shown beside them. The call also makes the paint tool active, which the first
        // test checks.
        paint->createControls();
        for (auto* tab : paint->getTabs())
            host.controls.addAndMakeVisible (tab);
        host.controls.addAndMakeVisible (paint->createAddonControls());
    }
    // The order of the members matters. The view needs the host when it is built. On destruction
    // the stack goes before the view and the host, so a layer that calls forgetTool while it is
    // taken down still finds both. The view in turn goes before the kit that holds its parent.
    PaintPrototypes prototypes;
    testsupport::RecordingKitShell kit;
    PaintingShell host;
    RecordingManagerCallback managerCallback;
    GenericAppDocument view { &host };
    struct { LayerManager manager; } stack;
    CorvellaPaintLayer* paint = nullptr;
};
} // namespace

TEST (PaintStrokeWindow, DragPaintsAlongItsPathOnlyRecordsOneStrokeAndReplaysTheSamePixels)
{
    WindowStack w;
    w.paint->getAddon()->paintBrush().size = 30.0f;
    w.paint->settings.brushStyle = (int) PaintBlendMode::paint;
    w.paint->getAddon()->brushColour = makeSxColour (255, 230, 30, 40);
    w.showPanel();
    EXPECT_EQ (w.host.panelTitle, "BRUSH : Paint Layer");
    ASSERT_EQ (w.view.currentTool, w.paint->getAddon()->getPaintTool());

    // Points are in image coordinates and pass through imageToView before they reach the mouse.
    // The corner lets the test cover a horizontal and a vertical leg in one stroke.
    const std::vector<juce::Point<float>> path { { 40, 60 }, { 200, 60 }, { 200, 150 } };
    testsupport::SyntheticMouse mouse (w.view);
    mouse.press (w.view.imageToView (path[0]));
    // Eight drags per leg move 20 pixels at a time on the first leg and 11.25 on the second, both
    // less than the brush size of 30.
    for (size_t i = 1; i < path.size(); ++i)
        for (int step = 1; step <= 8; ++step)
            mouse.dragTo (w.view.imageToView (path[i - 1] + (path[i] - path[i - 1]) * ((float) step / 8.0f)));
    mouse.release();
    testsupport::pumpMessages (50);

    ASSERT_EQ (w.paint->getAddon()->strokes.size(), 1u);
    // The press and sixteen drags give only seventeen positions, so a line of more than 20 points
    // shows that the tool fills in points between them.
    EXPECT_GT (w.paint->getAddon()->strokes[0].mLine.size(), 20);
    EXPECT_GT (w.host.regionRenders, 20);

    // Along the path the stroke shows, on screen and in the stack's result; away from it nothing changed.
    const auto painted = w.stack.manager.render (nullptr, false, true);
    ASSERT_NE (painted, nullptr);
    // Half the brush size plus a margin of two pixels: 30 * 0.5 + 2 = 17. A changed pixel farther
    // than that from the path fails the test.
    const float reach = w.paint->getAddon()->paintBrush().size * 0.5f + 2.0f;
    int changed = 0;
    for (int y = 0; y < painted->height; ++y)
        for (int x = 0; x < painted->width; ++x)
            if (painted->getPixel (x, y) != w.host.photo->getPixel (x, y))
            {
                ++changed;
                ASSERT_LE (distanceToPath ({ (float) x, (float) y }, path), reach) << x << "," << y;
            }
    // The path is 160 + 90 = 250 pixels long, and 30 wide that covers about 7500 pixels. The limit
    // of 3000 leaves room for a soft edge but still rules out a broken stroke.
    EXPECT_GT (changed, 3000);
    // Two points lie on the first leg and one on the second. Checking shown as well as painted
    // proves that the region renders brought the stroke to the screen image, not just that a full
    // render has it.
    for (auto p : { juce::Point<int> (60, 60), juce::Point<int> (150, 60), juce::Point<int> (200, 120) })
    {
        EXPECT_NE (painted->getPixel (p.x, p.y), w.host.photo->getPixel (p.x, p.y)) << p.toString();
        EXPECT_NE (w.host.shown->getPixel (p.x, p.y), w.host.photo->getPixel (p.x, p.y)) << p.toString();
    }

    const auto shot = w.kit.getMainComponent().createComponentSnapshot (w.kit.getMainComponent().getLocalBounds());
    EXPECT_TRUE (testsupport::writePng (shot, platform::workingFolder().getChildFile ("paint-stroke-window.png")));

    // Saved and restored, the stroke replays to the very same pixels.
    SxPropertySet document;
    w.stack.manager.saveDocument (document, nullptr);
    // A second manager with the same registry starts without the live strokes, so the pixels it
    // renders can only come from the saved document and the photograph.
    LayerManager restored (w.prototypes.registry, &w.host);
    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (w.host.photo.get());
    restored.addLayerOnTop (std::move (base));
    restored.restoreDocument (document, &w.host, nullptr);
    // The base added by hand and the paint layer make two; a second base from the document would
    // make three.
    ASSERT_EQ (restored.getNumLayers(), 2);
    const auto replayed = restored.render (nullptr, false, true);
    ASSERT_NE (replayed, nullptr);
    // Compares raw bytes, four to a pixel: 300 * 200 * 4 = 240000. Even a difference of one in one
    // channel fails.
    EXPECT_EQ (0, std::memcmp (replayed->pixels, painted->pixels, (size_t) painted->width * (size_t) painted->height * 4));

    w.paint->removeControls();
}

TEST (PaintStrokeWindow, ColourisePanelHasNoPickerAndLeavesThePaintPickerHooked)
{
    WindowStack w;
    w.showPanel();
    auto* picker = dynamic_cast<SxLabelColorPickerWithColorHistory*> (w.paint->getAddon()->getColourPicker());
    ASSERT_NE (picker, nullptr);
    // The colour history reports to one callback at a time, and showing the paint panel has made
    // the picker that callback.
    ASSERT_EQ (w.host.history.getCallback(), picker);

    // Making a colourise layer deletes a fresh paint add-on: that must not unhook the shown picker.
    auto made = std::make_unique<CorvellaColorizeLayer>();
    EXPECT_EQ (w.host.history.getCallback(), picker);
    auto& colorize = *made;
    colorize.layerCallback = &w.host;
    // Ownership moves to the stack here, and made is empty afterwards; the reference colorize,
    // taken before, stays usable.
    w.stack.manager.addLayerOnTop (std::move (made));

    colorize.createControls();
    auto* controller = colorize.getAddon()->getTabController();
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (controller->getNumPages(), 3);
    EXPECT_EQ (colorize.getAddon()->getColourPicker(), nullptr);
    EXPECT_EQ (namesUnder (*controller->getPage (0)), juce::StringArray ({ "manualBrushSizeSlider01", "manualBrushOpacitySlider01" }));
    // Shows that namesUnder does find the picker where there is one, so its absence from the
    // colourise page above means something.
    EXPECT_TRUE (namesUnder (*w.paint->getAddon()->getTabController()->getPage (0)).contains ("CorvellaBrushColorPicker"));
    EXPECT_EQ (w.host.history.getCallback(), picker);
    EXPECT_EQ (w.host.panelTitle, "BRUSH : Colorize Layer");
    // The colourise panel goes first. Only when the paint panel goes as well must the history lose
    // its callback, so that it does not keep a pointer to a deleted picker.
    colorize.removeControls();
    w.paint->removeControls();
    EXPECT_EQ (w.host.history.getCallback(), nullptr);
}

TEST (PaintStrokeWindow, ClicksOfTheClearSelectionButtonsReachTheLayer)
{
    WindowStack w;
    w.showPanel();
    juce::Button* buttons[] = { w.paint->getClearSelectionButton(), w.paint->getAddon()->getClearSelectionButton() };

    for (auto* button : buttons)
    {
        ASSERT_NE (button, nullptr);
        // A disabled button ignores triggerClick, and no colour selection has been made here that
        // would enable it.
        button->setEnabled (true);
        // Read again for each button, so each click has to add exactly one request of its own.
        const auto before = w.managerCallback.requests.size();

        // A click delivered as the button delivers it, after its listeners.
        button->triggerClick();
        // Waits up to about two seconds for the posted click and stops as soon as a request
        // arrives.
        for (int i = 0; i < 100 && w.managerCallback.requests.size() == before; ++i)
            testsupport::pumpMessages (20);

        EXPECT_EQ (w.managerCallback.requests.size(), before + 1) << button->getName();
    }
}

TEST (PaintStrokeWindow, TheAddOnKnowsItsPickerAndToolsByThemselvesNotByTheirNames)
{
    WindowStack w;
    w.showPanel();
    auto* addon = w.paint->getAddon();
    auto* picker = dynamic_cast<SxLabelColorPickerWithColorHistory*> (addon->getColourPicker());
    ASSERT_NE (picker, nullptr);

    // A foreign component that only shares the picker's name is no picker report.
    const int undoBefore = w.host.undoPoints;
    juce::Component foreign ("CorvellaBrushColorPicker");
    EXPECT_FALSE (addon->controlChanged (&foreign));
    EXPECT_EQ (w.host.undoPoints, undoBefore);

    // A real click on a filled slot of the picker reports once, as the picker.
    w.host.history.setColours ({ makeSxColour (255, 10, 20, 30) });
    picker->update();
    picker->getSlot (0)->triggerClick();
    for (int i = 0; i < 100 && w.host.undoPoints == undoBefore; ++i)
        testsupport::pumpMessages (20);
    EXPECT_EQ (addon->brushColour, makeSxColour (255, 10, 20, 30));
    EXPECT_GE (w.host.undoPoints, undoBefore + 1);

    // The tools: activating the real eraser selects the erase page; a foreign namesake does not.
    const int toolBefore = addon->paintBrush().tool;
    // Shares the eraser's name but is not the tool, so the page has to stay as it was.
    juce::Component foreignTool ("brushOffTool");
    addon->controlChanged (&foreignTool);
    EXPECT_EQ (addon->paintBrush().tool, toolBefore);
    // Activation through the shell, without a click, must be enough to switch the page, since the
    // tool itself reports to its layer.
    w.host.setActiveTool (addon->getEraseTool(), false);
    EXPECT_EQ (addon->paintBrush().tool, 1); // the erase page
    w.host.setActiveTool (addon->getPaintTool(), false);
    EXPECT_EQ (addon->paintBrush().tool, 0); // the paint page
    w.paint->removeControls();
}

TEST (PaintStrokeWindow, AClickOnAToolOfTheBrushRowMakesItTheActiveToolAndShowsItChosen)
{
    WindowStack w;
    w.showPanel();
    auto* addon = w.paint->getAddon();

    // The paint tool is active when the panel opens, so it comes last. Each of the three clicks is
    // then a real change, and the wait below cannot be satisfied by the earlier state.
    for (auto* tool : { addon->getEraseTool(), addon->getEyeDropper(), addon->getPaintTool() })
    {
        tool->triggerClick();
        for (int i = 0; i < 100 && w.view.currentTool != tool; ++i)
            testsupport::pumpMessages (20);
        EXPECT_EQ (w.view.currentTool, tool) << tool->getName();
        EXPECT_TRUE (tool->isActive()) << tool->getName();
    }
    w.paint->removeControls();
}

// Runs a table of widgets twice each, first with a foreign component of the same name and then
// with the widget itself, and compares the effect and the counted reports of both.
TEST (PaintStrokeWindow, EachWidgetActsOnceOnARealReportAForeignNamesakeDoesNothingOfItsOwn)
{
    WindowStack w;
    w.showPanel();
    auto& layer = *w.paint;
    auto* addon = layer.getAddon();
    // The test owns the row. Its slider and blend box are checked only after buildItem, which
    // creates them.
    std::unique_ptr<LayerItem> ownedRow (layer.createLayerItem());
    auto* row = dynamic_cast<CorvellaLayerItem*> (ownedRow.get());
    ASSERT_NE (row, nullptr);
    row->buildItem();
    ASSERT_NE (row->opacitySlider, nullptr);
    ASSERT_NE (row->blendBox, nullptr);

    // A committed number is how a panel slider tells its owner of a change.
    const auto commit = [&w] (const char* name)
    {
        auto* slider = dynamic_cast<SxLabelSliderPro*> (testsupport::findNamed (w.host.controls, name));
        ASSERT_NE (slider, nullptr) << name;
        // Commits 40 as if it had been typed. A size slider stores it as 40, an opacity slider as
        // 0.4.
        slider->numberEditEnded ("40", 40);
    };
    const auto selectAColour = [&layer, addon]
    {
        // Selects the colour of one pixel of the photograph, so the selection is not empty and
        // clearing it or changing its variance has something to work on. The button is enabled
        // because a disabled one would ignore the click.
        layer.selectionColours = { layer.getWorkingImage()->getPixel (10, 10) };
        addon->getClearSelectionButton()->setEnabled (true);
        layer.updateColourSelection();
    };
    // Returns a function that activates the tool later, so the table can use it both to prepare a
    // case and to report. The tool pointer is captured by value, as the parameter is gone by then.
    const auto activate = [&w] (SxTool* tool) { return [&w, tool] { w.host.setActiveTool (tool, false); }; };
    // Holds a reference to the mask from before the change. The case compares addresses, and as
    // long as the old mask is kept alive a new one cannot reuse its address.
    SxRef<SxImageAlphaByte> keptMask;

    // Names the object whose controlChanged receives the namesake: the layer, its add-on or its
    // row in the layer list.
    enum class Hears { layer, addon, row };
    // prepare puts the state where acted answers false, report works the real widget, and acted
    // tells whether its own effect has happened. The three numbers are the undo points, render
    // requests and region renders expected from the real widget alone.
    struct Case
    {
        const char* name;
        Hears hears;
        std::function<void()> prepare, report;
        std::function<bool()> acted;
        int undoPoints;
        size_t renderRequests;
        int regionRenders;
    };

    // Each prepare sets a value that differs from the one the report leads to. For paintComboBox
    // the style starts at 1 and item 3 is chosen, which gives style 2, as the item ids are one
    // higher than the styles. Layer opacity may be compared exactly because 0.5 has an exact float
    // form; the brush opacity 0.4 has not and gets a tolerance.
    const Case cases[] = {
        { "resetToolButton", Hears::layer, [addon] { addon->strokes.assign (1, SxCorvellaStroke {}); },
          [addon] { addon->getResetButton()->triggerClick(); }, [addon] { return addon->strokes.empty(); }, 1, 1, 0 },
        { "clearSelectionButton", Hears::layer, selectAColour, [addon] { addon->getClearSelectionButton()->triggerClick(); },
          [&layer] { return layer.selectionColours.empty(); }, 1, 1, 0 },
        { "clearSelectionDocumentButton", Hears::layer, selectAColour, [&layer] { layer.getClearSelectionButton()->triggerClick(); },
          [&layer] { return layer.selectionColours.empty(); }, 1, 1, 0 },
        { "hueVarianceSlider", Hears::layer, [&] { selectAColour(); keptMask = layer.getSelectionMask(); },
          [&] { commit ("hueVarianceSlider"); }, [&] { return layer.getSelectionMask().get() != keptMask.get(); }, 1, 0, 0 },
        { "brushOffTool", Hears::layer, activate (addon->getPaintTool()), activate (addon->getEraseTool()),
          [addon] { return addon->paintBrush().tool == 1; }, 0, 0, 0 },
        { "brushOnTool", Hears::layer, activate (addon->getEraseTool()), activate (addon->getPaintTool()),
          [addon] { return addon->paintBrush().tool == 0; }, 0, 0, 0 },
        { "eyeDropperTool", Hears::layer, activate (addon->getPaintTool()), activate (addon->getEyeDropper()),
          [addon] { return addon->paintBrush().tool == 2; }, 0, 0, 0 },
        { "manualBrushSizeSlider01", Hears::addon, [addon] { addon->paintBrush().size = 20.0f; }, [&] { commit ("manualBrushSizeSlider01"); },
          [addon] { return addon->paintBrush().size == 40.0f; }, 1, 0, 0 },
        { "manualBrushSizeSlider02", Hears::addon, [addon] { addon->paintBrush().size = 20.0f; }, [&] { commit ("manualBrushSizeSlider02"); },
          [addon] { return addon->paintBrush().size == 40.0f; }, 1, 0, 0 },
        { "manualBrushOpacitySlider01", Hears::addon, [addon] { addon->paintBrush().opacity = 1.0f; }, [&] { commit ("manualBrushOpacitySlider01"); },
          [addon] { return std::abs (addon->paintBrush().opacity - 0.4f) < 1.0e-6f; }, 1, 0, 0 },
        { "manualBrushOpacitySlider02", Hears::addon, [addon] { addon->paintBrush().opacity = 1.0f; }, [&] { commit ("manualBrushOpacitySlider02"); },
          [addon] { return std::abs (addon->paintBrush().opacity - 0.4f) < 1.0e-6f; }, 1, 0, 0 },
        { "layerOpacitySlider", Hears::row, [&layer] { layer.opacity = 1.0f; },
          [row] { row->opacitySlider->setValue (0.5, juce::sendNotificationAsync); }, [&layer] { return layer.opacity == 0.5f; }, 1, 0, 1 },
        { "paintComboBox", Hears::row, [&layer] { layer.settings.brushStyle = 1; }, [row] { row->blendBox->chooseItem (3); },
          [&layer] { return layer.settings.brushStyle == 2; }, 1, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component foreign (c.name);
        // The namesake goes first. prepare runs again before the real widget, so neither run
        // depends on what the other left behind.
        for (bool real : { false, true })
        {
            SCOPED_TRACE (real ? "the widget itself" : "a namesake");
            c.prepare();
            // Without this check a case whose effect was already in place would pass with no
            // report at all.
            ASSERT_FALSE (c.acted());
            // The counts are taken after prepare, because preparing may itself record or render;
            // only the differences caused by the report are compared.
            const int undoBefore = w.host.undoPoints, regionsBefore = w.host.regionRenders;
            const auto requestsBefore = w.managerCallback.requests.size();

            if (real)
                c.report();
            else if (c.hears == Hears::layer)
                layer.controlChanged (&foreign);
            else if (c.hears == Hears::addon)
                addon->controlChanged (&foreign);
            else
                row->controlChanged (&foreign);

            // Button clicks and list choices arrive from the message loop; a second report would arrive too.
            for (int i = 0; i < 100 && real && ! c.acted(); ++i)
                testsupport::pumpMessages (20);
            // Also runs for a namesake, whose unwanted effect might arrive as a posted message.
            testsupport::pumpMessages (50);

            EXPECT_EQ (c.acted(), real);
            // A namesake is any other control: the layer records it and asks for a render, the add-on ignores it.
            const bool toLayer = c.hears != Hears::addon;
            // A namesake sent to the layer or the row leaves one undo point and one render
            // request, the answer to an unknown control. For brushOffTool that differs from the
            // real tool's 0 and 0, and for hueVarianceSlider from its 1 and 0, so the counts show
            // which way a report was taken.
            EXPECT_EQ (w.host.undoPoints - undoBefore, real ? c.undoPoints : (toLayer ? 1 : 0));
            EXPECT_EQ (w.managerCallback.requests.size() - requestsBefore, real ? c.renderRequests : (toLayer ? 1u : 0u));
            // Among the real widgets only the two in the layer's row render a region at once; a
            // namesake must not cause a region render.
            EXPECT_EQ (w.host.regionRenders - regionsBefore, real ? c.regionRenders : 0);
        }
    }

    // The row was made by the layer and its handlers work on it, so it goes before the panel and
    // the layer are taken down.
    ownedRow.reset();
    w.paint->removeControls();
}

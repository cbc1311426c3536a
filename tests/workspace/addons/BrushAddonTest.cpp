/*
 * Tests a brush add-on on a bare layer that is wired to a layer stack and to a shell logging tool
 * calls. Brush size and last active tool live in the stack's brush settings, so sliders, bracket
 * keys and a second add-on all meet in one shared value. Tools and sliders exist from
 * createControls until removeControls or the add-on's destruction, and removal has a fixed order
 * that the log makes visible. A layer without a stack makes its add-on fall back to settings of
 * its own.
 */
#include "RecordingKitShell.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "workspace/addons/BrushAddon.h"
#include "workspace/tools/SxBrushTool.h"

#include <gtest/gtest.h>

namespace
{
// The smallest layer that can be instantiated; whatever else the add-on uses comes from the base
// class.
class PlainLayer final : public Layer
{
public:
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<PlainLayer>(); }
};

/** Records the tool calls, and what the layer still listed when each arrived. */
class ToolShell final : public LayerShell
{
public:
    explicit ToolShell (Layer& l) : layer (l) {}

    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    void renderRegion (const SxRectF*, bool) override {}
    juce::Component* getControlContainer() override { return nullptr; }
    void setActiveTool (SxTool* tool, bool) override
    {
        // A null tool means that no tool is active, and is logged under a name of its own.
        calls.add (tool == nullptr ? "active none" : "active " + tool->getName());
    }
    // Reads the tool's name, so the tool must still be alive when this is called. The suffix
    // appears if the layer still lists the tool, which lets one string comparison check the order
    // of removal as well.
    void forgetTool (SxTool* tool) override
    {
        calls.add ("forget " + tool->getName() + (layer.getCanvasTools().contains (tool) ? " (still listed)" : ""));
    }
    bool isHostMode (int) const override { return false; }

    Layer& layer;
    juce::StringArray calls;
};

// Also true for a mask without pixels, so callers check the mask's size first.
bool allPixelsAre (const SxImageAlphaByte& mask, juce::uint8 value)
{
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.getLine (y)[x] != value)
                return false;
    return true;
}

// Members are destroyed in reverse order, so the add-on goes first, while its layer, the shell and
// the stack still exist. Keep the add-on last.
struct SimpleBrushAddon : ::testing::Test
{
    // The body runs after all members are built, so the add-on already exists when its layer joins
    // the stack. It therefore has to look up the stack's settings when they are needed and not in
    // its constructor.
    SimpleBrushAddon() { layer.manager = &stack; stack.setShell (&shell); }

    /** The value every add-on of this kind in the stack reads and writes. */
    BrushSettings::DirectMask& shared() { return stack.getBrushSettings().directMask; }

    testsupport::RecordingKitShell kitShell;
    LayerManager stack;
    PlainLayer layer;
    ToolShell shell { layer };
    // Held by pointer so that a test can delete it early and look at what it leaves behind.
    std::unique_ptr<BrushAddon> addon = std::make_unique<BrushAddon> (&layer, 0);
};
} // namespace

TEST_F (SimpleBrushAddon, TheMaskIsEmptyOrFullByMaskModeAndFollowsTheSourceImage)
{
    // Mode 0 starts with a mask of zeros, mode 1 with one filled with 255.
    for (int mode : { 0, 1 })
    {
        BrushAddon a (&layer, mode);
        EXPECT_EQ (a.getMask(), nullptr);
        EXPECT_EQ (a.getTargetMask(), nullptr);

        SxImageRgbaBytes image (8, 6);
        a.sourceImageChanged (&image, false);
        ASSERT_NE (a.getMask(), nullptr);
        EXPECT_EQ (a.getTargetMask(), a.getMask()) << "the tools paint straight into it";
        EXPECT_EQ (a.getMask()->width, 8);
        EXPECT_EQ (a.getMask()->height, 6);
        EXPECT_TRUE (allPixelsAre (*a.getMask(), mode != 0 ? 255 : 0)) << mode;

        // Wider but lower than the first image, so the mask must be made anew to fit; a width of
        // 12 and one uniform value show that it was.
        SxImageRgbaBytes bigger (12, 3);
        a.sourceImageChanged (&bigger, false);
        EXPECT_EQ (a.getMask()->width, 12);
        EXPECT_TRUE (allPixelsAre (*a.getMask(), mode != 0 ? 255 : 0));

        a.sourceImageChanged (nullptr, false);
        EXPECT_EQ (a.getMask(), nullptr) << "no image, no mask";
    }
}

TEST_F (SimpleBrushAddon, DabsAreAnEighthOfTheStampApartAndPointsAreNotMoved)
{
    // 40 / 8 = 5 and 120 / 8 = 15.
    EXPECT_FLOAT_EQ (addon->getDabSpacing (40.0f), 5.0f);
    EXPECT_FLOAT_EQ (addon->getDabSpacing (120.0f), 15.0f);
    EXPECT_EQ (addon->mapPoint ({ 3.5f, 7.0f }), juce::Point<float> (3.5f, 7.0f));
}

TEST_F (SimpleBrushAddon, CreatesTwoBrushToolsListedWithTheLayerAndTheirPanels)
{
    // Set before the controls are made, because tools and sliders take their first size from the
    // shared value.
    shared().size = 120.0f;
    addon->createControls (&layer);

    auto* paint = addon->getPaintTool();
    auto* erase = addon->getEraseTool();
    ASSERT_NE (paint, nullptr);
    ASSERT_NE (erase, nullptr);
    EXPECT_EQ (paint->getName(), "brushOnTool");
    EXPECT_EQ (erase->getName(), "brushOffTool");
    EXPECT_EQ (paint->getMode(), 0);
    EXPECT_EQ (erase->getMode(), 1);
    EXPECT_EQ (paint->getBounds(), juce::Rectangle<int> (0, 0, 50, 27));
    // The second tool starts at 48 although the first ends at 50, so the two overlap by two
    // pixels.
    EXPECT_EQ (erase->getBounds(), juce::Rectangle<int> (48, 0, 50, 27));
    // The names describe the mask and the tooltips the picture: painting with the "on" tool takes
    // the effect away.
    EXPECT_EQ (paint->getTooltip(), "Remove the effect on specific parts of the image.");
    EXPECT_EQ (erase->getTooltip(), "Add back the effect that was removed.");
    EXPECT_EQ (paint->brushCallback, addon.get());
    EXPECT_TRUE (erase->hideMaskPreview);
    EXPECT_FLOAT_EQ (paint->getBrushSize(), 120.0f);
    // Paint comes before erase in the layer's list, the same order in which the tools are later
    // forgotten.
    EXPECT_EQ (layer.getCanvasTools(), (juce::Array<SxTool*> { paint, erase }));

    // There are two sliders, one per tool panel, and both must start out alike.
    for (int i = 0; i < 2; ++i)
    {
        auto* slider = addon->getSizeSlider (i);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getName(), "manualBrushSizeSlider");
        EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (65, 5, 150, 21));
        EXPECT_EQ (slider->getMinimum(), 5.0);
        EXPECT_EQ (slider->getMaximum(), 250.0);
        EXPECT_EQ (slider->getValue(), 120.0);
        EXPECT_EQ (slider->getTooltip(), "Changes the diameter of the brush.");
    }

    // Either panel's slider sets the size for both tools and the other slider.
    addon->getSizeSlider (1)->setValue (60.0, juce::dontSendNotification);
    // The slider was moved without a notification, so this direct call alone carries the change.
    // The return value is false even though the size is taken over.
    EXPECT_FALSE (addon->controlChanged (addon->getSizeSlider (1)));
    EXPECT_EQ (shared().size, 60.0f);
    EXPECT_EQ (addon->getSizeSlider (0)->getValue(), 60.0);
    EXPECT_FLOAT_EQ (paint->getBrushSize(), 60.0f);
    EXPECT_FLOAT_EQ (erase->getBrushSize(), 60.0f);

    // A drag of the slider reaches the add-on through its layer.
    addon->getSizeSlider (0)->setValue (90.0, juce::sendNotificationSync);
    // A synchronous notification has run through the layer by the time setValue returns, so no
    // messages need pumping.
    EXPECT_EQ (shared().size, 90.0f);
    EXPECT_EQ (addon->getSizeSlider (1)->getValue(), 90.0);

    // A slider that merely shares the name is not the add-on's.
    juce::Slider standIn ("manualBrushSizeSlider");
    // Name and range match the real sliders, so the add-on can tell this one apart by its identity
    // alone. Its 30 must not replace the 90.
    standIn.setRange (5.0, 250.0);
    standIn.setValue (30.0, juce::dontSendNotification);
    addon->controlChanged (&standIn);
    EXPECT_EQ (shared().size, 90.0f);
}

TEST_F (SimpleBrushAddon, BracketKeysStepBy25WithinTheSliderRangeAndSayNoAtTheEnds)
{
    addon->createControls (&layer);

    // One key press: the size before, the key, whether it counts as handled, and the size after.
    struct Case { float from; char key; bool handled; float to; };
    // A step that overshoots is cut to the range and still counts as handled: 240 + 25 = 265 gives
    // 250, and 20 - 25 = -5 gives 5. At the limit itself nothing changes, so the same key is
    // reported as unhandled.
    const Case cases[] = {
        { 120.0f, ']', true, 145.0f },
        { 120.0f, '[', true, 95.0f },
        { 240.0f, ']', true, 250.0f },
        { 250.0f, ']', false, 250.0f },
        { 20.0f, '[', true, 5.0f },
        { 5.0f, '[', false, 5.0f },
        { 5.0f, ']', true, 30.0f },
    };

    for (const auto& c : cases)
    {
        shared().size = c.from;
        EXPECT_EQ (addon->keyPressed (juce::KeyPress (c.key, {}, (juce::juce_wchar) c.key)), c.handled) << c.from << c.key;
        EXPECT_EQ (shared().size, c.to) << c.from << c.key;

        // A handled key must also pass the new size on to both sliders and the tools.
        if (c.handled)
        {
            EXPECT_EQ (addon->getSizeSlider (0)->getValue(), (double) c.to);
            EXPECT_EQ (addon->getSizeSlider (1)->getValue(), (double) c.to);
            EXPECT_FLOAT_EQ (addon->getEraseTool()->getBrushSize(), c.to);
        }
    }

    // Other keys are left unhandled, so they can go on to someone else.
    EXPECT_FALSE (addon->keyPressed (juce::KeyPress ('a', {}, 'a')));
}

TEST_F (SimpleBrushAddon, RemovingTheControlsTakesTheToolsOutOfTheLayerAndTheShellBeforeDeletingThem)
{
    addon->createControls (&layer);
    addon->getPaintTool()->setActive (true);
    // Forgets the calls made while creating and activating the tools, so the log holds the removal
    // alone.
    shell.calls.clear();
    // Both flags are set to the opposite of the truth, so the expectations below can hold only if
    // removal writes them from the state of the tools.
    shared().paintToolWasActive = false;
    shared().eraseToolWasActive = true;

    addon->removeControls();
    EXPECT_EQ (addon->getPaintTool(), nullptr);
    EXPECT_EQ (addon->getEraseTool(), nullptr);
    EXPECT_TRUE (layer.getCanvasTools().isEmpty());
    EXPECT_EQ (layer.getCurrentTool(), nullptr);
    EXPECT_TRUE (shared().paintToolWasActive);
    EXPECT_FALSE (shared().eraseToolWasActive);
    // The active tool is put down first, then each tool is forgotten. No entry ends in "(still
    // listed)", so the layer had already dropped both, and reading their names shows that they had
    // not yet been deleted.
    EXPECT_EQ (shell.calls, juce::StringArray ({ "active none", "forget brushOnTool", "forget brushOffTool" }));

    addon->removeControls();   // a second time does nothing
    EXPECT_EQ (shell.calls.size(), 3);

    // Controls made again after removal are new tools, listed once.
    addon->createControls (&layer);
    EXPECT_EQ (layer.getCanvasTools().size(), 2);
    // Deletes the add-on while its controls exist, so its destructor has to do the removal.
    addon.reset();
    EXPECT_TRUE (layer.getCanvasTools().isEmpty()) << "a deleted add-on leaves no tool behind";
}

TEST_F (SimpleBrushAddon, TheSizeAndLastToolAreTheStacksAndAnAddOnOutsideAStackKeepsItsOwn)
{
    EXPECT_EQ (shared().size, 120.0f);
    EXPECT_TRUE (shared().paintToolWasActive);
    EXPECT_FALSE (shared().eraseToolWasActive);
    // Compares addresses: the add-on works on the stack's value itself, not on a copy.
    EXPECT_EQ (&addon->directBrush(), &shared());

    // A second add-on in the same stack starts from, and steps, the same size.
    shared().size = 70.0f;
    // Its mask mode differs from the first add-on's, yet the size is shared.
    BrushAddon other (&layer, 1);
    other.createControls (nullptr);
    EXPECT_FLOAT_EQ (other.getPaintTool()->getBrushSize(), 70.0f);
    EXPECT_EQ (other.getSizeSlider (0)->getValue(), 70.0);
    EXPECT_TRUE (other.keyPressed (juce::KeyPress (']', {}, ']')));
    // 70 + 25 = 95, stepped through one add-on and read through the other.
    EXPECT_EQ (addon->directBrush().size, 95.0f);

    // The document's installed brush is the one read once the stack uses it.
    BrushSettings documents;
    documents.directMask.size = 33.0f;
    stack.useBrushSettings (documents);
    // The stack refers to the installed settings instead of copying them, so the add-on follows
    // without being told.
    EXPECT_EQ (&addon->directBrush(), &documents.directMask);
    addon->createControls (nullptr);
    EXPECT_FLOAT_EQ (addon->getEraseTool()->getBrushSize(), 33.0f);

    // Outside any stack: its own defaults, and its changes reach no stack.
    PlainLayer loose;
    BrushAddon alone (&loose, 0);
    alone.createControls (nullptr);
    EXPECT_FLOAT_EQ (alone.getPaintTool()->getBrushSize(), 120.0f);
    EXPECT_TRUE (alone.keyPressed (juce::KeyPress ('[', {}, '[')));
    // 120 - 25 = 95, starting from its own default and not from the stack's 33.
    EXPECT_EQ (alone.directBrush().size, 95.0f);
    EXPECT_EQ (documents.directMask.size, 33.0f);
    EXPECT_EQ (stack.getBrushSettings().directMask.size, 33.0f);
    alone.getPaintTool()->setActive (true);
    alone.removeControls();
    // The removal stores the last tool in the loose add-on's own settings.
    EXPECT_TRUE (alone.directBrush().paintToolWasActive);
    addon->removeControls();
    // These tools were never activated, so their removal stores false here, while the loose add-on
    // stored true on its own side.
    EXPECT_FALSE (documents.directMask.paintToolWasActive) << "the other add-on's tools were not active";
}

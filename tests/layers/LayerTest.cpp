#include "LayerTestSupport.h"

#include "SteppedKitClock.h"
#include "TestSupport.h"
#include "kit/tabs/SxToolInterfaces.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
// A tool without a real interface: its active state is a plain flag that a test can set, and its
// destructor adds one to the caller's counter. That counter has to outlive the tool; a null
// pointer means deletions are not counted.
class FakeTool final : public SxTool
{
public:
    explicit FakeTool (int* deletions = nullptr) : SxTool ("fakeTool", {}, {}, {}), deleted (deletions) {}
    ~FakeTool() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }
    bool isActive() const override { return active; }
    void setActive (bool a) override { active = a; }
    juce::Component& getToolComponent() override { return button; }
    juce::Component* getToolUIComponent() override { return nullptr; }

    bool active = false;
    int* deleted;
    juce::Component button;
};

// The layer is built directly in the caller's variable, not moved there, so its address is fixed
// from the start and can be handed to add-ons.
StandInLayer makePaint()
{
    return StandInLayer ("CorvellaPaintLayer", "Paint", 0xff000000u);
}

// For tests that destroy the layer partway through with reset, or hand it over as a sub-layer.
std::unique_ptr<StandInLayer> newPaint()
{
    return std::make_unique<StandInLayer> ("CorvellaPaintLayer", "Paint", 0xff000000u);
}
} // namespace

TEST (Layer, NameFallsBackToTypeNameAndLoadingRestoresDefaults)
{
    auto layer = makePaint();
    EXPECT_EQ (layer.getName(), "Paint");
    layer.name = "Sky";
    layer.opacity = 0.25f;
    layer.visible = false;
    EXPECT_EQ (layer.getName(), "Sky");

    // An empty set does not mean "change nothing": each missing key resets its setting. The name
    // becomes empty, which is why getName gives the type name again. The render flag is cleared
    // first so that only the load can have raised it.
    SxPropertySet empty;
    layer.needsRenderFlag = false;
    layer.loadFromPropertySet (empty, nullptr);
    EXPECT_EQ (layer.getName(), "Paint");
    EXPECT_FLOAT_EQ (layer.opacity, 1.0f);
    EXPECT_TRUE (layer.isVisible());
    EXPECT_TRUE (layer.needsRender());
}

TEST (Layer, VisibleKeyReadsAsAnInteger)
{
    // Any integer but 0 counts as visible, negative ones included.
    const struct { const char* stored; bool visible; } cases[] = { { "0", false }, { "1", true }, { "7", true }, { "-2", true } };

    for (auto& c : cases)
    {
        auto layer = makePaint();
        SxPropertySet set;
        set.setValue ("visible", c.stored);
        layer.loadFromPropertySet (set, nullptr);
        EXPECT_EQ (layer.isVisible(), c.visible) << c.stored;
    }
}

TEST (Layer, SettingsRoundTripThroughTheLayerKeys)
{
    auto layer = makePaint();
    layer.name = "Faces";
    layer.opacity = 0.75f;
    layer.visible = false;
    SxPropertySet set;
    layer.saveToPropertySet (set, nullptr);
    EXPECT_EQ (set.getValue ("layerName"), "Faces");
    // 0.75 is exact in binary and short in text, so the stored string is predictable and reads
    // back as the same float.
    EXPECT_EQ (set.getValue ("layerOpacity"), "0.75");
    EXPECT_EQ (set.getValue ("visible"), "0");

    auto copy = makePaint();
    copy.loadFromPropertySet (set, nullptr);
    EXPECT_EQ (copy.name, "Faces");
    EXPECT_FLOAT_EQ (copy.opacity, 0.75f);
    EXPECT_FALSE (copy.isVisible());
}

TEST (Layer, MissingLayerKeysShowTheLayerUnnamedAtFullOpacityAndStoredOnesAreKeptAsTheyAre)
{
    auto layer = makePaint();
    layer.name = "Faces";
    layer.opacity = 0.25f;
    layer.visible = false;
    SxPropertySet empty;
    layer.loadFromPropertySet (empty, nullptr);
    EXPECT_EQ (layer.name, "");
    EXPECT_FLOAT_EQ (layer.opacity, 1.0f);
    EXPECT_TRUE (layer.visible);

    SxPropertySet outside;
    // The base layer does not clamp: 3.5 comes back as 3.5. The visible flag is a bool, so the
    // stored 7 is reduced to true.
    outside.setValue ("layerOpacity", "3.5");
    outside.setValue ("visible", "7");
    layer.loadFromPropertySet (outside, nullptr);
    EXPECT_FLOAT_EQ (layer.opacity, 3.5f) << "a layer type that needs it keeps its opacity in range itself";
    EXPECT_TRUE (layer.visible);

    SxPropertySet written;
    layer.saveToPropertySet (written, nullptr);
    EXPECT_TRUE (written.getAllProperties().getAllKeys().joinIntoString (",").startsWith ("layerName,layerOpacity,visible"))
        << "the layer's own keys, before the stand-in's";
}

TEST (Layer, AddOnsSaveAndLoadFirstInRegistrationOrder)
{
    juce::StringArray log;
    auto layer = makePaint();
    // An add-on joins the layer's list when it is constructed with the layer's address; no further
    // call is made here. The test keeps ownership, so both must go before the layer does, which
    // the order of declaration ensures.
    auto first = std::make_unique<RecordingAddon> (&layer, "a", log);
    auto second = std::make_unique<RecordingAddon> (&layer, "b", log);

    SxPropertySet set;
    layer.saveToPropertySet (set, nullptr);
    // Each add-on saw the keys written before it; the layer's own keys come last.
    EXPECT_EQ (log.joinIntoString (" "), "a:save:0 b:save:1");
    EXPECT_EQ (set.getAllProperties().getAllKeys()[0], "a");
    EXPECT_EQ (set.getAllProperties().getAllKeys()[2], "layerName");

    log.clear();
    layer.loadFromPropertySet (set, nullptr);
    EXPECT_EQ (log.joinIntoString (" "), "a:load:value of a b:load:value of b");

    // A deleted add-on leaves its layer's list and is no longer reached.
    first.reset();
    log.clear();
    layer.updateControls();
    EXPECT_EQ (log.joinIntoString (" "), "b:update");
    EXPECT_EQ (layer.getNumAddons(), 1);
}

TEST (Layer, DestructorDeletesItsAddOnsLastRegisteredFirstAfterTheirControls)
{
    juce::StringArray log;
    auto layer = newPaint();
    const auto before = layer->getNumAddons();
    // Construction already lists the add-on, and adopting only hands over ownership: two adopted
    // add-ons raise the count by 2, not 4.
    auto* a = layer->adoptAddon (std::make_unique<RecordingAddon> (layer.get(), "a", log));
    auto* b = layer->adoptAddon (std::make_unique<RecordingAddon> (layer.get(), "b", log));
    EXPECT_EQ (layer->getNumAddons(), before + 2);
    a->onDelete = [&log] { log.add ("a:deleted"); };
    b->onDelete = [&log] { log.add ("b:deleted"); };
    layer.reset(); // ASan reports a leak if they stayed
    // All add-ons are told to remove their controls, in the order registered, before the first one
    // is deleted. Deletion then runs backwards, so an add-on can still rely on those registered
    // before it.
    EXPECT_EQ (log.joinIntoString (" "), "a:remove b:remove b:deleted a:deleted");
}

TEST (Layer, DeleteAddonDeletesOnlyAnAddOnTheLayerOwns)
{
    juce::StringArray log;
    auto layer = makePaint();
    const auto before = layer.getNumAddons();
    // Lives on the test's own stack and is listed but not owned, so deleting it through the layer
    // would be an error. It counts towards the total, hence before + 2 below.
    RecordingAddon outside (&layer, "outside", log);
    auto* owned = layer.adoptAddon (std::make_unique<RecordingAddon> (&layer, "owned", log));
    owned->onDelete = [&log] { log.add ("owned:deleted"); };

    layer.deleteAddon (&outside); // not the layer's: left alone
    EXPECT_EQ (layer.getNumAddons(), before + 2);
    layer.deleteAddon (owned);
    // The exact log also shows that deleting a single add-on does not first ask it to remove its
    // controls, unlike the destruction of the whole layer.
    EXPECT_EQ (log.joinIntoString (" "), "owned:deleted");
    EXPECT_EQ (layer.getNumAddons(), before + 1);
}

TEST (Layer, ControlChangesAndImageNewsReachEveryAddOn)
{
    juce::StringArray log;
    auto layer = makePaint();
    RecordingAddon a (&layer, "a", log);
    RecordingAddon b (&layer, "b", log);
    juce::Component widget;
    layer.controlChanged (&widget);
    layer.setSourceImage (nullptr, false);
    layer.documentResized (nullptr, nullptr);
    layer.revertDocumentResize (nullptr, nullptr);
    // Each report reaches both add-ons, in registration order, before the next one starts.
    EXPECT_EQ (log.joinIntoString (" "),
               "a:changed b:changed a:source b:source a:resized b:resized a:reverted b:reverted");
}

TEST (Layer, ToolsFollowTheOrderAddedAndDeletedToolsAreForgottenByTheShell)
{
    FakeLayerShell shell;
    LayerManager stack (&shell);
    int deletions = 0;
    auto layer = newPaint();
    layer->manager = &stack;
    // The first tool added becomes the current one, and adding a second does not replace it.
    auto* first = layer->addTool (std::make_unique<FakeTool> (&deletions));
    auto* second = layer->addTool (std::make_unique<FakeTool> (&deletions));
    EXPECT_EQ (layer->getCurrentTool(), first);
    EXPECT_EQ (layer->getCanvasTools(), (juce::Array<SxTool*> { first, second }));

    // Removing the current tool makes the next listed one current; removing the last leaves none.
    // The raw pointers stay usable because the layer still owns both tools, which is why they can
    // be listed again below.
    layer->removeTool (first);
    EXPECT_EQ (layer->getCurrentTool(), second);
    layer->removeTool (second);
    EXPECT_EQ (layer->getCurrentTool(), nullptr);
    EXPECT_FALSE (layer->hasTools());
    EXPECT_EQ (deletions, 0) << "a tool taken out of the list stays the layer's";

    layer->addTool (first);
    layer->addTool (second);
    layer.reset();
    EXPECT_EQ (deletions, 2);
    // The tools are already deleted here, so only their addresses are compared. Each appears once,
    // although both were also taken out with removeTool earlier: taking a tool off the list does
    // not make the shell forget it.
    EXPECT_EQ (shell.forgottenTools, (std::vector<SxTool*> { first, second }));
}

TEST (Layer, SelectToolAsksTheShellUnlessTheToolIsAlreadyActive)
{
    FakeLayerShell shell;
    LayerManager stack (&shell);
    auto layer = makePaint();
    layer.manager = &stack;
    FakeTool idle, active;
    active.active = true;

    // The tool becomes the layer's current one in either case; only the request to the shell is
    // skipped when the tool already reports itself active.
    layer.selectTool (&active, false);
    EXPECT_EQ (layer.getCurrentTool(), &active);
    EXPECT_TRUE (shell.activeTools.empty());

    layer.selectTool (&idle, false);
    EXPECT_EQ (shell.activeTools, (std::vector<SxTool*> { &idle }));
    EXPECT_EQ (layer.getCurrentTool(), &idle);
}

TEST (Layer, TabIndexFallsBackToTheOrderNumberUntilRecorded)
{
    auto layer = makePaint();
    // -1 marks that no tab has been recorded. Until one is, the getter answers with the layer's
    // order number.
    EXPECT_EQ (layer.currentTabIndex, -1);
    EXPECT_EQ (layer.getCurrentTabIndex(), layer.getOrderNumber());
    static_cast<SxTabIndexStore&> (layer).setCurrentTabIndex (2);
    EXPECT_EQ (layer.getCurrentTabIndex(), 2);
}

TEST (Layer, PrepareImageKeepsPixelsOfTheSameSizeAndClearsANewSize)
{
    auto layer = makePaint();
    auto below = makePhotograph (4, 3);
    RenderContext context;
    // The image below sets the size: 4 by 3 first, then 5 by 3.
    context.previous = below.get();
    layer.prepareImage (context);
    ASSERT_NE (layer.image, nullptr);
    // Comparing this address after the second call shows that the image object was reused, not
    // replaced by an equal one. The marked pixel shows that its contents were not cleared either.
    auto* kept = layer.image.get();
    kept->setPixel (0x12345678u, 1, 1);

    layer.prepareImage (context);
    EXPECT_EQ (layer.image.get(), kept);
    EXPECT_EQ (layer.image->getPixel (1, 1), 0x12345678u);

    auto larger = makePhotograph (5, 3);
    context.previous = larger.get();
    layer.prepareImage (context);
    EXPECT_EQ (layer.image->width, 5);
    // The marked pixel also lies inside the larger image, so 0 here means the old contents were
    // not carried over.
    EXPECT_EQ (layer.image->getPixel (1, 1), 0u);
}

TEST (Layer, SetNeedsRenderReachesSubLayers)
{
    auto layer = makePaint();
    auto owned = newPaint();
    auto* sub = owned.get();
    layer.addSubLayer (std::move (owned));
    // Both values travel down: false reaches the sub-layer here, and markNeedsRender brings true.
    layer.setNeedsRender (false);
    EXPECT_FALSE (sub->needsRender());
    layer.markNeedsRender();
    EXPECT_TRUE (sub->needsRender());

    // Removing hands ownership back, so the sub-layer stays alive in this variable and its address
    // can be used again. A second removal finds no such child and returns null.
    auto taken = layer.removeSubLayer (sub);
    EXPECT_EQ (taken.get(), sub);
    EXPECT_EQ (layer.getNumSubLayers(), 0);
    EXPECT_EQ (layer.removeSubLayer (sub), nullptr);
}

TEST (Layer, CopySettingsAppendsCopiesOfSubLayers)
{
    StandInPrototypes prototypes;
    // The copies are made from the stack's layer types.
    LayerManager manager (prototypes.registry);
    RecordingLayerCallback callback;
    auto source = makeStandIn ("CorvellaPaintLayer");
    // The target is given neither manager nor callback. It takes both from the source, and the
    // copied sub-layers get the manager as well.
    source->manager = &manager;
    source->layerCallback = &callback;
    source->name = "Source";
    source->amount = 0.125f;

    for (auto [className, amount] : { std::pair { "CorvellaAutoLayer", 0.25f }, std::pair { "CorvellaColorizeLayer", 0.75f } })
    {
        auto sub = makeStandIn (className);
        sub->amount = amount;
        sub->parent = source.get();
        source->addSubLayer (std::move (sub));
    }

    auto target = makeStandIn ("CorvellaPaintLayer");
    // The target already has a sub-layer, so the two copies make three. They land at indices 1 and
    // 2, which is why the loop below reads j + 1.
    target->addSubLayer (makeStandIn ("CorvellaPaintLayer"));
    // Set so that the check below can tell that copying clears the selection.
    target->selected = true;
    target->copySettingsFrom (source.get());

    EXPECT_EQ (target->name, "Source");
    EXPECT_FLOAT_EQ (target->amount, 0.125f);
    EXPECT_FALSE (target->isSelected());
    EXPECT_EQ (target->manager, &manager);
    EXPECT_EQ (target->layerCallback, &callback);
    ASSERT_EQ (target->getNumSubLayers(), 3);

    const struct { const char* className; float amount; } expected[] = { { "CorvellaAutoLayer", 0.25f }, { "CorvellaColorizeLayer", 0.75f } };

    for (int j = 0; j < 2; ++j)
    {
        auto* copy = dynamic_cast<StandInLayer*> (target->getSubLayer (j + 1));
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getClassName(), expected[j].className);
        EXPECT_FLOAT_EQ (copy->amount, expected[j].amount);
        EXPECT_EQ (copy->parent, target.get());
        EXPECT_EQ (copy->manager, &manager);
        EXPECT_FALSE (copy->isSelected());
        EXPECT_TRUE (copy->needsRender());
    }
}

TEST (Layer, RenderAndRequestInvalidatesAndAsksForTheWholeImageOrTheBox)
{
    StandInPrototypes prototypes;
    Stack stack;
    auto* layer = stack.add ("CorvellaPaintLayer");
    // Null asks for the whole image, and the request then carries no box at all rather than one of
    // full size.
    layer->renderAndRequest (nullptr);
    ASSERT_EQ (stack.callback.requests.size(), 1u);
    EXPECT_FALSE (stack.callback.requests[0].box.has_value());

    const SxRectF box (1, 2, 3, 4);
    // Cleared so that the second call, with a box, must raise the flag again by itself.
    layer->needsRenderFlag = false;
    layer->renderAndRequest (&box);
    ASSERT_EQ (stack.callback.requests.size(), 2u);
    EXPECT_EQ (*stack.callback.requests[1].box, box);
    EXPECT_TRUE (layer->needsRender());
}

TEST (Layer, RenderAllDoesNothingWithoutAnImage)
{
    FakeLayerShell shell;
    LayerManager stack (&shell);
    auto layer = makePaint();
    layer.manager = &stack;
    layer.renderAll (false);
    EXPECT_TRUE (shell.regions.empty());

    layer.image = makeSxRef<SxImageRgbaBytes> (8, 6);
    layer.renderAll (false);
    ASSERT_EQ (shell.regions.size(), 1u);
    // The last two numbers are one less than the image's size: 8 by 6 gives 7 and 5.
    EXPECT_EQ (*shell.regions[0], SxRectF (0, 0, 7, 5));
}

TEST (Layer, UndoPointsNeedALayerCallback)
{
    auto layer = makePaint();
    // With no callback set the call does nothing, and it is not made up for later: the count below
    // is 1, not 2.
    layer.addUndoPoint();
    RecordingLayerCallback callback;
    layer.layerCallback = &callback;
    layer.addUndoPoint();
    EXPECT_EQ (callback.undoPoints, 1);
}

TEST (Layer, EffectPresetFolderLivesUnderTheApplicationFolder)
{
    testsupport::FakeAppServices services;
    auto layer = makePaint();
    // Asking does not create the folder. Its name is the layer's type name, "Paint", under
    // "EffectPresets".
    EXPECT_FALSE (layer.hasEffectPresetFolder());
    ASSERT_TRUE (services.getAppDataFolder().getChildFile ("EffectPresets").getChildFile ("Paint").createDirectory());
    EXPECT_TRUE (layer.hasEffectPresetFolder());
}

TEST (Layer, BytesWrittenIntoThePresetFolderMakeItAndReplaceAFileOfTheSameName)
{
    testsupport::FakeAppServices services;
    auto layer = makePaint();
    const auto presets = services.getAppDataFolder().getChildFile ("EffectPresets");
    const char first[] = "first", second[] = "second style";

    // sizeof counts the closing zero byte, so 6 bytes are written here and 13 by the next write.
    // The folder does not exist yet; the write makes it.
    ASSERT_TRUE (layer.writeEffectPresetFile ("Rose.pre", first, sizeof (first)).wasOk());
    EXPECT_TRUE (layer.hasEffectPresetFolder());
    ASSERT_TRUE (layer.writeEffectPresetFile ("Rose.pre", second, sizeof (second)).wasOk());
    juce::MemoryBlock read;
    ASSERT_TRUE (presets.getChildFile ("Paint/Rose.pre").loadFileAsData (read));
    // An exact match of contents and length shows the second write replaced the file and did not
    // append to it.
    EXPECT_EQ (read, juce::MemoryBlock (second, sizeof (second)));

    // A named folder beside the layer's own.
    ASSERT_TRUE (layer.writeEffectPresetFile ("Sea.pre", first, sizeof (first), "Patinor").wasOk());
    EXPECT_TRUE (presets.getChildFile ("Patinor/Sea.pre").existsAsFile());

    // Names that would leave the folder are refused and write nothing.
    for (const auto& [name, folder] : { std::pair<juce::String, juce::String> { "../escape.pre", {} }, { "..", {} },
                                        { "", {} }, { "x.pre", "../Elsewhere" }, { "x.pre", ".." } })
    {
        // An empty name and a bare ".." are refused too, as is a folder argument that climbs out,
        // even with a plain file name.
        EXPECT_TRUE (layer.writeEffectPresetFile (name, first, sizeof (first), folder).failed()) << name << " in " << folder;
    }
    // These are the places the refused names would have reached: "../escape.pre" from the "Paint"
    // folder, "../Elsewhere" from "EffectPresets", and "x.pre" with the folder "..".
    EXPECT_FALSE (presets.getChildFile ("escape.pre").exists());
    EXPECT_FALSE (services.getAppDataFolder().getChildFile ("Elsewhere").exists());
    EXPECT_FALSE (services.getAppDataFolder().getChildFile ("x.pre").exists());
}

TEST (Layer, ClassNamesLoseEveryClassPrefix)
{
    EXPECT_EQ (stripClassPrefix ("class CorvellaPaintLayer"), "CorvellaPaintLayer");
    // The prefix is matched with a capital C as well, and a name without it comes back unchanged.
    EXPECT_EQ (stripClassPrefix ("Class Vintage"), "Vintage");
    EXPECT_EQ (stripClassPrefix ("BlackWhite"), "BlackWhite");
    EXPECT_EQ (StaticImageLayer().getClassName(), "StaticImageLayer");
}

TEST (Layer, ListRowsHoldWeakReferences)
{
    auto layer = newPaint();
    // The reference does not keep the layer alive. It turns null when the layer is destroyed, so
    // its holder has to check before each use.
    juce::WeakReference<Layer> row (layer.get());
    EXPECT_EQ (row.get(), layer.get());
    layer.reset();
    EXPECT_EQ (row.get(), nullptr);
}

TEST (Layer, ConstructingALayerMakesNoComponent)
{
    auto layer = makePaint();
    EXPECT_EQ (layer.getTabs().size(), 0);
    // The control container exists only once asked for.
    auto* container = layer.getAddonContainer();
    ASSERT_NE (container, nullptr);
    // Later calls return the same container, so a caller may ask repeatedly without making a
    // second one.
    EXPECT_EQ (layer.getAddonContainer(), container);
    layer.removeControls();
    // The repeated call checks that removing controls that are already gone does no harm.
    layer.removeControls();
}

TEST (Layer, TimersAreOneShot)
{
    // Declared before the layer, so it is in place when the timers start and outlasts the layer
    // that uses it.
    testsupport::SteppedKitClock clock;
    struct TimedLayer final : public StandInLayer
    {
        TimedLayer() : StandInLayer ("CorvellaPaintLayer", "Paint", 0) {}
        void timerCallback (int timerId) override
        {
            StandInLayer::timerCallback (timerId);
            fired.add (timerId);
        }
        juce::Array<int> fired;
    } layer;

    layer.startTimer (3, 50);
    layer.startTimer (4, 80);
    // 200 is long enough for a repeating timer to fire several times: timer 3 would be due at 50,
    // 100, 150 and 200. The list of exactly 3 and 4 therefore shows that each fires once, in order
    // of its due time.
    clock.advance (200);
    EXPECT_EQ (layer.fired, (juce::Array<int> { 3, 4 }));
    EXPECT_FALSE (layer.isTimerRunning (3));
    EXPECT_FALSE (clock.hasRunningTimers());
}

TEST (Layer, EveryReportToItsWidgetListenerReachesTheLayerAndItsAddOns)
{
    struct HeardLayer final : public StandInLayer
    {
        HeardLayer() : StandInLayer ("CorvellaPaintLayer", "Paint", 0) {}
        void controlChanged (juce::Component* control) override
        {
            heard.add (control);
            // Passing the call on to the base is what reaches the add-ons; without it the layer
            // would hear the change and the add-on's log would stay empty.
            StandInLayer::controlChanged (control);
        }
        void imageListItemChosen (GenericImageList*, int index) override { chosen.add (index); }
        juce::Array<juce::Component*> heard;
        juce::Array<int> chosen;
    } layer;
    juce::StringArray log;
    RecordingAddon addon (&layer, "brush", log);

    juce::TextButton button ("button");
    juce::Slider slider ("slider");
    juce::ComboBox box ("box");
    juce::Label label ("label");
    auto& listener = layer.getWidgetListener();
    // Each cast picks the interface through which that kind of widget reports. The first four all
    // end in controlChanged with the widget itself, while the image list has its own callback that
    // carries the chosen index.
    static_cast<juce::Button::Listener&> (listener).buttonClicked (&button);
    static_cast<juce::Slider::Listener&> (listener).sliderValueChanged (&slider);
    static_cast<SxComboBoxCallback&> (listener).comboBoxChanged (&box);
    static_cast<SxControlChangedCallback&> (listener).controlChanged (&label);
    static_cast<GenericImageListCallback&> (listener).imageListItemChosen (nullptr, 4);

    EXPECT_EQ (layer.heard, (juce::Array<juce::Component*> { &button, &slider, &box, &label }));
    EXPECT_EQ (log.joinIntoString (" "), "brush:changed brush:changed brush:changed brush:changed");
    EXPECT_EQ (layer.chosen, juce::Array<int> { 4 });

    // And through a real widget: a slider's change reaches the layer once.
    slider.addListener (&listener);
    // Synchronous notification calls the listener before setValue returns, so no message loop is
    // needed. Four reports came before, so a size of 5 means exactly one more.
    slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (layer.heard.size(), 5);
    EXPECT_EQ (layer.heard.getLast(), &slider);
    slider.removeListener (&listener);
}

TEST (Layer, DeleteToolDeletesOnlyAToolTheLayerOwnsAndTakesItOutOfTheList)
{
    int deletions = 0;
    auto layer = newPaint();
    // The three calls differ in ownership: addTool with a unique_ptr both owns and lists the tool,
    // adoptTool only owns it, and addTool with a plain pointer, used below, only lists it.
    auto* listed = layer->addTool (std::make_unique<FakeTool> (&deletions));
    auto* kept = layer->adoptTool (std::make_unique<FakeTool> (&deletions));
    EXPECT_EQ (layer->getCanvasTools(), (juce::Array<SxTool*> { listed })) << "adopting does not list";

    FakeTool outside (&deletions);
    layer->addTool (&outside);
    layer->deleteTool (&outside); // not the layer's: stays listed and alive
    EXPECT_EQ (deletions, 0);
    EXPECT_EQ (layer->getCanvasTools(), (juce::Array<SxTool*> { listed, &outside }));
    // The outside tool has to leave the list here, or the check for no tools below would fail.
    layer->removeTool (&outside);

    // Made current first, so that deleting it also tests that the layer drops its pointer to the
    // current tool.
    layer->selectTool (listed, false);
    layer->deleteTool (listed);
    EXPECT_EQ (deletions, 1);
    EXPECT_FALSE (layer->hasTools());
    EXPECT_EQ (layer->getCurrentTool(), nullptr) << "no current tool that was deleted";

    // The unlisted one goes with the layer.
    ASSERT_NE (kept, nullptr);
    layer.reset();
    // Two deletions are the listed tool and the adopted one. The outside tool shares the counter
    // but is destroyed only when the test ends, after this check.
    EXPECT_EQ (deletions, 2);
}

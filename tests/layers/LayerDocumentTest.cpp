/*
 * Checks how a layer stack is written to a property set and read back, as a document, as an undo
 * snapshot and as a style of the selected layers. A test fills the fixture's stack or sets keys by
 * hand, saves or restores through the manager, and compares class names, amounts and selection.
 * Document records count from 1, because index 0 of the stack is the photograph, while style
 * records count from 0. Several tests also store their set as a fuzz seed, so a change to the keys
 * here changes those seeds too.
 */
#include "LayerTestSupport.h"
#include "HostileXml.h"
#include "core/SafeXml.h"
#include "TestSupport.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
// stack is built with the address of shell, so shell has to be declared before it. Members are
// destroyed in reverse order, so the stack goes while the shell it was given still exists.
struct DocumentTest : public ::testing::Test
{
    /** Base + paint + colourise, the colourise layer selected. */
    void buildPaintAndColorize()
    {
        paint = stack.add ("CorvellaPaintLayer");
        colorize = stack.add ("CorvellaColorizeLayer");
        paint->amount = 0.25f;
        paint->name = "Skin";
        colorize->amount = 0.75f;
        colorize->visible = false;
        // The colourise layer sits at index 2, above the photograph at 0 and the paint layer at 1,
        // so a saved document holds 2 under "SelectedLayer".
        stack.manager.selectLayer (colorize, true);
    }

    juce::StringArray classNames() const { return classNamesOf (stack.manager); }

    StandInPrototypes prototypes;
    FakeLayerShell shell;
    Stack stack { nullptr, &shell };
    StandInLayer* paint = nullptr;
    StandInLayer* colorize = nullptr;
};

// Stores the set as a seed file, replacing one of the same name. The ASSERT macros return from the
// function they stand in, so this has to return void, and a failure here is recorded without
// ending the calling test.
void writeFuzzSeed (const juce::String& name, const SxPropertySet& set)
{
    auto folder = testsupport::fuzzSeedFolder ("LayerDocumentFuzz");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile (name).replaceWithData (set.writeToMemory().getData(), set.writeToMemory().getSize()));
}
} // namespace

TEST_F (DocumentTest, DocumentFormWritesTheStackKeys)
{
    buildPaintAndColorize();
    SxPropertySet set;
    ASSERT_TRUE (stack.manager.saveDocument (set, nullptr));

    EXPECT_EQ (set.getIntValue ("LayerCount"), 2);
    EXPECT_EQ (set.getIntValue ("SelectedLayer"), 2);
    EXPECT_EQ (set.getValue ("ClassName1"), "CorvellaPaintLayer");
    EXPECT_EQ (set.getValue ("ClassName2"), "CorvellaColorizeLayer");
    EXPECT_EQ (set.getValue ("SubLayerCount1"), "0");
    EXPECT_EQ (set.getValue ("SubLayerCount2"), "0");
    EXPECT_TRUE (set.getValue ("EffectDictionary1").contains ("<plist"));
    EXPECT_FALSE (set.containsKey ("ClassName0"));
    // The joined key list pins the order as well as the names, so a key added to the document form
    // fails here.
    EXPECT_EQ (set.getAllProperties().getAllKeys().joinIntoString (","),
               "LayerCount,SelectedLayer,ClassName1,EffectDictionary1,SubLayerCount1,ClassName2,EffectDictionary2,SubLayerCount2");
    writeFuzzSeed ("paint-colorize.set", set);
}

TEST_F (DocumentTest, DocumentRoundTripRestoresClassesSettingsAndSelection)
{
    buildPaintAndColorize();
    addSubLayer (*paint, "CorvellaAutoLayer")->amount = 0.5f;

    SxPropertySet set;
    ASSERT_TRUE (stack.manager.saveDocument (set, nullptr));
    EXPECT_EQ (set.getValue ("SubLayerClassName1Sub0"), "CorvellaAutoLayer");
    writeFuzzSeed ("with-sub-layer.set", set);

    Stack restored;
    restored.manager.restoreDocument (set, &restored.layerCallback, nullptr);
    ASSERT_EQ (restored.manager.getNumLayers(), 3);
    auto* paintCopy = dynamic_cast<StandInLayer*> (restored.manager.getLayer (1));
    auto* colorizeCopy = dynamic_cast<StandInLayer*> (restored.manager.getLayer (2));
    ASSERT_NE (paintCopy, nullptr);
    ASSERT_NE (colorizeCopy, nullptr);
    EXPECT_EQ (paintCopy->getClassName(), "CorvellaPaintLayer");
    EXPECT_EQ (paintCopy->name, "Skin");
    EXPECT_FLOAT_EQ (paintCopy->amount, 0.25f);
    EXPECT_FLOAT_EQ (colorizeCopy->amount, 0.75f);
    EXPECT_FALSE (colorizeCopy->isVisible());
    EXPECT_TRUE (colorizeCopy->isSelected());
    EXPECT_EQ (paintCopy->manager, &restored.manager);
    EXPECT_EQ (paintCopy->layerCallback, &restored.layerCallback);

    ASSERT_EQ (paintCopy->getNumSubLayers(), 1);
    auto* subCopy = dynamic_cast<StandInLayer*> (paintCopy->getSubLayer (0));
    ASSERT_NE (subCopy, nullptr);
    EXPECT_FLOAT_EQ (subCopy->amount, 0.5f);
    EXPECT_EQ (subCopy->parent, paintCopy);

    ASSERT_EQ (restored.callback.requests.size(), 1u);
    EXPECT_FALSE (restored.callback.requests[0].box.has_value());
}

TEST_F (DocumentTest, UnknownClassesAreSkippedAndLaterLayersLoad)
{
    buildPaintAndColorize();
    SxPropertySet set;
    stack.manager.saveDocument (set, nullptr);
    // No prototype has this class name, so record 1 is skipped and the colourise layer of record 2
    // moves down to index 1.
    set.setValue ("ClassName1", "Vintage");

    Stack restored;
    restored.manager.restoreDocument (set, nullptr, nullptr);
    ASSERT_EQ (restored.manager.getNumLayers(), 2);
    EXPECT_EQ (restored.manager.getLayer (1)->getClassName(), "CorvellaColorizeLayer");
    // "SelectedLayer" 2 now lies beyond the rebuilt stack: the top is selected.
    EXPECT_TRUE (restored.manager.getLayer (1)->isSelected());
}

TEST_F (DocumentTest, SelectedLayerOutsideTheStackSelectsTheTop)
{
    buildPaintAndColorize();

    // The rebuilt stack has indices 0 to 2. The photograph's 0 counts as outside just like -1, and
    // 3 is the first index past the top.
    for (int stored : { 0, -1, 3, 99 })
    {
        SxPropertySet set;
        stack.manager.saveDocument (set, nullptr);
        setIntProperty (set, "SelectedLayer", stored);

        Stack restored;
        restored.manager.restoreDocument (set, nullptr, nullptr);
        ASSERT_EQ (restored.manager.getNumLayers(), 3) << stored;
        EXPECT_EQ (restored.manager.getSelectedLayers(), (juce::Array<Layer*> { restored.manager.getLayer (2) })) << stored;
    }
}

TEST_F (DocumentTest, UndoSnapshotReloadsOnlyTheRecordedLayerOfAnUnchangedStack)
{
    buildPaintAndColorize();
    const LayerSaveOptions undo { true };
    SxPropertySet snapshot;
    // The same options go to saving and to restoring. With them the set gets two child sets, as
    // many as there are user layers.
    ASSERT_TRUE (stack.manager.saveDocument (snapshot, &undo));
    setIntProperty (snapshot, "ActiveUndoLayer", 2);
    EXPECT_EQ (snapshot.getNumChildSets(), 2);

    colorize->amount = 0.1f;
    shell.indicator = true;
    stack.manager.restoreDocument (snapshot, nullptr, &undo);

    // Comparing pointers shows that both layer objects survive the undo; a rebuilt stack would
    // hold new ones even with equal settings.
    EXPECT_EQ (stack.manager.getLayer (1), paint);
    EXPECT_EQ (stack.manager.getLayer (2), colorize);
    EXPECT_FLOAT_EQ (colorize->amount, 0.75f);
    EXPECT_FLOAT_EQ (paint->amount, 0.25f);
    ASSERT_EQ (stack.callback.requests.size(), 1u);
    EXPECT_TRUE (stack.callback.requests[0].indicator);

    // Another layer changed as well (a style of the same layer types applied since):
    // every layer gets the snapshot's settings back, not only the recorded one.
    for (const bool hidden : { false, true })
    {
        colorize->amount = 0.1f;
        // The first pass changes the paint layer's amount to 0.9 and leaves it visible; the second
        // keeps the snapshot's 0.25 and hides the layer, so visibility is then the one difference
        // in it.
        paint->amount = hidden ? 0.25f : 0.9f;
        paint->visible = ! hidden;
        stack.manager.restoreDocument (snapshot, nullptr, &undo);
        ASSERT_EQ (classNames(), juce::StringArray ({ "StaticImageLayer", "CorvellaPaintLayer", "CorvellaColorizeLayer" })) << hidden;
        auto* paintNow = dynamic_cast<StandInLayer*> (stack.manager.getLayer (1));
        auto* colorizeNow = dynamic_cast<StandInLayer*> (stack.manager.getLayer (2));
        ASSERT_NE (paintNow, nullptr);
        ASSERT_NE (colorizeNow, nullptr);
        EXPECT_FLOAT_EQ (paintNow->amount, 0.25f) << hidden;
        EXPECT_TRUE (paintNow->isVisible()) << hidden;
        EXPECT_EQ (paintNow->name, "Skin") << hidden;
        EXPECT_FLOAT_EQ (colorizeNow->amount, 0.75f) << hidden;
        EXPECT_TRUE (colorizeNow->isSelected()) << hidden;
        // The next pass and the code after the loop go through these pointers, so they must name
        // the layers that are in the stack now.
        paint = paintNow;
        colorize = colorizeNow;
    }

    // After a layer was added the same snapshot rebuilds the stack.
    juce::WeakReference<Layer> oldPaint (paint), added (stack.add ("CorvellaAutoLayer"));
    // The stack now has a fourth layer that the snapshot lacks. Both weak references become null:
    // the added layer is gone, and the paint layer is a new object with the old settings.
    stack.manager.restoreDocument (snapshot, nullptr, &undo);
    EXPECT_EQ (stack.manager.getNumLayers(), 3);
    EXPECT_EQ (oldPaint.get(), nullptr);
    EXPECT_EQ (added.get(), nullptr);
    EXPECT_FLOAT_EQ (dynamic_cast<StandInLayer*> (stack.manager.getLayer (1))->amount, 0.25f);
}

TEST_F (DocumentTest, StyleFormWritesTheSelectedLayersFromIndexZero)
{
    stack.add ("CorvellaPaintLayer");
    auto* second = stack.add ("CorvellaColorizeLayer");
    stack.add ("CorvellaAutoLayer");
    auto* fourth = stack.add ("CorvellaPaintLayer");
    addSubLayer (*second, "CorvellaAutoLayer")->amount = 0.125f;
    // Layers 2 and 4 are selected with an unselected one between them, by setting the flags
    // directly. In the style they close up to records 0 and 1.
    second->selected = fourth->selected = true;

    SxPropertySet style;
    ASSERT_TRUE (stack.manager.saveToPreset (style));
    EXPECT_EQ (style.getIntValue ("LayerCount"), 2);
    EXPECT_EQ (style.getValue ("ClassName0"), "CorvellaColorizeLayer");
    EXPECT_EQ (style.getValue ("ClassName1"), "CorvellaPaintLayer");
    EXPECT_EQ (style.getValue ("SubLayerCount0"), "1");
    EXPECT_EQ (style.getValue ("SubLayerClassName0Sub0"), "CorvellaAutoLayer");
    EXPECT_TRUE (style.containsKey ("SubLayerEffectDictionary0Sub0"));
    EXPECT_FALSE (style.containsKey ("SelectedLayer"));
    writeFuzzSeed ("style.set", style);

    // Applying appends the layers on top and selects the top one.
    Stack target;
    target.add ("CorvellaAutoLayer");
    ASSERT_TRUE (target.manager.restoreFromPreset (style, &target.layerCallback));
    // The photograph and the layer already there keep indices 0 and 1, and the two style layers
    // take 2 and 3.
    ASSERT_EQ (target.manager.getNumLayers(), 4);
    EXPECT_EQ (target.manager.getLayer (2)->getClassName(), "CorvellaColorizeLayer");
    EXPECT_EQ (target.manager.getLayer (2)->getNumSubLayers(), 1);
    EXPECT_EQ (target.manager.getSelectedLayers(), (juce::Array<Layer*> { target.manager.getLayer (3) }));
    EXPECT_EQ (target.callback.requests.size(), 1u);
}

TEST_F (DocumentTest, StyleBeyondTheLayerLimitChangesNothing)
{
    SxPropertySet style;
    setIntProperty (style, "LayerCount", 1);
    setStringProperty (style, "ClassName0", "CorvellaPaintLayer");

    // Ten user layers fill the fake shell's starting limit; with the photograph that makes 11
    // layers.
    for (int i = 0; i < 10; ++i)
        stack.add ("CorvellaAutoLayer");

    stack.manager.getLayer (3)->selected = true;
    EXPECT_FALSE (stack.manager.restoreFromPreset (style, nullptr));
    EXPECT_EQ (stack.manager.getNumLayers(), 11);
    EXPECT_TRUE (stack.manager.getLayer (3)->isSelected());
    EXPECT_TRUE (stack.callback.requests.empty());

    // A limit of -1 means no limit, so the same style now goes in.
    shell.maxLayerCount = -1;
    EXPECT_TRUE (stack.manager.restoreFromPreset (style, nullptr));
    EXPECT_EQ (stack.manager.getNumLayers(), 12);
}

TEST_F (DocumentTest, StyleLayerWithoutDictionaryKeepsItsDefaults)
{
    SxPropertySet style;
    setIntProperty (style, "LayerCount", 2);
    setStringProperty (style, "ClassName0", "CorvellaPaintLayer");
    // This text does not parse, yet the paint layer still loads with its default amount, while the
    // sub-layer recorded under it is dropped. Record 1 has no dictionary key at all and loads too.
    setStringProperty (style, "EffectDictionary0", "not xml");
    setIntProperty (style, "SubLayerCount0", 1);
    setStringProperty (style, "SubLayerClassName0Sub0", "CorvellaAutoLayer");
    setStringProperty (style, "ClassName1", "CorvellaColorizeLayer");

    ASSERT_TRUE (stack.manager.restoreFromPreset (style, nullptr));
    ASSERT_EQ (classNames(), (juce::StringArray { "StaticImageLayer", "CorvellaPaintLayer", "CorvellaColorizeLayer" }));
    EXPECT_EQ (stack.manager.getLayer (1)->getNumSubLayers(), 0);
    EXPECT_FLOAT_EQ (dynamic_cast<StandInLayer*> (stack.manager.getLayer (1))->amount, 0.5f);
}

TEST_F (DocumentTest, MalformedDocumentsLoadWhatTheyCan)
{
    // One malformed set of keys and the class names, photograph first, that the stack must hold
    // after loading it; name labels a failure and also names the seed file.
    struct Case
    {
        const char* name;
        juce::StringPairArray keys;
        juce::StringArray expected;
    };

    auto pairs = [] (std::initializer_list<std::pair<const char*, const char*>> list)
    {
        juce::StringPairArray a;
        for (auto& [k, v] : list)
            a.set (k, v);
        return a;
    };

    // In the gap case LayerCount is 4 and name 2 is missing, so records 1, 3 and 4 load, while
    // "ClassName5" lies past the count. A record naming StaticImageLayer is skipped, so a document
    // cannot add a second photograph.
    const Case cases[] = {
        { "absurd count is capped", pairs ({ { "LayerCount", "2147483647" }, { "ClassName1", "CorvellaPaintLayer" } }),
          { "StaticImageLayer", "CorvellaPaintLayer" } },
        { "negative count empties the user layers", pairs ({ { "LayerCount", "-5" }, { "ClassName1", "CorvellaPaintLayer" } }), { "StaticImageLayer" } },
        { "missing count reads as 0", pairs ({ { "ClassName1", "CorvellaPaintLayer" } }), { "StaticImageLayer" } },
        { "non-XML dictionary gives defaults", pairs ({ { "LayerCount", "1" }, { "ClassName1", "CorvellaAutoLayer" }, { "EffectDictionary1", "<plist><dict><key>" } }),
          { "StaticImageLayer", "CorvellaAutoLayer" } },
        { "processing instruction inside a dictionary does not hang",
          pairs ({ { "LayerCount", "1" }, { "ClassName1", "CorvellaAutoLayer" }, { "EffectDictionary1", "<plist>text<?pi x?></plist>" } }),
          { "StaticImageLayer", "CorvellaAutoLayer" } },
        { "absurd sub-layer count", pairs ({ { "LayerCount", "1" }, { "ClassName1", "CorvellaAutoLayer" }, { "SubLayerCount1", "999999999" },
                                             { "SubLayerClassName1Sub0", "CorvellaPaintLayer" }, { "SubLayerEffectDictionary1Sub0", "garbage" } }),
          { "StaticImageLayer", "CorvellaAutoLayer" } },
        { "unknown and stand-in-free classes", pairs ({ { "LayerCount", "3" }, { "ClassName1", "" }, { "ClassName2", "StaticImageLayer" }, { "ClassName3", "CorvellaBaseEffect" } }),
          { "StaticImageLayer", "CorvellaBaseEffect" } },
        { "a gap in the class names skips only the missing index",
          pairs ({ { "LayerCount", "4" }, { "ClassName1", "CorvellaPaintLayer" }, { "ClassName3", "CorvellaColorizeLayer" },
                   { "ClassName4", "CorvellaAutoLayer" }, { "ClassName5", "CorvellaPaintLayer" } }),
          { "StaticImageLayer", "CorvellaPaintLayer", "CorvellaColorizeLayer", "CorvellaAutoLayer" } },
    };

    for (auto& c : cases)
    {
        SxPropertySet set;
        for (auto& key : c.keys.getAllKeys())
            set.setValue (key, c.keys[key]);

        Stack restored;
        // A layer is already present before loading, so the cases that expect the photograph alone
        // also show that the old user layers are removed.
        restored.add ("CorvellaPaintLayer");
        restored.manager.restoreDocument (set, nullptr, nullptr);
        EXPECT_EQ (classNamesOf (restored.manager), c.expected) << c.name;
        // Spaces become hyphens for the file name: "missing count reads as 0" is stored as
        // "missing-count-reads-as-0.set".
        writeFuzzSeed (juce::String (c.name).replaceCharacter (' ', '-') + ".set", set);
    }
}

TEST_F (DocumentTest, SettingsWithoutAnXmlFormAreReportedNotWrittenAsComplete)
{
    auto* layer = stack.add ("CorvellaPaintLayer");
    layer->selected = true;

    // An image too large for the stored record has no XML form.
    struct HugeImageLayer final : public StandInLayer
    {
        HugeImageLayer() : StandInLayer ("CorvellaAutoLayer", "Auto Paint", 0) {}
        void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override
        {
            StandInLayer::saveToPropertySet (set, options);
            auto huge = makeSxRef<SxImageRgbaBytes> (40000, 1);
            set.addImage (huge.get(), "huge");
        }
    };

    auto owned = std::make_unique<HugeImageLayer>();
    auto* huge = owned.get();
    // A style takes the selected layers, so this one has to be selected for saveToPreset to meet
    // the image too.
    huge->selected = true;
    stack.manager.addLayerOnTop (std::move (owned));

    SxPropertySet document, style;
    EXPECT_FALSE (stack.manager.saveDocument (document, nullptr));
    EXPECT_FALSE (stack.manager.saveToPreset (style));
    // A false result does not mean an empty set: the paint layer's record is still there, so a
    // caller has to check the result before keeping the set.
    EXPECT_EQ (document.getValue ("ClassName1"), "CorvellaPaintLayer");
}

TEST_F (DocumentTest, AGapInAStyleOrSubLayerIndicesLosesOnlyTheMissingOnes)
{
    SxPropertySet style;
    // The count covers indices 0 to 2 although record 1 is missing, and the sub-layer count of 3
    // likewise covers the missing Sub1. Both counts bound the indices tried; they do not promise
    // that many records.
    setIntProperty (style, "LayerCount", 3);
    setStringProperty (style, "ClassName0", "CorvellaPaintLayer");
    setStringProperty (style, "EffectDictionary0", "<plist><dict/></plist>");
    setIntProperty (style, "SubLayerCount0", 3);
    setStringProperty (style, "SubLayerClassName0Sub0", "CorvellaAutoLayer");
    setStringProperty (style, "SubLayerEffectDictionary0Sub0", "<plist><dict/></plist>");
    setStringProperty (style, "SubLayerClassName0Sub2", "CorvellaAutoLayer");
    setStringProperty (style, "SubLayerEffectDictionary0Sub2", "<plist><dict/></plist>");
    setStringProperty (style, "ClassName2", "CorvellaColorizeLayer");

    ASSERT_TRUE (stack.manager.restoreFromPreset (style, nullptr));
    EXPECT_EQ (classNames(), (juce::StringArray { "StaticImageLayer", "CorvellaPaintLayer", "CorvellaColorizeLayer" }));
    EXPECT_EQ (stack.manager.getLayer (1)->getNumSubLayers(), 2);
}

// A layer record inside a project holds its settings as XML text from the file.
TEST_F (DocumentTest, HostileXmlInALayerRecordGivesDefaultsQuickly)
{
    for (const auto& input : testsupport::hostileXmlInputs())
    {
        SxPropertySet set;
        setIntProperty (set, "LayerCount", 1);
        setStringProperty (set, "ClassName1", "CorvellaAutoLayer");
        setStringProperty (set, "EffectDictionary1", input.text);
        setIntProperty (set, "SubLayerCount1", 1);
        setStringProperty (set, "SubLayerClassName1Sub0", "CorvellaPaintLayer");
        // The same text serves as the dictionary of the layer and of its sub-layer, hence the
        // factor of 2 in the node limit below.
        setStringProperty (set, "SubLayerEffectDictionary1Sub0", input.text);

        Stack restored;
        const testsupport::ThreadProcessorClock processorTime;
        const auto nodes = testsupport::xmlNodesReadDuring ([&] { restored.manager.restoreDocument (set, nullptr, nullptr); });
        // The two effect dictionaries are each read at most once, nothing in them expanded.
        EXPECT_LE (nodes, 2 * input.nodesReadOnce) << input.fileName << ": XML nodes read";
        EXPECT_SECONDS_LT (processorTime.seconds(), testsupport::hostileXmlSecondsAllowed) << input.fileName;
        // An ASSERT, since the next check uses layer 1 without testing for null; the remaining
        // inputs are not tried if it fails.
        ASSERT_EQ (classNamesOf (restored.manager), (juce::StringArray { "StaticImageLayer", "CorvellaAutoLayer" })) << input.fileName;
        EXPECT_FLOAT_EQ (dynamic_cast<StandInLayer*> (restored.manager.getLayer (1))->amount, 0.5f) << input.fileName;
        // One input is well-formed XML (only its value is hostile): its sub-layer loads, with defaults.
        const bool wellFormed = parseXmlText (input.text) != nullptr;
        EXPECT_EQ (restored.manager.getLayer (1)->getNumSubLayers(), wellFormed ? 1 : 0) << input.fileName;
    }
}

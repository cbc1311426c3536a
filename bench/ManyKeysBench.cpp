/*
 * Times the reading of five files that one shared ManyKeysFiles object writes to a temporary
 * folder. files() builds that object on its first call, which falls before the timed loop, so even
 * a run filtered to one benchmark first writes every file. The names kept in the object are what
 * keysFound then looks up in each set that was read. A read that reports failure or finds fewer
 * than keyCount names ends the process through std::abort, so a time is reported only for complete
 * reads.
 */
#include "BenchPictures.h"
#include "app/document/ProjectFiles.h"
#include "core/SettingsStore.h"
#include "core/SxImageRecords.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/StyleFiles.h"
#include "workspace/colours/ColorHistoryAddon.h"

#include <benchmark/benchmark.h>

// Opening files that carry 100,000 keys of their own ("k0000001" = "v" and on)
// besides a small real content: a project of either form (800 x 600 photograph),
// a style of either form and the settings file. Each read also looks every key
// up by name, as the program does with the keys it knows.
namespace
{
constexpr int keyCount = 100000;

// The index counts from 0 and the name from 1: 0 gives k0000001 and 99999 gives k0100000. Padding
// to seven digits keeps the names equally long, so their text order is also their number order.
juce::String keyName (int i)
{
    return "k" + juce::String (i + 1).paddedLeft ('0', 7);
}

void addKeys (SxPropertyValues& set)
{
    for (int i = 0; i < keyCount; ++i)
        set.setValue (keyName (i), "v");
}

struct ManyKeysFiles
{
    ManyKeysFiles()
    {
        folder.createDirectory();
        for (int i = 0; i < keyCount; ++i)
            names.add (keyName (i));

        // The picture must be filled before anything is saved, since both project forms take their
        // image from it.
        benchpictures::fillPhotoLike (*original);
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (original.get());
        manager.addLayerOnTop (std::move (base));
        colours.setColours ({ 0xff102030u, 0xff405060u });

        SxPropertySet project;
        if (projectfiles::buildProjectSet (project, manager, colours, *original, { 300.0, 300.0 }).failed())
            std::abort();
        addKeys (project);
        if (projectfiles::writeProjectFile (file ("current.cvp"), project).failed())
            std::abort();

        SxPropertySet older;
        if (! manager.saveDocument (older, nullptr))
            std::abort();
        colours.writeToPropertySet (older);
        addKeys (older);
        // The stream holds, in this order, a four-byte integer, the set as XML text ending in a
        // zero byte, and the image chunk.
        juce::MemoryOutputStream olderForm;
        olderForm.writeInt (1);
        olderForm.writeString (older.createXml()->toString());
        if (! writeImageChunk (*original, olderForm))
            std::abort();
        file ("older.cvp").replaceWithData (olderForm.getData(), olderForm.getDataSize());

        SxPropertySet style;
        style.setValue ("layerCount", "1");
        style.setValue ("layerType0", "Colourise");
        addKeys (style);
        // Both style forms come from the same set, so the two style benchmarks differ only in
        // encoding: a tag and the set's own stream here, XML text below.
        juce::MemoryOutputStream binary;
        binary.writeInt ((int) stylefiles::ver2Tag);
        if (! style.writeToStream (binary))
            std::abort();
        file ("binary.pre").replaceWithData (binary.getData(), binary.getDataSize());
        file ("list.pre").replaceWithText (style.createXml()->toString());

        SettingsStore::Options saveNow;
        saveNow.millisecondsBeforeSaving = -1;
        SettingsStore settings (file ("settings.plist"), saveNow);
        addKeys (settings);
        if (! settings.save())
            std::abort();
    }

    ~ManyKeysFiles() { folder.deleteRecursively(); }

    juce::File file (const char* name) const { return folder.getChildFile (name); }

    // createTempFile only picks an unused name, so the constructor has to create the directory
    // before it writes into it.
    juce::File folder = juce::File::createTempFile ("many-keys-bench");
    juce::StringArray names;
    SxRef<SxImageRgbaBytes> original = makeSxRef<SxImageRgbaBytes> (800, 600);
    LayerManager manager;
    ColorHistoryAddon colours;
};

// The constructor must not call keysFound, which comes back here: entering a static's initialiser
// again while it runs is undefined behaviour.
ManyKeysFiles& files()
{
    static ManyKeysFiles shared;
    return shared;
}

// Only the names from the list are counted, so the real content beside them does not disturb the
// comparison with keyCount.
int keysFound (const SxPropertyValues& set)
{
    int found = 0;
    for (const auto& name : files().names)
        found += set.containsKey (name) ? 1 : 0;
    return found;
}

void openProject (benchmark::State& state, const char* name)
{
    const auto file = files().file (name);
    // A pass covers reading the file, restoring layers and colours, looking up all the names, and
    // destroying what was built.
    for (auto _ : state)
    {
        const auto contents = projectfiles::readProjectFile (file);
        LayerManager reopened;
        reopened.restoreDocument (contents.set, nullptr, nullptr);
        ColorHistoryAddon colours;
        if (contents.result.failed() || ! colours.readFromPropertySet (contents.set) || keysFound (contents.set) != keyCount)
            std::abort();
    }
}

void readStyle (benchmark::State& state, const char* name)
{
    const auto file = files().file (name);
    for (auto _ : state)
    {
        const auto result = stylefiles::readStyleFile (file);
        if (! result.ok || keysFound (result.set) != keyCount)
            std::abort();
    }
}
} // namespace

static void BM_ManyKeysProjectOpen_100k (benchmark::State& state) { openProject (state, "current.cvp"); }
BENCHMARK (BM_ManyKeysProjectOpen_100k)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

static void BM_ManyKeysOlderProjectOpen_100k (benchmark::State& state) { openProject (state, "older.cvp"); }
BENCHMARK (BM_ManyKeysOlderProjectOpen_100k)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

static void BM_ManyKeysStyleRead_100k_Binary (benchmark::State& state) { readStyle (state, "binary.pre"); }
BENCHMARK (BM_ManyKeysStyleRead_100k_Binary)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

static void BM_ManyKeysStyleRead_100k_List (benchmark::State& state) { readStyle (state, "list.pre"); }
BENCHMARK (BM_ManyKeysStyleRead_100k_List)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

static void BM_ManyKeysSettingsRead_100k (benchmark::State& state)
{
    SettingsStore::Options readOnly;
    readOnly.millisecondsBeforeSaving = -1;
    readOnly.doNotSave = true;
    const auto file = files().file ("settings.plist");
    for (auto _ : state)
    {
        // A new store on each pass makes the loading itself part of the time, along with the
        // store's destruction.
        SettingsStore settings (file, readOnly);
        if (! settings.loadedOk() || keysFound (settings) != keyCount)
            std::abort();
    }
}
BENCHMARK (BM_ManyKeysSettingsRead_100k)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

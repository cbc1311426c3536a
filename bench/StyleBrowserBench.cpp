/*
 * Fills a temporary folder with generated style files and times a PresetImageList rebuilding
 * itself from them. The list is given no path; the folder is offered through an AppServices object
 * installed for the length of the run. That fixes the order: services are installed before the
 * list exists, and the list is gone before they are removed and the folder is deleted. A second
 * benchmark sorts made-up paths that are not created on disk.
 */
#include "BenchPictures.h"
#include "core/AppServices.h"
#include "core/imageformats/JpegImageFormat.h"
#include "workspace/browser/PresetImageList.h"
#include "workspace/browser/StyleFiles.h"
#include "workspace/browser/StyleOrder.h"

#include <benchmark/benchmark.h>

// Rebuilding the style strip with 200 styles in the folder: listing, the
// natural sort, and decoding each style's embedded 400 x 400 JPEG thumbnail
// (photograph-like content) down to the strip's 2 x 76-pixel pictures. Time per
// rebuild in milliseconds. No common library offers this whole operation, so
// there is no peer here; the sort alone is timed separately.

namespace
{
constexpr int styleCount = 200, pictureSide = 400;

struct BenchServices final : AppServices
{
    juce::String getAppName() const override { return "Corvella Pro"; }
    juce::File getAppDataFolder() const override { return folder; }
    // createTempFile only picks an unused name; the folder appears when createDirectory makes the
    // preset folder and its missing parents.
    juce::File folder = juce::File::createTempFile ("style-bench");
};

juce::MemoryBlock styleWithPicture (int seed)
{
    juce::Image picture (juce::Image::RGB, pictureSide, pictureSide, false);
    for (int y = 0; y < pictureSide; ++y)
        for (int x = 0; x < pictureSide; ++x)
        {
            const auto p = benchpictures::photoLikePixel (x, y, pictureSide, pictureSide, (juce::uint32) seed);
            picture.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
        }
    juce::MemoryOutputStream jpeg;
    JpegImageFormat().writeImageToStream (picture, jpeg);

    SxPropertySet set;
    set.setValue ("layerCount", "1");
    juce::MemoryOutputStream stream;
    set.writeToStream (stream);

    // Three ints lead the file: the tag, the header size plus the property bytes, and the JPEG's
    // length. The properties and then the JPEG follow in that order, so the lengths must match
    // what is written.
    juce::MemoryOutputStream out;
    out.writeInt ((int) stylefiles::ver3Tag);
    out.writeInt (stylefiles::ver3HeaderSize + (int) stream.getDataSize());
    out.writeInt ((int) jpeg.getDataSize());
    out << stream.getMemoryBlock() << jpeg.getMemoryBlock();
    return out.getMemoryBlock();
}

void rebuildWithStyles (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the component that needs JUCE running.
    juce::ScopedJuceInitialiser_GUI gui;
    BenchServices services;
    AppServices::install (&services);
    const auto folder = services.folder.getChildFile ("EffectPresets");
    folder.createDirectory();
    for (int i = 0; i < styleCount; ++i)
    {
        const auto data = styleWithPicture (i);
        folder.getChildFile ("Style " + juce::String (i) + ".pre").replaceWithData (data.getData(), data.getSize());
    }

    {
        // The inner block ends the list's life before the services it may use are uninstalled.
        PresetImageList list ("presetImageList", false, nullptr);
        list.setBounds (0, 0, 1024, 113);
        list.rebuild();   // untimed: first touch of the files and the decoders
        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            list.rebuild();
            // Manual time is given in seconds, so 25 ms is reported as 0.025.
            state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        }
        state.counters["styles"] = (double) list.getButtons().size();
    }
    AppServices::install (nullptr);
    services.folder.deleteRecursively();
}

void naturalSort (benchmark::State& state)
{
    juce::Array<juce::File> files;
    // The fixed seed gives the same list in each run; the index after "v" keeps names distinct
    // when numbers repeat.
    juce::Random random (7);
    for (int i = 0; i < styleCount; ++i)
        files.add (juce::File ("/styles/Style " + juce::String (random.nextInt (1000)) + " v" + juce::String (i) + ".pre"));
    for (auto _ : state)
    {
        // Sorting a copy gives each iteration the same unsorted input; the copying is timed too.
        auto copy = files;
        styleorder::sortFiles (copy);
        benchmark::DoNotOptimize (copy.getFirst());
    }
}
} // namespace

BENCHMARK (rebuildWithStyles)->UseManualTime()->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (naturalSort)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

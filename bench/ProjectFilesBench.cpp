/*
 * Times saving a project to disk and reading it back, with one large generated picture as both its
 * original and its only added layer. Both benchmarks share one fixture, made on first use, which
 * holds the picture, the layers, the colours and a temporary folder. The open benchmark reads the
 * file the save benchmark wrote, or writes one itself if there is none, so either can run alone. A
 * failed save or a missing original aborts the process, so no time is reported for it.
 */
#include "BenchPictures.h"
#include "app/document/ProjectFiles.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/colours/ColorHistoryAddon.h"

#include <benchmark/benchmark.h>

// Saving and opening a project whose original is a 24 MP photograph
// (6000 x 4000): the original's compressed record dominates both.
namespace
{
constexpr int photoWidth = 6000, photoHeight = 4000;

// Members are set up in the order declared, so folder must stay above project, which is derived
// from it.
struct ProjectBenchData
{
    ProjectBenchData()
    {
        benchpictures::fillPhotoLike (*original);
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (original.get());
        manager.addLayerOnTop (std::move (base));
        colours.setColours ({ 0xff102030u, 0xff405060u, 0xff708090u });
        // createTempFile only picks an unused path, so the folder has to be made here before a
        // save.
        folder.createDirectory();
    }

    ~ProjectBenchData() { folder.deleteRecursively(); }

    SxRef<SxImageRgbaBytes> original = makeSxRef<SxImageRgbaBytes> (photoWidth, photoHeight);
    LayerManager manager;
    ColorHistoryAddon colours;
    juce::File folder = juce::File::createTempFile ("project-bench");
    juce::File project = folder.getChildFile ("bench.cvp");
};

ProjectBenchData& data()
{
    static ProjectBenchData shared;
    return shared;
}

void saveOnce()
{
    auto& d = data();
    const auto result = projectfiles::saveProject (d.project, d.manager, d.colours, *d.original, { 300.0, 300.0 });
    if (result.failed())
        std::abort();
}
} // namespace

static void BM_ProjectSave_6000x4000 (benchmark::State& state)
{
    saveOnce(); // untimed: first touch of the buffers
    for (auto _ : state)
        saveOnce();
    // Decimal megabytes: a file of 25,000,000 bytes shows as 25.
    state.counters["fileMB"] = (double) data().project.getSize() / 1.0e6;
}
BENCHMARK (BM_ProjectSave_6000x4000)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

static void BM_ProjectOpen_6000x4000 (benchmark::State& state)
{
    if (! data().project.existsAsFile())
        saveOnce();
    benchmark::DoNotOptimize (projectfiles::readProjectFile (data().project).original.get()); // untimed
    for (auto _ : state)
    {
        // The contents are released at the end of each iteration, so the time includes freeing the
        // decoded picture.
        const auto contents = projectfiles::readProjectFile (data().project);
        if (contents.original == nullptr)
            std::abort();
        benchmark::DoNotOptimize (contents.original->pixels);
    }
}
BENCHMARK (BM_ProjectOpen_6000x4000)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

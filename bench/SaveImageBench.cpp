// "Save Image" of a 6000 x 4000 photograph (24 MP), end to end, as the user
// meets it: one benchmark from the command to the file on disk, not a sum of
// warmed stages. Budget: 3 s, the first save of the process included.
//
// The session is the product's main component, made and started the way a
// batch run makes it (headless: no window, DISPLAY=none; the render and the
// write still run behind their activity panels and the message loop that the
// application runs), with a fresh home folder. In it, as a user would:
//   - a grey photograph-like JPEG that the benchmark writes first is opened
//     through the opener (decode, EXIF, working image, default stack);
//   - the built-in style "Paint Mossy Colors" is chosen in the style browser
//     (the background effect in black and white with grain and texture, two
//     auto-paint layers);
//   - a paint layer and a colourise layer are added from the layer prototypes
//     and given strokes across the working image, as if painted;
//   - the preview render is let finish.
// "Save Image" is then ImageSaver::saveImage, which is all the command does
// (GenericAppComponent::saveImage after the menu's short timer) and which
// returns the outcome checked here: the chooser (answering a .jpg path), the
// full-resolution render of the stack, putting it over white, the JPEG encode
// with the photograph's metadata, and the write through a temporary file.
//
//   SaveImage/24MP/first   the process's first save (Iterations 1): nothing of
//                          the full-size render or the encoder has run before.
//                          Run the binary with --benchmark_filter=SaveImage so
//                          no other benchmark warms the process first.
//   SaveImage/24MP         the steady state, after the first save.
//   SaveImage/24MP/render  the full-size render alone (renderHiRes) and
//   SaveImage/24MP/write   the write alone (over white, encode, write): where
//                          the time of a save goes, not a substitute for it.
//
// Times are wall time; the CPU column is that of every thread of the process.
// The processor count is the system's (benchmarks earlier in this binary pin
// it to one through the test seam; this file undoes that). The content
// container is the one this build packs, or the one in CORVELLA_CONTENT_FOLDER;
// without one the benchmark refuses to run: the background effect would skip
// its texture.
// No other library does this job, so there is no peer here; the JPEG encoder's
// own pair is in ImageFilesBench.cpp and DocumentPipelineBench.cpp.
//
// Counters per save: sysCpuMs (kernel time of all threads), minorFaults (first
// touches of fresh pages), imageAllocations (image buffers made),
// reusedBlocks (of those, the ones given a block that an earlier stage of the
// same render gave back) and freshLargeMB (megabytes of large image blocks taken
// fresh from the system). Within one save the full-size render hands its
// photograph-sized blocks from stage to stage; what it keeps at the end goes
// back to the system, so every save starts with fresh pages, which the kernel
// zeroes on first touch.
#include "BenchContent.h"
#include "AllocationCounter.h"
#include "BenchPictures.h"
#include "BrushStack.h"

#include "app/CorvellaAppComponent.h"
#include "app/document/ImageDocument.h"
#include "app/files/FileChoosers.h"
#include "app/render/RenderThread.h"
#include "app/render/ThreadedActivityWindow.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/MainComponentStyles.h"
#include "core/ContentContainer.h"
#include "core/ImageFileWriting.h"
#include "core/PlatformQueries.h"
#include "core/SxImageMemory.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxRandom.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/stack/LayerManager.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int photoWidth = 6000, photoHeight = 4000;
const char* const styleName = "Paint Mossy Colors.pre";

/** The "Save Image Location" dialog, answered with the same file every time
    (the real dialog would ask before replacing it; the user says yes). */
struct SaveToFile final : FileChoosers
{
    explicit SaveToFile (juce::File f) : target (std::move (f)) {}
    juce::String chooseImageToOpen() override { return {}; }
    juce::String chooseImageToSave (const juce::File&) override { return target.getFullPathName(); }
    juce::String chooseProjectToOpen (const juce::String&) override { return {}; }
    juce::String chooseProjectToSave (const juce::String&, const juce::File&) override { return {}; }
    juce::File target;
};

/** Writes the grey photograph a user would open: photograph-like detail
    (edges, texture, grain), 300 dpi. */
juce::Result writePhotograph (const juce::File& file)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (photoWidth, photoHeight);
    if (photo == nullptr || ! photo->hasPixels())
        return juce::Result::fail ("no memory for the photograph");
    for (int y = 0; y < photoHeight; ++y)
    {
        auto* row = photo->getLineWords (y);
        for (int x = 0; x < photoWidth; ++x)
        {
            const auto c = benchpictures::photoLikePixel (x, y, photoWidth, photoHeight);
            const auto grey = (juce::uint8) ((c[0] * 77 + c[1] * 150 + c[2] * 29) >> 8);
            row[x] = makeSxColour (255, grey, grey, grey);
        }
    }
    ImageFileMetadata metadata;
    metadata.resolutionX = metadata.resolutionY = 300.0f;
    return writeImageFile (file, *photo, metadata);
}

/** Runs the message loop until no render thread and no activity worker is left. */
void waitUntilIdle()
{
    constexpr int sliceMs = 5, settleSlices = 20;
    int idleSlices = 0;
    while (idleSlices < settleSlices)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMs);
        const bool busy = RenderThread::getCurrent() != nullptr || ThreadedActivityWindow::isAnyWorkerRunning();
        idleSlices = busy ? 0 : idleSlices + 1;
    }
}

/** The application with the photograph open and styled, ready to save. */
struct Session
{
    Session()
    {
        folder.deleteRecursively();
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        // As a headless batch run: nothing here opens a display.
        ::setenv ("DISPLAY", "none", 1);
        benchcontent::useBuiltContent();
        if (! getContentContainerFile().existsAsFile())
        {
            error = "no content container: set CORVELLA_CONTENT_FOLDER to the folder of CorvellaPro.bin";
            return;
        }
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

        if (auto written = writePhotograph (photoFile); written.failed())
        {
            error = "could not write the photograph: " + written.getErrorMessage();
            return;
        }

        seedSharedRandom (31);
        seedThreadRandom (31);
        main = std::make_unique<CorvellaAppComponent>();
        main->setStartCommandLine ({});
        main->parentLookup = [] { return juce::String ("/usr/bin/bash"); };
        main->initialise();
        main->setFileChoosers (std::make_unique<SaveToFile> (savedFile));

        const auto openStart = juce::Time::getMillisecondCounterHiRes();
        if (auto opened = main->getImageDocument().getOpener().openImage (photoFile.getFullPathName(), false); opened.failed())
        {
            error = "could not open the photograph: " + opened.getErrorMessage();
            return;
        }
        openMs = juce::Time::getMillisecondCounterHiRes() - openStart;
        waitUntilIdle();

        if (! applyStyle() || ! addPaintedLayers())
            return;
        waitUntilIdle();
        ready = true;
    }

    ~Session()
    {
        if (main != nullptr)
            for (auto* layer : main->getLayerManager()->getLayers())
                layer->removeControls();
        main.reset();
        gui.reset();
        folder.deleteRecursively();
    }

    /** Chooses the style in the browser and lets its timer apply it. */
    bool applyStyle()
    {
        auto style = builtincontent::getEffectPresetFolder().getChildFile (styleName);
        if (! style.existsAsFile())
            builtincontent::installEffectPresets (true);
        if (! style.existsAsFile())
        {
            error = "the built-in style is missing: " + style.getFullPathName();
            return false;
        }
        auto* manager = main->getLayerManager();
        main->getStyles()->getCallbacks().presetChosen (style.getFullPathName());
        constexpr int sliceMs = 5, maxSlices = 2000;
        for (int i = 0; i < maxSlices && manager->getNumLayers() < 4; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMs);
        int autoLayers = 0;
        for (auto* layer : manager->getLayers())
            autoLayers += dynamic_cast<CorvellaAutoLayer*> (layer) != nullptr ? 1 : 0;
        if (autoLayers == 0)
        {
            error = "the style was not applied";
            return false;
        }
        return true;
    }

    /** A paint layer and a colourise layer from the prototypes, with strokes
        across the working image as the user would have painted them. */
    bool addPaintedLayers()
    {
        Layer* paintType = nullptr;
        Layer* colourType = nullptr;
        for (const auto& group : main->getLayerGroups())
            for (auto* prototype : group.prototypes)
            {
                if (dynamic_cast<CorvellaColorizeLayer*> (prototype) != nullptr)
                    colourType = colourType != nullptr ? colourType : prototype;
                else if (dynamic_cast<CorvellaPaintLayer*> (prototype) != nullptr)
                    paintType = paintType != nullptr ? paintType : prototype;
            }
        if (paintType == nullptr || colourType == nullptr)
        {
            error = "no paint or colourise layer type";
            return false;
        }
        const auto* working = main->getWorkingImage();
        constexpr int strokes = 40, points = 80;
        constexpr float diameter = 36.0f;
        int seed = 5;
        for (auto* type : { colourType, paintType })
        {
            auto* layer = dynamic_cast<CorvellaPaintLayer*> (main->addLayerFromPrototype (type, false));
            if (layer == nullptr)
            {
                error = "a layer could not be added";
                return false;
            }
            layer->getAddon()->strokes = brushstack::wanderingStrokes (strokes, points, working->width, working->height, diameter, seed++);
            if (type == colourType)
                for (auto& stroke : layer->getAddon()->strokes)
                    stroke.strokeStyle = stroke.strokeStyle == 1 ? 1 : 2; // colourise, or erase
            layer->strokesDirty = true;
        }
        main->getLayerManager()->markAllNeedRender();
        main->requestFullRender();
        return true;
    }

    /** The command; false (with the error set) unless the whole picture was written. */
    bool save()
    {
        auto outcome = main->getImageDocument().getSaver().saveImage();
        ++saves;
        if (! outcome.written || outcome.width != photoWidth || outcome.height != photoHeight)
        {
            error = "the save failed: " + outcome.result.getErrorMessage();
            return false;
        }
        return true;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvella-bench-save-image");
    juce::File photoFile = folder.getChildFile ("photograph.jpg");
    juce::File savedFile = folder.getChildFile ("coloured.jpg");
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<CorvellaAppComponent> main;
    juce::String error;
    bool ready = false;
    int saves = 0;
    double openMs = 0.0;
};

Session& session()
{
    static Session s;
    return s;
}

/** The session, or null after telling the benchmark why there is none. */
Session* readySession (benchmark::State& state)
{
    // The application's own processor count, whatever ran before in this binary.
    setCpuCountSourceForTesting (nullptr);
    auto& s = session();
    if (! s.ready)
    {
        state.SkipWithError (s.error.toRawUTF8());
        return nullptr;
    }
    return &s;
}

/** The kernel's share of a save: system CPU time of all threads, nearly all of
    it spent faulting in and zeroing the fresh pages of the full-size images
    the render allocates, and the number of those first touches (minor faults). */
struct KernelShare
{
    KernelShare() { getrusage (RUSAGE_SELF, &start); }
    const juce::int64 pixelAllocationsBefore = sximage::getPixelAllocationCount();
    const juce::int64 reusedBefore = sximage::getPixelReuseCount();
    const juce::int64 freshBytesBefore = sximage::getFreshLargeBlockBytes();

    void report (benchmark::State& state) const
    {
        rusage end {};
        getrusage (RUSAGE_SELF, &end);
        const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        const auto saves = (double) std::max<benchmark::IterationCount> (1, state.iterations());
        state.counters["sysCpuMs"] = (seconds (end.ru_stime) - seconds (start.ru_stime)) * 1000.0 / saves;
        state.counters["minorFaults"] = (double) (end.ru_minflt - start.ru_minflt) / saves;
        // Every image buffer the save made (any size), each a fresh allocation.
        state.counters["imageAllocations"] = (double) (sximage::getPixelAllocationCount() - pixelAllocationsBefore) / saves;
        // Of those, the ones served from a block an earlier stage of the save gave back.
        state.counters["reusedBlocks"] = (double) (sximage::getPixelReuseCount() - reusedBefore) / saves;
        // Megabytes of large image blocks taken fresh from the system, each page a first touch.
        state.counters["freshLargeMB"] = (double) (sximage::getFreshLargeBlockBytes() - freshBytesBefore) / 1.0e6 / saves;
    }

    rusage start {};
};

void reportFile (benchmark::State& state, const Session& s)
{
    state.counters["fileMB"] = (double) s.savedFile.getSize() / 1.0e6;
    state.counters["layers"] = s.main->getLayerManager()->getNumLayers();
}

void saveImageFirst (benchmark::State& state)
{
    auto* s = readySession (state);
    if (s == nullptr)
        return;
    if (s->saves != 0)
    {
        state.SkipWithError ("this process has saved before: run SaveImage/24MP/first on its own, first");
        return;
    }
    state.counters["openMs"] = s->openMs;
    double wallMs = 0, cpuMs = 0;
    const KernelShare kernel;
    for (auto _ : state)
    {
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = processCpuSeconds();
        if (! s->save())
            state.SkipWithError (s->error.toRawUTF8());
        wallMs = juce::Time::getMillisecondCounterHiRes() - wallStart;
        cpuMs = (processCpuSeconds() - cpuStart) * 1000.0;
    }
    kernel.report (state);
    state.counters["firstSaveWallMs"] = wallMs;
    state.counters["firstSaveAllThreadsCpuMs"] = cpuMs;
    reportFile (state, *s);
}

void saveImage (benchmark::State& state)
{
    auto* s = readySession (state);
    if (s == nullptr)
        return;
    // The first save of the process is the benchmark above, not this one.
    if (! s->save())
    {
        state.SkipWithError (s->error.toRawUTF8());
        return;
    }
    const KernelShare kernel;
    for (auto _ : state)
        if (! s->save())
            state.SkipWithError (s->error.toRawUTF8());
    kernel.report (state);
    reportFile (state, *s);
}

/** The two calls of a save, each alone: the full-size render, or the write. */
void saveImageStage (benchmark::State& state, bool render)
{
    auto* s = readySession (state);
    if (s == nullptr)
        return;
    auto rendered = s->main->renderHiRes (true);
    if (rendered == nullptr)
    {
        state.SkipWithError ("the render failed");
        return;
    }
    const auto& metadata = s->main->getImageDocument().getPicture().metadata;
    const KernelShare kernel;
    for (auto _ : state)
    {
        if (render)
        {
            benchmark::DoNotOptimize (s->main->renderHiRes (true).get());
            continue;
        }
        // The write puts the render over white in place, as the save does with its own render.
        state.PauseTiming();
        auto copy = rendered->clone();
        state.ResumeTiming();
        if (ImageSaver::writePicture (s->savedFile, *copy, metadata).failed())
            state.SkipWithError ("the write failed");
    }
    kernel.report (state);
    reportFile (state, *s);
}

void saveImageRender (benchmark::State& state) { saveImageStage (state, true); }
void saveImageWrite (benchmark::State& state) { saveImageStage (state, false); }
} // namespace

BENCHMARK (saveImageFirst)->Name ("SaveImage/24MP/first")->Iterations (1)->Repetitions (1)->Unit (benchmark::kMillisecond)
    ->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (saveImage)->Name ("SaveImage/24MP")->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (saveImageRender)->Name ("SaveImage/24MP/render")->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (saveImageWrite)->Name ("SaveImage/24MP/write")->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

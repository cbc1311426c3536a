// One 6000 x 4000 48-bit RGB picture (24 MP, 16-bit samples) through the whole
// hand-over chain of a replay, stage by stage, as the plug-in and the
// application run it (files in a temporary local application-data folder):
//
//   HandOverChain/24MP/0 plug-in write: the request written to the image file
//   HandOverChain/24MP/1 application load: the file read, checked, converted to
//     the original and the host mask (what timer 8300 does before the replay)
//   HandOverChain/24MP/2 render: the recorded stack (one background effect) at
//     full size, as the reply renders it
//   HandOverChain/24MP/3 reply: the host's transparency kept, the samples
//     encoded, the reply and the data file written (temporary file and rename)
//   HandOverChain/24MP/4 plug-in copy: the reply read and copied into the
//     host's output rows at the host's stride
//
// Beside these, HandOver/Request6000x4000x48bit/... (HandOverBench.cpp) give the
// plug-in side alone. No other library does this job, so there is no peer to
// measure against. Every benchmark makes one untimed call first; run with
// --benchmark_repetitions=5 and read the medians.
#include "app/CorvellaAppComponent.h"
#include "app/handover/HandOverLoad.h"
#include "app/handover/HandOverReplyWriter.h"
#include "app/handover/HandOverSession.h"
#include "app/startup/HandOverStart.h"
#include "platform/HandOverCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace
{
using platform::HandOverCodec;

constexpr int width = 6000, height = 4000;

platform::HandOverRequest makeRequest()
{
    platform::HandOverRequest request;
    request.name = "Corvella Pro";
    auto& r = request.record;
    r.hiPlane = 2, r.right = width, r.bottom = height, r.imageMode = HandOverCodec::rgb16;
    r.rowBytes = width * 6 + 4;
    request.pixels.resize ((size_t) HandOverCodec::pixelBlockSize (r));
    // A gradient with edges and noise, like a scanned photograph.
    std::mt19937 random (7);
    std::uniform_int_distribution<int> noise (-900, 900);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int v = (x + y) * 32768 / (width + height) + noise (random);
            if (((x / 400) + (y / 400)) % 2 == 0)
                v = v * 3 / 5;
            v = std::clamp (v, 0, 32768);
            auto* p = request.pixels.data() + (std::int64_t) y * r.rowBytes + x * 6;
            for (int c = 0; c < 3; ++c)
                p[2 * c] = (std::uint8_t) v, p[2 * c + 1] = (std::uint8_t) (v >> 8);
        }
    return request;
}

SxPropertySet recordedStyle()
{
    SxPropertySet set;
    set.setValue ("LayerCount", 1);
    set.setValue ("SelectedLayer", 1);
    set.setValue ("ClassName1", "CorvellaBaseEffect");
    set.setValue ("EffectName", "Background Effect");
    return set;
}

/** The application as the plug-in started it, the request loaded and the
    recorded stack in place; made once for all stages. */
struct Chain
{
    Chain()
    {
        folder.createDirectory();
        ::setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        files = std::make_unique<platform::HandOverFiles> (HandOverStart::files());
        writeRequestFile();
        HandOverCodec::writeFlagFile (files->flag);

        main = std::make_unique<CorvellaAppComponent>();
        main->setStartCommandLine ("photoshop ");
        main->parentLookup = [] { return juce::String(); };
        main->initialise();
        main->threadedRenderSuppressed = true;
        main->GenericAppComponent::initialiseComplete();
        main->getDeferredWork().stop (DeferredWork::loadHandOverImage);
        main->loadHandOverImage();
        main->getLayerManager()->restoreDocument (recordedStyle(), main.get(), nullptr);
    }
    ~Chain()
    {
        main.reset();
        folder.deleteRecursively();
    }

    void writeRequestFile()
    {
        files->image.deleteFile();
        juce::FileOutputStream out (files->image);
        HandOverCodec::writeRequest (out, request);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder = juce::File::createTempFile ("corvella-handover-chain");
    platform::HandOverRequest request = makeRequest();
    std::unique_ptr<platform::HandOverFiles> files;
    std::unique_ptr<CorvellaAppComponent> main;
};

Chain& chain()
{
    static Chain instance;
    return instance;
}

void handOverChain (benchmark::State& state)
{
    auto& c = chain();
    const int stage = (int) state.range (0);
    SxRef<SxImageRgbaBytes> render;
    platform::HandOverReply reply;
    std::vector<std::uint8_t> hostOutput;
    const std::int64_t outStride = width * 6 + 12;
    if (c.main->getOriginalImage() == nullptr)
    {
        state.SkipWithError ("the request did not load");
        return;
    }
    if (stage >= 3)
        render = c.main->renderHiRes (true);
    if (stage >= 3 && render == nullptr)
    {
        state.SkipWithError ("the render failed");
        return;
    }
    if (stage == 4)
    {
        hostOutput.resize ((size_t) (outStride * height));
        c.main->convertForHandOver (*render->clone(), reply.pixels);
        reply.name = "Corvella Pro";
        HandOverReplyWriter::write (*c.files, reply);
    }

    const auto once = [&] {
        switch (stage)
        {
            case 0:
                c.writeRequestFile();
                break;
            case 1:
            {
                HandOverLoad::Request loaded;
                HandOverLoad::readRequest (c.files->image, loaded);
                benchmark::DoNotOptimize (loaded.picture.get());
                break;
            }
            case 2:
                benchmark::DoNotOptimize (c.main->renderHiRes (true).get());
                break;
            case 3:
            {
                auto copy = render->clone(); // the reply works on the render it is given
                platform::HandOverReply out;
                c.main->convertForHandOver (*copy, out.pixels);
                out.name = "Corvella Pro";
                c.main->writeActionData (out);
                HandOverReplyWriter::write (*c.files, out);
                break;
            }
            default:
            {
                platform::HandOverReply back;
                juce::FileInputStream in (c.files->image);
                HandOverCodec::readReply (in, c.request.record, back);
                HandOverCodec::copyReply (c.request.record, back.pixels, hostOutput.data(), outStride, nullptr, 0, nullptr);
                break;
            }
        }
    };
    if (stage == 1)
        c.writeRequestFile();
    once();
    for (auto _ : state)
        once();
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) c.request.pixels.size());
}
} // namespace

BENCHMARK (handOverChain)->Name ("HandOverChain/24MP")->DenseRange (0, 4)->Unit (benchmark::kMillisecond)
    ->Iterations (3)->Repetitions (5)->ReportAggregatesOnly (true);

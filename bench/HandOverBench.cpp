/*
 * Times the hand-over codec on one large synthetic picture, in memory, through a temporary file,
 * and on the reply side. The three benchmarks share a single request, built on first use and only
 * read after that. Each wraps its work in a lambda that runs once before the timed loop, so
 * buffers have already grown to size when the clock starts.
 */
#include "platform/HandOverCodec.h"

#include <benchmark/benchmark.h>

#include <random>

// One 6000 × 4000 48-bit RGB picture handed over: the request written and read
// back (through memory, then through a file as the plug-in and the application
// do), and a reply converted from application pixels and copied into a host
// buffer at a different stride. No other library does this job, so there is no
// peer to measure against.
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
    // Four bytes of padding make a row 36,004 bytes, so code that takes rows as packed shows up.
    // The record must be filled in before pixelBlockSize reads it.
    r.rowBytes = width * 6 + 4;
    request.pixels.resize ((size_t) HandOverCodec::pixelBlockSize (r));
    // A gradient with noise, like a scanned photograph.
    std::mt19937 random (7);
    std::uniform_int_distribution<int> noise (-600, 600);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
        {
            // x counts samples, so x / 3 is the pixel: its three samples share the gradient but
            // draw separate noise. Full scale is 32768, not 65535.
            const int v = std::clamp ((x / 3 + y) * 32768 / (width + height) + noise (random), 0, 32768);
            auto* p = request.pixels.data() + (std::int64_t) y * r.rowBytes + x * 2;
            // Low byte first: 32768 is stored as 0, 128.
            p[0] = (std::uint8_t) v, p[1] = (std::uint8_t) (v >> 8);
        }
    return request;
}

const platform::HandOverRequest& sharedRequest()
{
    static const auto request = makeRequest();
    return request;
}

void writeAndReadInMemory (benchmark::State& state)
{
    const auto& request = sharedRequest();
    juce::MemoryOutputStream out ((size_t) request.pixels.size() + 4096);
    platform::HandOverRequest back;
    const auto once = [&] {
        out.reset();
        HandOverCodec::writeRequest (out, request);
        // false makes the stream read out's memory without a copy, so out must not change while in
        // is in use.
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        HandOverCodec::readRequest (in, back);
    };
    once();
    for (auto _ : state)
        once();
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) request.pixels.size() * 2);
}

void writeAndReadThroughFile (benchmark::State& state)
{
    const auto& request = sharedRequest();
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (".QeltImg.bench");
    platform::HandOverRequest back;
    const auto once = [&] {
        // FileOutputStream appends to an existing file, so the last pass's file has to go first.
        file.deleteFile();
        {
            // The inner scope closes the stream, flushing its buffer before the file is read.
            juce::FileOutputStream out (file);
            HandOverCodec::writeRequest (out, request);
        }
        juce::FileInputStream in (file);
        HandOverCodec::readRequest (in, back);
    };
    once();
    for (auto _ : state)
        once();
    file.deleteFile();
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) request.pixels.size() * 2);
}

void convertAndCopyReply (benchmark::State& state)
{
    const auto& request = sharedRequest();
    std::vector<std::uint8_t> argb, reply;
    HandOverCodec::decodePixels (request.record, request.pixels, argb);
    // 36,012 bytes against the record's 36,004, so the copy has to go row by row.
    const std::int64_t outStride = width * 6 + 12;
    std::vector<std::uint8_t> hostOutput ((size_t) (outStride * height));
    const auto once = [&] {
        HandOverCodec::encodePixels (request.record, argb, reply);
        HandOverCodec::copyReply (request.record, reply, hostOutput.data(), outStride, nullptr, 0, nullptr);
    };
    once();
    for (auto _ : state)
        once();
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) request.pixels.size());
}
} // namespace

BENCHMARK (writeAndReadInMemory)->Name ("HandOver/Request6000x4000x48bit/WriteReadMemory")->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (writeAndReadThroughFile)->Name ("HandOver/Request6000x4000x48bit/WriteReadFile")->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (convertAndCopyReply)->Name ("HandOver/Reply6000x4000x48bit/EncodeAndCopy")->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

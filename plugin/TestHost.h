#pragma once

#include "plugin/HostInterface.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testhost
{
/** A picture as the host holds it: planes interleaved, rows packed. */
struct HostImage
{
    int mode = 3, planes = 3, width = 0, height = 0;
    std::vector<std::uint8_t> samples;
    /** Host selection, width × height bytes (255 selected); empty for none. */
    std::vector<std::uint8_t> selection;
    hostapi::Rect16 selectionBounds {};

    int sampleBytes() const { return mode == 10 || mode == 11 ? 2 : 1; }
    std::int64_t rowSize (int planeCount) const { return (std::int64_t) width * planeCount * sampleBytes(); }
    std::uint8_t* pixel (int x, int y) { return samples.data() + ((std::int64_t) y * width + x) * planes * sampleBytes(); }
    const std::uint8_t* pixel (int x, int y) const { return samples.data() + ((std::int64_t) y * width + x) * planes * sampleBytes(); }
};

/** How the host behaves; every field has the plain host's default. */
struct HostOptions
{
    int inputPadding = 3, outputPadding = 7, maskPadding = 5; // extra bytes per row
    int maxPlanes = 8;                    // requests for more planes are refused
    int failAdvanceOnCall = 0;            // the n-th advanceState call fails (0: never)
    std::int16_t advanceError = -30100;   // what a refused or failed request answers
    bool failAllocations = false;
    bool omitDisplayPixels = false;
    bool offerDescriptorSuites = true;
    std::int16_t playInfo = hostapi::dialogDisplay;
    std::optional<std::string> recordedAction; // the descriptor's 'aeSA' text
    /** Asked whenever the plug-in polls for a cancel. */
    std::function<bool()> abortRequested;
    /** Whether the host lets the plug-in show its own wait window, and the
        host's window (an X11 Window id, 0 for none) the window belongs to. */
    bool watchWindow = false;
    std::uint64_t hostWindow = 0;
};

/** Loads the plug-in library with dlopen and drives it as a host would. */
class TestHost
{
public:
    explicit TestHost (const juce::File& library);
    ~TestHost();

    bool isLoaded() const { return handle != nullptr && pluginMain != nullptr; }
    void* symbol (const char* name) const;

    HostImage image;
    HostOptions options;

    /** About, parameters, prepare, start, the continue loop and finish; the result code. */
    std::int16_t runFilter();

    // The single steps, for tests that look between them.
    void prepareRecord();
    std::int16_t about();
    std::int16_t call (std::int16_t selector);
    bool requestPending() const;

    hostapi::FilterRecord record {};
    hostapi::DescriptorParameters descriptorParameters {};
    hostapi::PlatformData platformData {};
    int advanceCalls = 0;
    int pluginProcMessages = 0;

    /** The 'aeSA' text of the descriptor the plug-in left, if any. */
    std::optional<std::string> descriptorText() const;

    /** The handles the plug-in holds at the moment (none should leak). */
    int liveHandles() const;

private:
    std::int16_t advance();
    void commitOutput();

    void* handle = nullptr;
    PluginMainFunction pluginMain = nullptr;
    std::intptr_t data = 0;
    hostapi::HandleProcs handleProcs {};
    hostapi::ReadDescriptorProcs readProcs {};
    hostapi::WriteDescriptorProcs writeProcs {};

    std::vector<std::uint8_t> inBuffer, outBuffer, maskBuffer;
    hostapi::Rect16 lastOutRect {};
    int lastOutLo = 0, lastOutHi = -1;

    friend struct HostCallbacks;
    JUCE_DECLARE_NON_COPYABLE (TestHost)
};
} // namespace testhost

#pragma once

#include "platform/HandOverCodec.h"
#include "platform/Processes.h"
#include "plugin/HostInterface.h"

#include <optional>
#include <string>

#define CORVELLA_PLUGIN_EXPORT extern "C" __attribute__ ((visibility ("default")))

CORVELLA_PLUGIN_EXPORT void PluginMain (std::int16_t selector, void* record, std::intptr_t* data, std::int16_t* result);
CORVELLA_PLUGIN_EXPORT std::intptr_t PluginProc (void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

namespace corvellaplugin
{
/** Kept in the host's globals handle between the selectors of one run. */
struct Globals
{
    static constexpr std::uint32_t expectedMagic = 0x43504c47; // identifies a block we initialised
    std::uint32_t magic;
    std::int32_t actionLength;
    std::uint8_t resultReady;
};

/** What the library keeps between calls while the host keeps it loaded. */
struct PluginState
{
    std::int16_t* result = nullptr;
    hostapi::FilterRecord* record = nullptr;
    void* basicSuite = nullptr;
    Globals* globals = nullptr;

    std::optional<platform::HandOverFiles> files;
    juce::File executable;

    // The recorded settings taken from the host's descriptor, and those of the reply.
    std::optional<std::string> descriptorAction, replyAction;

    // The run in progress: the request as written, the flag file held locked,
    // and the application this run started.
    platform::HandOverImageRecord request;
    int flagLock = -1;
    platform::StartedProcess application;

    // The wait procedure's state.
    bool running = false, cancelled = false, diedBySignal = false;
    bool dialogEnded = false;
    std::intptr_t dialogValue = 0;

    void setResult (std::int16_t code) const
    {
        if (result != nullptr)
            *result = code;
    }
};

PluginState& state();

/** Product name carried at the head of the request. */
inline constexpr const char* productName = "Corvella Pro";

// The wait while the application edits the picture (HandOverWatch.cpp).
void runHandOverDialog();

/** Ends the application this run started, if it still runs (only that pid). */
void endStartedApplication();

// The host's scripting descriptor (DescriptorText.cpp).
bool readActionFromDescriptor (hostapi::FilterRecord&, PluginState&);
void recordActionInDescriptor (hostapi::FilterRecord&, PluginState&);
} // namespace corvellaplugin

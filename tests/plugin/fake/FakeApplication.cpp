#include "platform/HandOverCodec.h"
#include "platform/HandOverEnd.h"
#include "platform/SpecialFolders.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

// Stands in for the application at the plug-in's install location. What it does
// comes from CORVELLA_FAKE_BEHAVIOUR:
//   reply (default) the application's side of a run: read the request, invert
//                   the colours, write the reply through a temporary file and a
//                   rename, then the data file, and quit
//   quit            quit without applying (no data file)
//   fail            exit with status 3 without applying
//   crash           write a reply and the data file, then die by a signal
//   ended           write a reply and the data file, then exit with the status
//                   of a run ended from outside (platform/HandOverEnd.h)
//   slow            wait a minute, then quit without applying
//   late            wait a second and a half, then reply as above
//   held            wait until a file "go" appears in the log folder (a minute
//                   at most), then reply as above
// With CORVELLA_FAKE_LOG naming a folder, it records there its arguments, its
// pid and copies of the hand-over files as it found them.

namespace
{
using platform::HandOverCodec;

juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

void record (const juce::File& log, const juce::String& name, const juce::String& text)
{
    if (log != juce::File())
        log.getChildFile (name).replaceWithText (text);
}

int reply (const platform::HandOverFiles& files, bool thenCrash)
{
    platform::HandOverRequest request;
    {
        juce::FileInputStream in (files.image);
        if (in.failedToOpen() || HandOverCodec::readRequest (in, request).failed())
            return 174;
    }
    files.image.deleteFile();

    std::vector<std::uint8_t> argb;
    if (HandOverCodec::decodePixels (request.record, request.pixels, argb).failed())
        return 5;
    for (size_t i = 0; i < argb.size(); i += 4)
        for (size_t c = 1; c < 4; ++c)
            argb[i + c] = (std::uint8_t) (255 - argb[i + c]);

    platform::HandOverReply answer;
    answer.name = "Corvella Pro";
    answer.actionText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<actionData EffectName=\"Invert\"/>\n";
    if (HandOverCodec::encodePixels (request.record, argb, answer.pixels).failed())
        return 6;
    juce::MemoryOutputStream bytes;
    if (HandOverCodec::writeReply (bytes, answer).failed()
        || HandOverCodec::replaceFileAtomically (files.image, bytes.getMemoryBlock()).failed())
        return 7;
    files.data.deleteFile();
    if (! HandOverCodec::writeFlagFile (files.data))
        return 8;
    if (thenCrash)
        std::abort();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto behaviour = environment ("CORVELLA_FAKE_BEHAVIOUR");
    const auto logPath = environment ("CORVELLA_FAKE_LOG");
    const juce::File log = juce::File::isAbsolutePath (logPath) ? juce::File (logPath) : juce::File();
    const auto files = platform::HandOverFiles::inLocalApplicationData();

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add ("[" + juce::String (argv[i]) + "]");
    record (log, "arguments.txt", arguments.joinIntoString (" "));
    record (log, "pid.txt", juce::String (getpid()));
    if (log != juce::File())
        for (const auto& file : { files.image, files.flag, files.actionData, files.data })
            if (file.existsAsFile())
                file.copyFileTo (log.getChildFile (file.getFileName()));

    if (behaviour == "slow")
    {
        std::this_thread::sleep_for (std::chrono::seconds (60));
        return 0;
    }

    // The application refuses to start for anything but a host's launch.
    if (argc != 2 || juce::String (argv[1]) != "photoshop ")
        return 2;
    if (! files.flag.existsAsFile() || ! files.image.existsAsFile())
        return 174;

    if (behaviour == "late")
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    if (behaviour == "held")
        for (int waited = 0; waited < 60000 && ! log.getChildFile ("go").existsAsFile(); waited += 20)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    if (behaviour == "quit")
        return 0;
    if (behaviour == "fail")
        return 3;
    const int status = reply (files, behaviour == "crash");
    return status == 0 && behaviour == "ended" ? platform::HandOverEnd::endedStatus : status;
}

#pragma once

#include "LoopbackServer.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "core/SxPropertyValues.h"
#include "core/imageformats/PngImageFormat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <functional>
#include <map>

namespace servicetest
{
/** PNG bytes of a plain picture. */
inline std::string pngBytes (int width, int height, juce::Colour colour = juce::Colours::orange)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    PngImageFormat png;
    juce::MemoryOutputStream out;
    png.writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** A property set's XML text, as a server or a stored file carries it. */
inline std::string propertyXml (const std::map<juce::String, juce::var>& values)
{
    SxPropertyValues set;
    for (const auto& [key, value] : values)
        set.setValue (key, value);
    return set.createXml ("PROPERTIES")->toString().toStdString();
}

/** Runs the message loop until the condition holds or the time is up; the
    condition's last answer. The default is generous: a loaded machine may be
    slow to run a worker or deliver a post, and a met condition ends it at once. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        testsupport::pumpMessages (10);
    }
    return true;
}

/** An answer held back until the server stops or releases it
    (LoopbackServer::releaseHeldAnswers): nothing but the client ends the wait. */
constexpr int answerHeldMs = 10 * 60 * 1000;

inline testsupport::LoopbackServer::Answer ok (const std::string& body, const std::string& type = "text/plain")
{
    testsupport::LoopbackServer::Answer a;
    a.body = body;
    a.contentType = type;
    return a;
}

inline testsupport::LoopbackServer::Answer status (int code, const std::string& body = {})
{
    testsupport::LoopbackServer::Answer a;
    a.status = code;
    a.body = body;
    return a;
}
} // namespace servicetest

#pragma once

#include "app/services/ServiceFiles.h"
#include "core/SxPropertyValues.h"
#include "core/net/HttpClient.h"

#include <atomic>

/** The limits of the online services' requests: a service's small text
    answers and its pictures, each with explicit time-outs and a cancel flag
    that the service's owner sets before it waits for the worker. */
namespace servicefetch
{
constexpr long connectTimeoutMs = 10 * 1000;
constexpr long totalTimeoutMs = 30 * 1000;
/** A list or an item's data is a few lines of text. */
constexpr size_t largestText = 256 * 1024;
/** A picture shown at 512 pixels at most. */
constexpr size_t largestPicture = 16 * 1024 * 1024;

inline net::HttpOptions options (const std::atomic<bool>* cancel, size_t cap)
{
    net::HttpOptions o;
    o.connectTimeoutMs = connectTimeoutMs;
    o.totalTimeoutMs = totalTimeoutMs;
    o.maxResponseBytes = cap;
    o.cancel = cancel;
    return o;
}

/** An item's property set from its address; false when the address is empty,
    the request failed or the answer is not a property set. Any thread. */
inline bool fetchPropertySet (const juce::String& url, const net::HttpOptions& options, SxPropertyValues& set)
{
    if (url.isEmpty())
        return false;
    const auto answer = net::httpGet (url.toStdString(), options);
    if (! answer.succeeded())
        return false;
    return servicefiles::readPropertySet (servicefiles::textFromBody (answer.body), set);
}

/** The picture at url, downloaded within largestPicture and decoded; the null
    image when the request or the decoding failed. Any thread. */
inline juce::Image fetchPicture (const juce::String& url, const net::HttpOptions& options)
{
    auto picture = options;
    picture.maxResponseBytes = largestPicture;
    const auto answer = net::httpGet (url.toStdString(), picture);
    if (! answer.succeeded())
        return {};
    return servicefiles::decodePictureBytes (answer.body);
}
} // namespace servicefetch

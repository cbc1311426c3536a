#include "platform/HandOverCodec.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>

// A hand-over request the application accepts must write back to bytes that
// read as the same request, and the head read alone (what the application
// checks before it commits to a hand-over) must agree with the full read. The
// reply written for an accepted request reads back equal, and the samples
// survive decoding and encoding (within the 16-bit table's one level).
namespace
{
using platform::HandOverCodec;

bool sameRequest (const platform::HandOverRequest& a, const platform::HandOverRequest& b)
{
    return a.name == b.name && a.hasActionText == b.hasActionText && a.actionText == b.actionText && a.record == b.record
        && a.pixels == b.pixels && a.mask == b.mask;
}

juce::MemoryBlock written (const platform::HandOverRequest& request)
{
    juce::MemoryOutputStream out;
    if (HandOverCodec::writeRequest (out, request).failed())
        __builtin_trap(); // an accepted request must write
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    platform::HandOverRequest request;
    {
        juce::MemoryInputStream in (data, size, false);
        if (HandOverCodec::readRequest (in, request).failed())
            return 0;
    }

    // The head read agrees with the full read: the same name, and a stored
    // action length (terminator included) that is zero exactly for an
    // interactive edit and holds the text the full read took.
    const auto checkHeader = [&request] (const void* bytes, std::size_t count)
    {
        juce::MemoryInputStream in (bytes, count, false);
        std::string name;
        std::int32_t actionLength = -1;
        if (HandOverCodec::readRequestHeader (in, name, actionLength).failed() || name != request.name
            || (actionLength > 0) != request.hasActionText || (std::int64_t) request.actionText.size() > actionLength)
            __builtin_trap();
        return actionLength;
    };
    checkHeader (data, size);

    // write → read gives the same request, and writing that gives the same bytes.
    const auto bytes = written (request);
    platform::HandOverRequest again;
    {
        juce::MemoryInputStream in (bytes, false);
        if (HandOverCodec::readRequest (in, again).failed() || ! sameRequest (request, again) || in.getNumBytesRemaining() != 0)
            __builtin_trap();
    }
    if (written (again) != bytes)
        __builtin_trap();
    // What is written stores the text and its terminator.
    if (checkHeader (bytes.getData(), bytes.getSize()) != (request.hasActionText ? (std::int32_t) request.actionText.size() + 1 : 0))
        __builtin_trap();

    // The samples: request → application pixels → reply block → pixels, unchanged
    // in the 8-bit modes. The 16-bit table (x·255/32768 down, v·128.5 or v·128 up)
    // may give one level less: 128 goes out as 16448 and comes back as 127.
    std::vector<std::uint8_t> argb, encoded, decodedAgain;
    if (HandOverCodec::decodePixels (request.record, request.pixels, argb).failed()
        || HandOverCodec::encodePixels (request.record, argb, encoded).failed()
        || HandOverCodec::decodePixels (request.record, encoded, decodedAgain).failed() || decodedAgain.size() != argb.size())
        __builtin_trap();
    const int allowed = HandOverCodec::sampleBytes (request.record.imageMode) == 2 ? 1 : 0;
    for (std::size_t i = 0; i < argb.size(); ++i)
        if (std::abs ((int) decodedAgain[i] - (int) argb[i]) > allowed)
            __builtin_trap();

    // The reply for it: write → read equal.
    platform::HandOverReply reply;
    reply.name = request.name;
    reply.actionText = request.actionText;
    reply.pixels = encoded;
    juce::MemoryOutputStream replyOut;
    if (HandOverCodec::writeReply (replyOut, reply).failed())
        __builtin_trap();
    juce::MemoryInputStream replyIn (replyOut.getData(), replyOut.getDataSize(), false);
    platform::HandOverReply readBack;
    if (HandOverCodec::readReply (replyIn, request.record, readBack).failed() || readBack.name != reply.name
        || readBack.actionText != reply.actionText || readBack.pixels != reply.pixels)
        __builtin_trap();
    return 0;
}

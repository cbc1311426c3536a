#include "platform/HandOverCodec.h"

#include <cstddef>
#include <cstdint>

// Hand-over files come from another process through a shared folder: any bytes
// must be refused or read without a fault, and whatever is accepted must convert.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using platform::HandOverCodec;
    {
        juce::MemoryInputStream in (data, size, false);
        platform::HandOverRequest request;
        if (HandOverCodec::readRequest (in, request).wasOk())
        {
            std::vector<std::uint8_t> argb, pixels;
            if (HandOverCodec::decodePixels (request.record, request.pixels, argb).failed()
                || HandOverCodec::encodePixels (request.record, argb, pixels).failed())
                __builtin_trap();
            if (HandOverCodec::placeMask (request.record, request.mask).size() != argb.size() / 4)
                __builtin_trap();
        }
    }
    {
        // The same bytes as a reply to a small 48-bit request.
        platform::HandOverImageRecord record;
        record.hiPlane = 2, record.right = 4, record.bottom = 3, record.imageMode = HandOverCodec::rgb16, record.rowBytes = 27;
        juce::MemoryInputStream in (data, size, false);
        platform::HandOverReply reply;
        if (HandOverCodec::readReply (in, record, reply).wasOk())
        {
            std::vector<std::uint8_t> out (3 * 30);
            if (HandOverCodec::copyReply (record, reply.pixels, out.data(), 30, nullptr, 0, nullptr).failed())
                __builtin_trap();
        }
    }
    return 0;
}

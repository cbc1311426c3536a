/*
 * Checks the codec that carries a picture, its mask and the settings text between plug-in and
 * application as a stream of bytes. Small builders make a record and a request with known
 * contents, two helpers turn a request into bytes and back, and the tests compare the outcome with
 * worked values or damage the input and expect a refusal. The record ties the parts together: the
 * sizes of the pixel block and the mask follow from it, so several refusals are provoked by
 * letting it disagree with the rest. The round-trip test also saves its streams as seeds for the
 * fuzz targets.
 */
#include "platform/HandOverCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>

using platform::HandOverCodec;
using platform::HandOverImageRecord;
using platform::HandOverReply;
using platform::HandOverRequest;

namespace
{
// The rectangle starts at (2, 1), so code that takes right and bottom for width and height gets
// wrong sizes. The padding makes a row longer than its samples: 5 pixels of 3 one-byte planes give
// 15 + 3 = 18 bytes, and a reader that steps by the packed width drifts from the second row on.
HandOverImageRecord makeRecord (int mode, int planes, int width, int height, int padding = 3)
{
    HandOverImageRecord r;
    r.hiPlane = planes - 1;
    r.left = 2, r.top = 1, r.right = 2 + width, r.bottom = 1 + height;
    r.imageMode = mode;
    r.rowBytes = width * planes * HandOverCodec::sampleBytes (mode) + padding;
    return r;
}

// Takes one pixel in the order alpha, red, green, blue. The 1 × 1 record without padding makes the
// result exactly that pixel's samples, so a test can compare it whole.
std::vector<std::uint8_t> encodeOne (int mode, int planes, std::array<std::uint8_t, 4> argb)
{
    const auto r = makeRecord (mode, planes, 1, 1, 0);
    std::vector<std::uint8_t> pixels;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so works in void
    // functions only.
    EXPECT_TRUE (HandOverCodec::encodePixels (r, { argb.begin(), argb.end() }, pixels).wasOk());
    return pixels;
}

// The reverse of encodeOne: transparency comes last in the samples but goes to the front of the
// decoded pixel.
std::array<std::uint8_t, 4> decodeOne (int mode, int planes, std::vector<std::uint8_t> samples)
{
    const auto r = makeRecord (mode, planes, 1, 1, 0);
    std::vector<std::uint8_t> argb;
    EXPECT_TRUE (HandOverCodec::decodePixels (r, samples, argb).wasOk());
    return { argb[0], argb[1], argb[2], argb[3] };
}

// Low byte first, as the codec stores 16-bit samples: 32768 becomes 0, 128 and 16384 becomes 0,
// 64.
std::vector<std::uint8_t> le16 (std::initializer_list<int> values)
{
    std::vector<std::uint8_t> bytes;
    for (const auto v : values)
        bytes.push_back ((std::uint8_t) v), bytes.push_back ((std::uint8_t) (v >> 8));
    return bytes;
}

// The picture is 5 × 4 pixels at (2, 1). The optional mask covers columns 3 to 5 and rows 2 to 3,
// strictly inside it, so its position matters as well as its size.
HandOverRequest makeRequest (int mode, int planes, bool withMask)
{
    HandOverRequest request;
    request.name = "Corvella Pro";
    request.record = makeRecord (mode, planes, 5, 4);
    if (withMask)
    {
        auto& r = request.record;
        r.hasMask = 1;
        // A mask row is three bytes plus one of padding. The 9s are that padding: they count in
        // the block, 4 × 2 = 8 bytes, but must not turn up in a placed mask.
        r.maskLeft = 3, r.maskTop = 2, r.maskRight = 6, r.maskBottom = 4, r.maskRowBytes = 4;
        request.mask = { 255, 128, 0, 9, 255, 255, 255, 9 };
    }
    request.pixels.resize ((size_t) HandOverCodec::pixelBlockSize (request.record));
    // The pattern fills the row padding too, so a round trip that drops or clears padding shows
    // up. The step 37 is odd, so 256 neighbouring bytes all differ and a block shifted by a few
    // bytes does not match.
    for (size_t i = 0; i < request.pixels.size(); ++i)
        request.pixels[i] = (std::uint8_t) (i * 37 + 11);
    return request;
}

juce::MemoryBlock written (const HandOverRequest& request)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (HandOverCodec::writeRequest (out, request).wasOk());
    return out.getMemoryBlock();
}

juce::Result readBack (const juce::MemoryBlock& bytes, HandOverRequest& request)
{
    // The stream reads straight from the caller's block without copying it, which is fine because
    // the stream ends with this function.
    juce::MemoryInputStream in (bytes, false);
    return HandOverCodec::readRequest (in, request);
}

void writeSeed (const juce::String& name, const juce::MemoryBlock& bytes)
{
    // The requests also seed fuzz/HandOverRoundTripFuzz, which reads requests only.
    juce::StringArray targets { "HandOverFuzz" };
    if (name.startsWith ("request"))
        targets.add ("HandOverRoundTripFuzz");
    for (const auto& target : targets)
    {
        auto folder = testsupport::fuzzSeedFolder (target);
        // A failed ASSERT leaves this function only; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
    }
}
} // namespace

TEST (HandOverCodec, SampleEncodingsFollowTheTable)
{
    // 16-bit samples: 32768 is full intensity; larger values are clamped to it.
    EXPECT_EQ (decodeOne (10, 1, le16 ({ 32768 })), (std::array<std::uint8_t, 4> { 255, 255, 255, 255 }));
    // 16384 × 255 / 32768 is 127.5 and the fraction is dropped, so half intensity gives 127, not
    // 128.
    EXPECT_EQ (decodeOne (10, 1, le16 ({ 16384 })), (std::array<std::uint8_t, 4> { 255, 127, 127, 127 }));
    EXPECT_EQ (decodeOne (10, 1, le16 ({ 65535 })), (std::array<std::uint8_t, 4> { 255, 255, 255, 255 }));
    EXPECT_EQ (decodeOne (11, 3, le16 ({ 32768, 16384, 0 })), (std::array<std::uint8_t, 4> { 255, 255, 127, 0 }));
    // The fourth sample, 16384, is the transparency and lands in front as 127; the third, 40000,
    // is clamped to 255.
    EXPECT_EQ (decodeOne (11, 4, le16 ({ 0, 32768, 40000, 16384 })), (std::array<std::uint8_t, 4> { 127, 0, 255, 255 }));
    EXPECT_EQ (decodeOne (1, 1, { 77 }), (std::array<std::uint8_t, 4> { 255, 77, 77, 77 }));
    EXPECT_EQ (decodeOne (1, 2, { 77, 9 }), (std::array<std::uint8_t, 4> { 9, 77, 77, 77 }));
    EXPECT_EQ (decodeOne (3, 3, { 1, 2, 3 }), (std::array<std::uint8_t, 4> { 255, 1, 2, 3 }));
    EXPECT_EQ (decodeOne (3, 4, { 1, 2, 3, 4 }), (std::array<std::uint8_t, 4> { 4, 1, 2, 3 }));

    // Replies: white grey is 255 in mode 1 and 32640 in mode 10; 255 is 32768 in 48-bit RGB.
    EXPECT_EQ (encodeOne (1, 1, { 255, 255, 255, 255 }), (std::vector<std::uint8_t> { 255 }));
    // White grey is 255 × 128 = 32640 and stays below 32768, while full red in the colour layout
    // of the next line reaches 32768. One scale shared by both layouts would break one of the two
    // lines.
    EXPECT_EQ (encodeOne (10, 1, { 255, 255, 255, 255 }), le16 ({ 32640 }));
    // The last sample is 128 × 32768 / 255 = 16448.25, stored as 16448.
    EXPECT_EQ (encodeOne (11, 3, { 255, 255, 0, 128 }), le16 ({ 32768, 0, 16448 }));
    EXPECT_EQ (encodeOne (11, 4, { 0, 255, 0, 0 }), le16 ({ 32768, 0, 0, 0 }));
    // Layouts without transparency get the pixel over black; those with it keep it apart.
    EXPECT_EQ (encodeOne (3, 3, { 128, 255, 100, 0 }), (std::vector<std::uint8_t> { 128, 50, 0 }));
    // The line above multiplies by alpha: 100 × 128 / 255 is 50.2, stored as 50. Here 100 stays
    // 100 and the alpha of 128 follows as the fourth sample.
    EXPECT_EQ (encodeOne (3, 4, { 128, 255, 100, 0 }), (std::vector<std::uint8_t> { 255, 100, 0, 128 }));
    EXPECT_EQ (encodeOne (1, 1, { 0, 255, 255, 255 }), (std::vector<std::uint8_t> { 0 }));
    // The grey is 60, the mean of 30, 60 and 90, and it survives alpha 0 because the second plane
    // carries the transparency. With one plane, alpha 0 turned white into black.
    EXPECT_EQ (encodeOne (1, 2, { 0, 30, 60, 90 }), (std::vector<std::uint8_t> { 60, 0 }));
}

// Goes through 55 pairs, 11 modes by 5 plane counts, so near misses such as mode 3 with 2 planes
// are refused as well.
TEST (HandOverCodec, OnlyTheListedModeAndPlanePairsAreAccepted)
{
    const std::set<std::pair<int, int>> listed { { 1, 1 }, { 1, 2 }, { 3, 3 }, { 3, 4 }, { 10, 1 }, { 11, 3 }, { 11, 4 } };
    for (const int mode : { 0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12 })
        for (int planes = 1; planes <= 5; ++planes)
        {
            const bool expected = listed.count ({ mode, planes }) > 0;
            EXPECT_EQ (HandOverCodec::isSupportedLayout (mode, planes), expected) << mode << "/" << planes;
            // Starts from a valid record whose stride of 4 + 40 = 44 bytes would hold even 4
            // pixels × 5 planes × 2 bytes = 40. A refusal therefore comes from the layout and not
            // from a short row.
            auto r = makeRecord (1, 1, 4, 4, 40);
            r.imageMode = mode, r.hiPlane = planes - 1;
            EXPECT_EQ (HandOverCodec::validate (r).wasOk(), expected) << mode << "/" << planes;
        }
}

TEST (HandOverCodec, RequestAndReplyRoundTripByteExact)
{
    for (const auto& [mode, planes] : std::vector<std::pair<int, int>> { { 1, 2 }, { 3, 4 }, { 10, 1 }, { 11, 3 } })
    {
        for (const bool withMask : { false, true })
        {
            auto request = makeRequest (mode, planes, withMask);
            // The text is set in both passes while the flag follows withMask. Without the flag the
            // writer has to drop the text, which is why m is 0 and an empty text is read back
            // below.
            request.hasActionText = withMask;
            request.actionText = "<actionData/>";
            const auto bytes = written (request);

            // The head as the other side reads it: n, the name with its zero, m, the record.
            juce::MemoryInputStream head (bytes, false);
            EXPECT_EQ (head.readInt(), 13);
            char name[13];
            head.read (name, 13);
            EXPECT_STREQ (name, "Corvella Pro");
            // The text has 13 characters and a closing zero. Without text not even the zero is
            // written, so the record follows m at once.
            EXPECT_EQ (head.readInt(), withMask ? 14 : 0);
            if (withMask)
                head.skipNextBytes (14);
            // In order: high plane, low plane, left, top, right, bottom and mode. Right is 2 + 5 =
            // 7 and bottom 1 + 4 = 5, which are edges and not sizes.
            for (int field : { planes - 1, 0, 2, 1, 7, 5, mode })
                EXPECT_EQ (head.readInt(), field);

            HandOverRequest back;
            ASSERT_TRUE (readBack (bytes, back).wasOk());
            EXPECT_EQ (back.record, request.record);
            EXPECT_EQ (back.pixels, request.pixels);
            EXPECT_EQ (back.mask, request.mask);
            EXPECT_EQ (back.hasActionText, request.hasActionText);
            EXPECT_EQ (back.actionText, withMask ? "<actionData/>" : "");
            writeSeed ("request-" + juce::String (mode) + "-" + juce::String (planes) + (withMask ? "-mask" : ""), bytes);
        }

        HandOverReply reply { "Corvella Pro", "<actionData EffectName=\"x\"/>", makeRequest (mode, planes, false).pixels };
        juce::MemoryOutputStream out;
        ASSERT_TRUE (HandOverCodec::writeReply (out, reply).wasOk());
        const auto replyBytes = out.getMemoryBlock();
        juce::MemoryInputStream in (replyBytes, false);
        HandOverReply back;
        // A reply holds no record, so the reader is given the request's and measures the pixel
        // block against it.
        ASSERT_TRUE (HandOverCodec::readReply (in, makeRecord (mode, planes, 5, 4), back).wasOk());
        EXPECT_EQ (back.name, reply.name);
        EXPECT_EQ (back.actionText, reply.actionText);
        EXPECT_EQ (back.pixels, reply.pixels);
        writeSeed ("reply-" + juce::String (mode) + "-" + juce::String (planes), out.getMemoryBlock());
    }
}

TEST (HandOverCodec, DamagedRecordsAndCountsAreRefused)
{
    struct Case { const char* what; std::function<void (HandOverImageRecord&)> damage; };
    // Where needed, a second field is adjusted so that the named damage is what gets refused: the
    // edge at 40000 comes with a stride of 120000, so the row is not short. 65539 and -65536 would
    // become the valid 3 and 0 if cut to 16 bits, so the range has to be checked before narrowing.
    // Edges of 32767 still fit, but 98303 bytes × 32766 rows is about 3.2 billion, past a signed
    // 32-bit size.
    const std::vector<Case> cases {
        { "negative left", [] (auto& r) { r.left = -1; } },
        { "negative top", [] (auto& r) { r.top = -3; } },
        { "empty width", [] (auto& r) { r.right = r.left; } },
        { "inverted height", [] (auto& r) { r.bottom = r.top - 1; } },
        { "edge beyond 16 bits", [] (auto& r) { r.right = 40000; r.rowBytes = 40000 * 3; } },
        { "mode beyond 16 bits", [] (auto& r) { r.imageMode = 65536 + 3; } },
        { "plane beyond 16 bits", [] (auto& r) { r.loPlane = -65536; } },
        { "negative low plane", [] (auto& r) { r.loPlane = -1; } },
        { "short stride", [] (auto& r) { r.rowBytes = r.width() * 3 - 1; } },
        { "negative stride", [] (auto& r) { r.rowBytes = -12; } },
        { "larger than the format", [] (auto& r) { r.right = 32767; r.bottom = 32767; r.rowBytes = 32767 * 3 + 2; } },
        { "mask flag not 0 or 1", [] (auto& r) { r.hasMask = 2; } },
        { "empty mask", [] (auto& r) { r.hasMask = 1; r.maskRight = r.maskLeft = 3; r.maskBottom = 4; r.maskRowBytes = 4; } },
        { "short mask stride", [] (auto& r) { r.hasMask = 1; r.maskLeft = 0, r.maskTop = 0, r.maskRight = 8, r.maskBottom = 2, r.maskRowBytes = 7; } },
        { "mask edge beyond 16 bits", [] (auto& r) { r.hasMask = 1; r.maskTop = 0, r.maskLeft = 0, r.maskRight = 1, r.maskBottom = 70000, r.maskRowBytes = 1; } },
    };
    for (const auto& c : cases)
    {
        // The damaged record is checked directly and then copied over the one at offset 21 of a
        // well-formed stream. That copy relies on the record lying in memory exactly as in the
        // stream, so a field added or moved there must change both.
        auto request = makeRequest (3, 3, false);
        c.damage (request.record);
        EXPECT_TRUE (HandOverCodec::validate (request.record).failed()) << c.what;

        // The same damage written straight into a file is refused by the reader.
        auto bytes = written (makeRequest (3, 3, false));
        // The record follows n, "Corvella Pro" with its zero byte, and m.
        std::memcpy (static_cast<char*> (bytes.getData()) + 4 + 13 + 4, &request.record, sizeof (request.record));
        HandOverRequest back;
        EXPECT_TRUE (readBack (bytes, back).failed()) << c.what;
    }

    // Counts that disagree with the record.
    const auto good = written (makeRequest (3, 3, true));
    // The pixel count follows n, the name, m and the 56-byte record, at offset 77. With k = 18 × 4
    // = 72 the mask count sits at 77 + 4 + 72 = 153.
    const int kAt = 4 + 13 + 4 + 56, k = (int) HandOverCodec::pixelBlockSize (makeRequest (3, 3, true).record);
    // The mask holds 8 bytes, so counts of 7 and 0 disagree with it. Offsets 0 and 17 are n and m,
    // where negative or huge lengths must end in a refusal too.
    for (const auto& [at, value] : std::vector<std::pair<int, int>> { { kAt, k - 1 }, { kAt, k + 1 }, { kAt, -1 },
                                                                      { kAt + 4 + k, 7 }, { kAt + 4 + k, 0 }, { 0, -5 },
                                                                      { 0, 0x7fffffff }, { 17, 0x7ffffff0 } })
    {
        auto bytes = good;
        std::memcpy (static_cast<char*> (bytes.getData()) + at, &value, 4);
        HandOverRequest back;
        EXPECT_TRUE (readBack (bytes, back).failed()) << at << " = " << value;
    }

    // Every truncation of a valid file is refused, and the caller's request is left alone.
    for (size_t length = 0; length < good.getSize(); ++length)
    {
        HandOverRequest back;
        // The reader may fill in the caller's request only after the whole stream has been
        // accepted. A changed name would show that it writes while it reads.
        back.name = "untouched";
        EXPECT_TRUE (readBack (juce::MemoryBlock (good.getData(), length), back).failed()) << length;
        EXPECT_EQ (back.name, "untouched");
    }

    // A reply block that is not the request's size.
    HandOverReply reply { "Corvella Pro", "", std::vector<std::uint8_t> (10) };
    // writeReply takes the 10 bytes because it has no record to compare them with. The reader
    // expects 18 × 4 = 72 and has to refuse them.
    juce::MemoryOutputStream out;
    ASSERT_TRUE (HandOverCodec::writeReply (out, reply).wasOk());
    const auto replyBytes = out.getMemoryBlock();
    juce::MemoryInputStream in (replyBytes, false);
    EXPECT_TRUE (HandOverCodec::readReply (in, makeRecord (3, 3, 5, 4), reply).failed());
}

TEST (HandOverCodec, MaskIsPlacedAtItsOwnPositionAndInverted)
{
    auto request = makeRequest (3, 3, true); // picture at (2, 1), mask rectangle at (3, 2), 3 × 2
    // The mask is placed relative to the picture: (3 - 2, 2 - 1) is column 1, row 1. Its first row
    // 255, 128, 0 turns into 0, 127, 255, pixels outside its rectangle become 255, and the padding
    // byte 9 is skipped.
    const auto placed = HandOverCodec::placeMask (request.record, request.mask);
    const std::vector<std::uint8_t> expected {
        255, 255, 255, 255, 255,
        255, 0,   127, 255, 255,
        255, 0,   0,   0,   255,
        255, 255, 255, 255, 255,
    };
    EXPECT_EQ (placed, expected);

    // Without a mask the whole picture counts as selected, which in the inverted sense is 0 for
    // the 20 pixels, not 255.
    request.record.hasMask = 0;
    EXPECT_EQ (HandOverCodec::placeMask (request.record, {}), std::vector<std::uint8_t> (20, 0));
}

// Three strides meet here around rows of 18 sample bytes: 22 for the reply, 30 for the output and
// 19 for the host's picture. Mixing up two of them gives wrong values from the second row on.
TEST (HandOverCodec, ReplyIsCopiedAtTheOutputStrideKeepingUnselectedSamples)
{
    auto r = makeRecord (11, 3, 3, 2, 4); // request stride 22
    std::vector<std::uint8_t> reply ((size_t) HandOverCodec::pixelBlockSize (r), 0);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 9; ++i)
            reply[(size_t) (y * r.rowBytes + i * 2)] = (std::uint8_t) (10 + i), reply[(size_t) (y * r.rowBytes + i * 2 + 1)] = 0x90; // above 32768
    const int outStride = 30, hostStride = 19;
    std::vector<std::uint8_t> out (60, 0xaa), host (38);
    for (size_t i = 0; i < host.size(); ++i)
        host[i] = (std::uint8_t) i;
    // One byte per pixel, with no padding between rows. The 1 shows that a small value other than
    // 0 still counts as selected.
    const std::vector<std::uint8_t> selection { 255, 0, 1, 0, 255, 255 };
    ASSERT_TRUE (HandOverCodec::copyReply (r, reply, out.data(), outStride, host.data(), hostStride, selection.data()).wasOk());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const auto at = (size_t) (y * outStride + x * 6 + c * 2);
                const int value = out[at] | (out[at + 1] << 8);
                // Unselected pixels take the host's bytes unchanged. The selected ones start at
                // 0x900a in the reply, which is over 32768, and must come out as 32768.
                if (selection[(size_t) (y * 3 + x)] == 0)
                    EXPECT_EQ (value, host[(size_t) (y * hostStride + x * 6 + c * 2)] | (host[(size_t) (y * hostStride + x * 6 + c * 2 + 1)] << 8));
                else
                    EXPECT_EQ (value, 32768);
            }
    EXPECT_EQ (out[18], 0xaa) << "padding of the output rows is the host's";
    // A row needs 3 × 3 × 2 = 18 bytes, so an output stride of 17 is one too few.
    EXPECT_TRUE (HandOverCodec::copyReply (r, reply, out.data(), 17, nullptr, 0, nullptr).failed());
    // Leaves 43 bytes in place of 22 × 2 = 44. The size must match exactly, although the missing
    // byte is just padding of the last row.
    reply.pop_back();
    EXPECT_TRUE (HandOverCodec::copyReply (r, reply, out.data(), outStride, nullptr, 0, nullptr).failed());
}

#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{
/** The 14 integers that describe a handed-over picture, in file order. */
struct HandOverImageRecord
{
    std::int32_t hiPlane = 0, loPlane = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t imageMode = 0, rowBytes = 0, hasMask = 0;
    std::int32_t maskLeft = 0, maskTop = 0, maskRight = 0, maskBottom = 0, maskRowBytes = 0;

    int width() const noexcept { return right - left; }
    int height() const noexcept { return bottom - top; }
    int planes() const noexcept { return hiPlane - loPlane + 1; }
    bool operator== (const HandOverImageRecord&) const = default;
};

/** What the plug-in writes for the application. */
struct HandOverRequest
{
    std::string name;
    bool hasActionText = false; // false: an interactive edit (m = 0)
    std::string actionText;
    HandOverImageRecord record;
    std::vector<std::uint8_t> pixels, mask;
};

/** What the application writes back over the request. */
struct HandOverReply
{
    std::string name;
    std::string actionText;
    std::vector<std::uint8_t> pixels; // the request's layout: same rows, stride and samples
};

/** The four hand-over files, all in one folder. */
struct HandOverFiles
{
    explicit HandOverFiles (const juce::File& folder);

    /** The files in the current user's local application-data folder. */
    static HandOverFiles inLocalApplicationData();

    juce::File image, flag, data, actionData;
};

/** Byte layout, validation and sample encodings of the hand-over files, shared
    by the plug-in and the application. Every file is treated as untrusted: each
    count is checked against the record and against what the stream still holds
    before anything is allocated or copied.

    Pixels on the application side are 4 bytes each in the order alpha, red,
    green, blue, rows packed (width × 4 bytes apart).
*/
struct HandOverCodec
{
    /** Image modes the host may hand over. */
    enum Mode : int { grey8 = 1, rgb8 = 3, grey16 = 10, rgb16 = 11 };

    /** Full intensity of a 16-bit sample. */
    static constexpr int sample16Max = 32768;

    /** Value of the flag and data files. */
    static constexpr std::int32_t flagValue = 32;

    /** True for the mode and plane-count pairs that have an encoding. */
    static bool isSupportedLayout (int mode, int planes) noexcept;

    /** Bytes per sample of a supported mode (1 or 2), else 0. */
    static int sampleBytes (int mode) noexcept;

    /** Checks every field: 16-bit range of the plane numbers, rectangles and mode,
        a supported layout, non-empty rectangles, strides that hold a row, and
        block sizes that fit the format's 32-bit counts. */
    static juce::Result validate (const HandOverImageRecord&);

    /** k and j as the record implies them (call validate first). */
    static std::int64_t pixelBlockSize (const HandOverImageRecord&) noexcept;
    static std::int64_t maskBlockSize (const HandOverImageRecord&) noexcept;

    static juce::Result writeRequest (juce::OutputStream&, const HandOverRequest&);
    static juce::Result readRequest (juce::InputStream&, HandOverRequest&);

    /** The head of a request only: its name and the length m of its action text
        (0 for an interactive edit), without reading the text or the pixels. */
    static juce::Result readRequestHeader (juce::InputStream&, std::string& name, std::int32_t& actionLength);
    static juce::Result writeReply (juce::OutputStream&, const HandOverReply&);

    /** Reads a reply to the request described by record: its block must be exactly
        the request's pixel block size. */
    static juce::Result readReply (juce::InputStream&, const HandOverImageRecord& request, HandOverReply&);

    /** Request samples → application pixels (alpha, red, green, blue). */
    static juce::Result decodePixels (const HandOverImageRecord&, const std::vector<std::uint8_t>& pixels,
                                      std::vector<std::uint8_t>& argb);

    /** Application pixels → a reply block in the request's layout (padding zeroed). */
    static juce::Result encodePixels (const HandOverImageRecord&, const std::vector<std::uint8_t>& argb,
                                      std::vector<std::uint8_t>& pixels);

    /** The host selection at the picture's size, inverted: 0 where the host had the
        selection, 255 outside it. The mask block sits at (maskLeft − left,
        maskTop − top); without a mask the whole picture is selected. */
    static std::vector<std::uint8_t> placeMask (const HandOverImageRecord&, const std::vector<std::uint8_t>& mask);

    /** The host's side of a reply: copies the reply's rows (request stride) into
        destination rows at destinationRowBytes. Where selection (width × height
        bytes, may be null for all selected) is 0, the host's own samples (hostRows at
        hostRowBytes) are kept, so data outside the selection never passes through
        8 bits. 16-bit samples are clamped to full intensity. The caller guarantees
        that destination and hostRows hold height rows of their strides. */
    static juce::Result copyReply (const HandOverImageRecord&, const std::vector<std::uint8_t>& reply,
                                   std::uint8_t* destination, std::int64_t destinationRowBytes,
                                   const std::uint8_t* hostRows, std::int64_t hostRowBytes,
                                   const std::uint8_t* selection);

    /** Writes bytes to a temporary file beside target, then renames it over target. */
    static juce::Result replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes);

    /** Writes the integer 32 (the flag and data files). */
    static bool writeFlagFile (const juce::File&);

    /** The action-data file: the text with each line feed stored as CR LF. */
    static bool writeActionDataFile (const juce::File&, const std::string& text);
};
} // namespace platform

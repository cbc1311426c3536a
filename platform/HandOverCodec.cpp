/*
 * Converts hand-over requests and replies to and from a little-endian byte stream, and their
 * interleaved pixel blocks to and from 8-bit ARGB. Each function here that takes an image record
 * runs validate() before its loops or reads, except the two block size helpers, so the later
 * arithmetic can rely on the edges, strides and layout. A reply carries no record of its own, so
 * reading and copying one needs the record of the request it answers. The read functions fill
 * local objects and hand them over only on success. Files are written through replaceFileWithData,
 * so a reader finds the old content or the complete new one.
 */
#include "platform/HandOverCodec.h"
#include "platform/FileReplace.h"

#include "platform/SpecialFolders.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform
{
namespace
{
// Text fields are opaque to both sides; these caps only keep a damaged count
// from asking for gigabytes before the stream runs dry.
constexpr std::int64_t maxNameBytes = 1 << 16;
constexpr std::int64_t maxActionBytes = std::int64_t (1) << 28;
// Block lengths travel as signed 32-bit counts, so this is the largest length the prefix can
// express.
constexpr std::int64_t maxBlockBytes = std::numeric_limits<std::int32_t>::max();

bool fitsInt16 (std::int32_t v) noexcept { return v >= -32768 && v <= 32767; }

void writeInt32 (juce::OutputStream& out, std::int32_t value) { out.writeInt (value); }

// Builds the value from bytes, lowest first, so the host's byte order does not matter: 01 02 00 00
// is 513. InputStream::readInt answers 0 at the end of the stream, which would look like a real
// count; here a short read returns false and leaves value alone.
bool readInt32 (juce::InputStream& in, std::int32_t& value)
{
    std::uint8_t bytes[4];
    if (in.read (bytes, 4) != 4)
        return false;
    value = (std::int32_t) ((std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8)
                            | ((std::uint32_t) bytes[2] << 16) | ((std::uint32_t) bytes[3] << 24));
    return true;
}

// A count that the stream cannot hold is refused before anything is allocated.
bool fitsRemaining (juce::InputStream& in, std::int64_t count)
{
    const auto total = in.getTotalLength();
    // A negative total means the stream does not know its length. The count then passes, and the
    // short read in readBytes is what reveals a truncated stream.
    return total < 0 || count <= total - in.getPosition();
}

// Resizes out to count and fills it. After a failed read out holds a partly filled block, which is
// why callers pass a local object and not the caller's result.
bool readBytes (juce::InputStream& in, std::int64_t count, std::vector<std::uint8_t>& out)
{
    if (count < 0 || ! fitsRemaining (in, count))
        return false;
    out.resize ((size_t) count);
    std::int64_t done = 0;
    while (done < count)
    {
        // InputStream::read takes an int, so large blocks go in pieces of at most 1 GiB:
        // 2147483647 bytes are read as 1073741824 and then 1073741823.
        const auto chunk = (int) std::min<std::int64_t> (count - done, 1 << 30);
        if (in.read (out.data() + done, chunk) != chunk)
            return false;
        done += chunk;
    }
    return true;
}

// n, then n bytes ending with a zero byte; the text is what comes before the first zero.
bool readString (juce::InputStream& in, std::int64_t maxBytes, bool allowEmpty, bool& present, std::string& text)
{
    std::int32_t n = 0;
    if (! readInt32 (in, n) || n < 0 || n > maxBytes)
        return false;
    // present separates a missing text from an empty one: a count of 0 is missing, while a count
    // of 1 with a single zero byte is present and empty. allowEmpty decides whether a missing text
    // is acceptable.
    present = n > 0;
    if (n == 0)
        return allowEmpty;
    std::vector<std::uint8_t> bytes;
    if (! readBytes (in, n, bytes))
        return false;
    // Six bytes "ab", 0, "cd", 0 give "ab". Without any zero byte, find returns the end and the
    // whole block becomes the text.
    const auto end = std::find (bytes.begin(), bytes.end(), std::uint8_t (0));
    text.assign (bytes.begin(), end);
    return true;
}

bool writeString (juce::OutputStream& out, const std::string& text)
{
    // The count includes the closing zero, so "abc" is written as 4 followed by four bytes.
    // Checking the size in 64 bits first keeps the cast to a 32-bit count exact, and a refused
    // text writes nothing at all.
    if ((std::int64_t) text.size() + 1 > maxActionBytes)
        return false;
    writeInt32 (out, (std::int32_t) text.size() + 1);
    return out.write (text.data(), text.size()) && out.writeByte (0);
}

// An empty block is still written as its count of 0, because the reader expects a count for the
// mask even when there is none.
bool writeBlock (juce::OutputStream& out, const std::vector<std::uint8_t>& block)
{
    if ((std::int64_t) block.size() > maxBlockBytes)
        return false;
    writeInt32 (out, (std::int32_t) block.size());
    return block.empty() || out.write (block.data(), block.size());
}

// Lets the record be read and written as a run of 32-bit values starting at hiPlane. That member
// has to stay first, and the declaration order of the members is their order in the stream, so
// moving one changes the format.
std::int32_t* fields (HandOverImageRecord& r) { return &r.hiPlane; }
const std::int32_t* fields (const HandOverImageRecord& r) { return &r.hiPlane; }
constexpr int recordFields = 14;
// Catches a member that is added, removed or widened, which would make the field loops stop short
// or run past the record. Two members that swap places still pass.
static_assert (sizeof (HandOverImageRecord) == recordFields * sizeof (std::int32_t));

// 16-bit samples are 0..32768; anything above is taken as full intensity.
inline std::uint8_t from16 (std::uint16_t v) noexcept
{
    // The result is truncated, not rounded: 32768 gives 255, 16384 gives 127 (from 127.5), and
    // 40000 is first clamped and gives 255.
    const auto clamped = std::min<int> (v, HandOverCodec::sample16Max);
    return (std::uint8_t) (int) ((float) clamped * (1.0f / 32768.0f) * 255.0f);
}

inline std::uint16_t to16 (std::uint8_t c) noexcept
{
    // Truncates as from16 does, so a round trip is not always exact: 128 becomes 16448, which
    // from16 turns into 127. 255 becomes 32768, which needs the unsigned type.
    return (std::uint16_t) (int) ((float) c / 255.0f * 32768.0f);
}

// Reading byte by byte works at any address. That matters because the stride may be odd, which
// leaves rows of 16-bit samples unaligned.
inline std::uint16_t read16 (const std::uint8_t* p) noexcept { return (std::uint16_t) (p[0] | (p[1] << 8)); }

inline void write16 (std::uint8_t* p, std::uint16_t v) noexcept
{
    p[0] = (std::uint8_t) v;
    p[1] = (std::uint8_t) (v >> 8);
}

// One pixel composited over opaque black, with the rounded division by 255.
inline std::uint8_t overBlack (std::uint8_t c, std::uint8_t a) noexcept
{
    // Adding 127 rounds to the nearest value: 200 at alpha 127 is 25400 / 255 = 99.6 and gives
    // 100, where plain division would give 99. The product is computed as int, so it cannot
    // overflow.
    return (std::uint8_t) ((c * a + 127) / 255);
}
} // namespace

// Only forms the four paths inside folder; nothing is created or opened here.
HandOverFiles::HandOverFiles (const juce::File& folder)
    : image (folder.getChildFile (".QeltImg.dat")),
      flag (folder.getChildFile (".QeltFlag.dat")),
      data (folder.getChildFile (".QeltData.dat")),
      actionData (folder.getChildFile (".QeltActionData.dat"))
{
}

HandOverFiles HandOverFiles::inLocalApplicationData() { return HandOverFiles (SpecialFolders::localApplicationData()); }

// The extra plane in the two-plane grey and four-plane RGB layouts is transparency, stored last in
// each pixel. 16-bit grey has no form with transparency.
bool HandOverCodec::isSupportedLayout (int mode, int planes) noexcept
{
    switch (mode)
    {
        case grey8:  return planes == 1 || planes == 2;
        case rgb8:   return planes == 3 || planes == 4;
        case grey16: return planes == 1;
        case rgb16:  return planes == 3 || planes == 4;
        default:     return false;
    }
}

// An unknown mode gives 0. validate() checks the layout before it uses this, so a row size is not
// worked out from that 0.
int HandOverCodec::sampleBytes (int mode) noexcept
{
    if (mode == grey8 || mode == rgb8)
        return 1;
    if (mode == grey16 || mode == rgb16)
        return 2;
    return 0;
}

// The order of the checks matters. The 16-bit limit comes first, so the differences between edges
// and planes below cannot overflow an int, and the layout is settled before a row size is derived
// from the mode. The mask edges must fit 16 bits even when hasMask is 0.
juce::Result HandOverCodec::validate (const HandOverImageRecord& r)
{
    // Plane numbers, edges and the mode are 16-bit fields on both sides.
    for (const auto* v : { &r.hiPlane, &r.loPlane, &r.left, &r.top, &r.right, &r.bottom, &r.imageMode,
                           &r.maskLeft, &r.maskTop, &r.maskRight, &r.maskBottom })
        if (! fitsInt16 (*v))
            return juce::Result::fail ("A hand-over record value is outside the 16-bit range.");
    if (r.loPlane < 0 || r.hiPlane < r.loPlane)
        return juce::Result::fail ("The hand-over record's planes are invalid.");
    if (! isSupportedLayout (r.imageMode, r.planes()))
        return juce::Result::fail ("The hand-over image mode " + juce::String (r.imageMode) + " with "
                                   + juce::String (r.planes()) + " planes is not supported.");
    // The right and bottom edges are exclusive, so equal edges mean an empty rectangle and are
    // refused. Later code can count on at least one row and one column.
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top)
        return juce::Result::fail ("The hand-over image rectangle is invalid.");
    // A row of 100 pixels with four 16-bit planes needs 800 bytes. A larger rowBytes is allowed
    // and means padding after each row; the check also rules out a zero or negative stride.
    const auto rowSize = (std::int64_t) r.width() * r.planes() * sampleBytes (r.imageMode);
    if (r.rowBytes < rowSize)
        return juce::Result::fail ("The hand-over row stride is shorter than a row.");
    if (pixelBlockSize (r) > maxBlockBytes)
        return juce::Result::fail ("The hand-over image is larger than the format holds.");
    if (r.hasMask != 0 && r.hasMask != 1)
        return juce::Result::fail ("The hand-over mask flag is invalid.");
    if (r.hasMask == 1)
    {
        // The mask has one byte per pixel and a rectangle of its own, which need not match or even
        // touch the image's; placeMask clips it.
        if (r.maskLeft < 0 || r.maskTop < 0 || r.maskRight <= r.maskLeft || r.maskBottom <= r.maskTop)
            return juce::Result::fail ("The hand-over mask rectangle is invalid.");
        if (r.maskRowBytes < r.maskRight - r.maskLeft)
            return juce::Result::fail ("The hand-over mask stride is shorter than a row.");
        if (maskBlockSize (r) > maxBlockBytes)
            return juce::Result::fail ("The hand-over mask is larger than the format holds.");
    }
    return juce::Result::ok();
}

std::int64_t HandOverCodec::pixelBlockSize (const HandOverImageRecord& r) noexcept
{
    // Each row counts with its full stride, the last one included: 10 rows of 304 bytes make 3040.
    // rowBytes is not held to 16 bits, so the product is formed in 64 bits, and validate()
    // compares it with maxBlockBytes.
    return (std::int64_t) (r.bottom - r.top) * r.rowBytes;
}

std::int64_t HandOverCodec::maskBlockSize (const HandOverImageRecord& r) noexcept
{
    // Without a mask the size is 0, so a request then has to carry an empty mask block.
    return r.hasMask == 1 ? (std::int64_t) (r.maskBottom - r.maskTop) * r.maskRowBytes : 0;
}

// The order in the stream is name, action text, record fields, pixels, mask, with a 32-bit count
// before each text and block. After a failure part of the request may already be in out, so only
// the returned result tells whether the content is usable.
juce::Result HandOverCodec::writeRequest (juce::OutputStream& out, const HandOverRequest& request)
{
    const auto& r = request.record;
    if (auto valid = validate (r); ! valid)
        return valid;
    if ((std::int64_t) request.pixels.size() != pixelBlockSize (r) || (std::int64_t) request.mask.size() != maskBlockSize (r))
        return juce::Result::fail ("The hand-over blocks do not match the record.");
    // The action text that follows may be missing: that is a bare count of 0, while one that is
    // present but empty is a count of 1 and a zero byte. readRequest restores hasActionText from
    // this difference.
    bool ok = writeString (out, request.name);
    if (request.hasActionText)
        ok = ok && writeString (out, request.actionText);
    else
        writeInt32 (out, 0);
    for (int i = 0; i < recordFields; ++i)
        writeInt32 (out, fields (r)[i]);
    ok = ok && writeBlock (out, request.pixels) && writeBlock (out, request.mask);
    out.flush();
    return ok ? juce::Result::ok() : juce::Result::fail ("The hand-over request could not be written.");
}

juce::Result HandOverCodec::readRequest (juce::InputStream& in, HandOverRequest& request)
{
    const auto truncated = juce::Result::fail ("The hand-over request is truncated or damaged.");
    HandOverRequest result;
    bool present = false;
    if (! readString (in, maxNameBytes, false, present, result.name))
        return truncated;
    if (! readString (in, maxActionBytes, true, result.hasActionText, result.actionText))
        return truncated;
    for (int i = 0; i < recordFields; ++i)
        if (! readInt32 (in, fields (result.record)[i]))
            return truncated;
    // The record has to hold up before the counts that follow are compared with sizes computed
    // from it.
    if (auto valid = validate (result.record); ! valid)
        return valid;
    std::int32_t k = 0, j = 0;
    // The count must equal the computed size exactly. As that size is positive and within the
    // 32-bit limit, a negative, zero or oversized count is refused before readBytes allocates
    // anything.
    if (! readInt32 (in, k) || k != pixelBlockSize (result.record))
        return juce::Result::fail ("The hand-over pixel count does not match the record.");
    if (! readBytes (in, k, result.pixels))
        return truncated;
    if (! readInt32 (in, j) || j != maskBlockSize (result.record))
        return juce::Result::fail ("The hand-over mask count does not match the record.");
    if (! readBytes (in, j, result.mask))
        return truncated;
    request = std::move (result);
    return juce::Result::ok();
}

// Reads the name and then only the count of the action text, leaving the stream at that text's
// first byte. actionLength therefore includes the closing zero, and 0 means that no action text
// was sent. Both outputs stay unchanged on failure.
juce::Result HandOverCodec::readRequestHeader (juce::InputStream& in, std::string& name, std::int32_t& actionLength)
{
    std::string readName;
    bool present = false;
    std::int32_t m = 0;
    if (! readString (in, maxNameBytes, false, present, readName) || ! readInt32 (in, m) || m < 0 || m > maxActionBytes)
        return juce::Result::fail ("The hand-over request is truncated or damaged.");
    name = std::move (readName);
    actionLength = m;
    return juce::Result::ok();
}

// Writes name, action text and pixels, without record or mask. The action text always gets a count
// and a closing zero here, so an empty one is sent as a count of 1.
juce::Result HandOverCodec::writeReply (juce::OutputStream& out, const HandOverReply& reply)
{
    const bool ok = writeString (out, reply.name) && writeString (out, reply.actionText) && writeBlock (out, reply.pixels);
    out.flush();
    return ok ? juce::Result::ok() : juce::Result::fail ("The hand-over reply could not be written.");
}

// The expected pixel size comes from the request's record, so the reply must use the same layout
// and the same stride, padding included. A missing action text and an empty one both end up as an
// empty string.
juce::Result HandOverCodec::readReply (juce::InputStream& in, const HandOverImageRecord& request, HandOverReply& reply)
{
    const auto truncated = juce::Result::fail ("The hand-over reply is truncated or damaged.");
    if (auto valid = validate (request); ! valid)
        return valid;
    HandOverReply result;
    bool present = false;
    if (! readString (in, maxNameBytes, false, present, result.name))
        return truncated;
    if (! readString (in, maxActionBytes, true, present, result.actionText))
        return truncated;
    std::int32_t k = 0;
    if (! readInt32 (in, k) || k != pixelBlockSize (request))
        return juce::Result::fail ("The hand-over reply's pixel count does not match the request.");
    if (! readBytes (in, k, result.pixels))
        return truncated;
    reply = std::move (result);
    return juce::Result::ok();
}

// Produces rows without padding, four bytes per pixel in the order alpha, red, green, blue.
// Layouts without a transparency plane get alpha 255; colours are copied or scaled to 8 bits,
// never multiplied by alpha.
juce::Result HandOverCodec::decodePixels (const HandOverImageRecord& r, const std::vector<std::uint8_t>& pixels,
                                          std::vector<std::uint8_t>& argb)
{
    if (auto valid = validate (r); ! valid)
        return valid;
    if ((std::int64_t) pixels.size() != pixelBlockSize (r))
        return juce::Result::fail ("The hand-over pixel block does not match the record.");
    const int width = r.width(), height = r.height(), planes = r.planes();
    argb.assign ((size_t) width * (size_t) height * 4, 0);
    for (int y = 0; y < height; ++y)
    {
        // The source advances by its stride and the output by width * 4. With 100 RGB pixels and
        // rowBytes 304, the last 4 bytes of each source row are skipped.
        const auto* src = pixels.data() + (std::int64_t) y * r.rowBytes;
        auto* dst = argb.data() + (std::int64_t) y * width * 4;
        for (int x = 0; x < width; ++x, dst += 4)
        {
            if (r.imageMode == grey8)
            {
                const auto* s = src + x * planes;
                dst[0] = planes == 2 ? s[1] : 255;
                dst[1] = dst[2] = dst[3] = s[0];
            }
            else if (r.imageMode == rgb8)
            {
                const auto* s = src + x * planes;
                dst[0] = planes == 4 ? s[3] : 255;
                dst[1] = s[0], dst[2] = s[1], dst[3] = s[2];
            }
            else if (r.imageMode == grey16)
            {
                dst[0] = 255;
                dst[1] = dst[2] = dst[3] = from16 (read16 (src + x * 2));
            }
            else
            {
                // Offsets are in bytes and each sample takes two, so the fourth plane,
                // transparency, starts at byte 6.
                const auto* s = src + x * planes * 2;
                dst[0] = planes == 4 ? from16 (read16 (s + 6)) : 255;
                dst[1] = from16 (read16 (s)), dst[2] = from16 (read16 (s + 2)), dst[3] = from16 (read16 (s + 4));
            }
        }
    }
    return juce::Result::ok();
}

// The counterpart of decodePixels: takes tightly packed ARGB bytes and lays them out with the
// record's planes, sample size and stride. pixels is cleared before argb is read, so the two must
// be different vectors.
juce::Result HandOverCodec::encodePixels (const HandOverImageRecord& r, const std::vector<std::uint8_t>& argb,
                                          std::vector<std::uint8_t>& pixels)
{
    if (auto valid = validate (r); ! valid)
        return valid;
    const int width = r.width(), height = r.height(), planes = r.planes();
    if ((std::int64_t) argb.size() != (std::int64_t) width * height * 4)
        return juce::Result::fail ("The picture does not match the hand-over record.");
    // Filling with zeros first gives the padding after each row a defined value, since the loop
    // writes only the pixels themselves.
    pixels.assign ((size_t) pixelBlockSize (r), 0);
    for (int y = 0; y < height; ++y)
    {
        const auto* src = argb.data() + (std::int64_t) y * width * 4;
        auto* dst = pixels.data() + (std::int64_t) y * r.rowBytes;
        for (int x = 0; x < width; ++x, src += 4)
        {
            const auto a = src[0];
            // Layouts without a transparency plane get the pixel over opaque black,
            // except 48-bit RGB, which the application hands back uncomposited.
            const bool flatten = planes == 1 || (r.imageMode == rgb8 && planes == 3);
            const auto red = flatten ? overBlack (src[1], a) : src[1];
            const auto green = flatten ? overBlack (src[2], a) : src[2];
            const auto blue = flatten ? overBlack (src[3], a) : src[3];
            // A plain average without weights, rounded down: 10, 20 and 31 give 20. For a single
            // grey plane the colours are already over black at this point; with two planes they
            // are not, and alpha is stored beside the grey.
            const auto grey = (std::uint8_t) ((red + green + blue) / 3);
            if (r.imageMode == grey8)
            {
                auto* d = dst + x * planes;
                d[0] = grey;
                if (planes == 2)
                    d[1] = a;
            }
            else if (r.imageMode == rgb8)
            {
                auto* d = dst + x * planes;
                d[0] = red, d[1] = green, d[2] = blue;
                if (planes == 4)
                    d[3] = a;
            }
            else if (r.imageMode == grey16)
            {
                // Grey is scaled by 128 and does not go through to16, so 255 becomes 32640 here,
                // whereas an RGB sample of 255 becomes 32768.
                write16 (dst + x * 2, (std::uint16_t) (int) ((double) grey * 128.0));
            }
            else
            {
                auto* d = dst + x * planes * 2;
                write16 (d, to16 (red)), write16 (d + 2, to16 (green)), write16 (d + 4, to16 (blue));
                if (planes == 4)
                    write16 (d + 6, to16 (a));
            }
        }
    }
    return juce::Result::ok();
}

// Turns the mask into one inverted byte per image pixel, in rows without padding: a mask byte of
// 255 becomes 0 and 0 becomes 255. Image pixels outside the mask's rectangle get 255, the same as
// a mask byte of 0. An invalid record gives an empty vector.
std::vector<std::uint8_t> HandOverCodec::placeMask (const HandOverImageRecord& r, const std::vector<std::uint8_t>& mask)
{
    if (validate (r).failed())
        return {};
    const int width = r.width(), height = r.height();
    // With no mask, or one whose size does not fit the record, every pixel is 0, as if a mask of
    // 255 covered the whole image.
    if (r.hasMask != 1 || (std::int64_t) mask.size() != maskBlockSize (r))
        return std::vector<std::uint8_t> ((size_t) width * (size_t) height, 0);
    std::vector<std::uint8_t> placed ((size_t) width * (size_t) height, 255);
    // Offsets are relative to the image and may be negative. With the image's left at 10 and a
    // mask from 4 to 50, offsetX is -6 and the width 46, so columns 0 to 39 are covered, or fewer
    // in a narrower image. Rectangles that do not overlap leave the loops without a pass.
    const int offsetX = r.maskLeft - r.left, offsetY = r.maskTop - r.top;
    const int maskWidth = r.maskRight - r.maskLeft, maskHeight = r.maskBottom - r.maskTop;
    const int x0 = std::max (0, offsetX), x1 = std::min (width, offsetX + maskWidth);
    const int y0 = std::max (0, offsetY), y1 = std::min (height, offsetY + maskHeight);
    for (int y = y0; y < y1; ++y)
    {
        // Shifting the row start by -offsetX lets both rows share the index x: with offsetX 5, x =
        // 5 reads the mask's column 0. The limits x0 and x1 keep src[x] inside the mask's row.
        const auto* src = mask.data() + (std::int64_t) (y - offsetY) * r.maskRowBytes - offsetX;
        auto* dst = placed.data() + (std::int64_t) y * width;
        for (int x = x0; x < x1; ++x)
            dst[x] = (std::uint8_t) (255 - src[x]);
    }
    return placed;
}

// Copies a reply into the host's buffer, where rows may have a different stride. With a selection,
// pixels whose selection byte is 0 take the host's own pixel instead; any other value takes the
// reply's pixel whole, without blending. selection holds width * height bytes without padding. The
// pointers carry no lengths, so the caller must provide enough rows for the record's height.
juce::Result HandOverCodec::copyReply (const HandOverImageRecord& r, const std::vector<std::uint8_t>& reply,
                                       std::uint8_t* destination, std::int64_t destinationRowBytes,
                                       const std::uint8_t* hostRows, std::int64_t hostRowBytes,
                                       const std::uint8_t* selection)
{
    if (auto valid = validate (r); ! valid)
        return valid;
    const int width = r.width(), height = r.height();
    const int pixelBytes = r.planes() * sampleBytes (r.imageMode);
    const auto rowSize = (std::int64_t) width * pixelBytes;
    if ((std::int64_t) reply.size() != pixelBlockSize (r))
        return juce::Result::fail ("The hand-over reply does not match the request.");
    // hostRows is needed only together with a selection, so it may be null when the whole reply is
    // copied.
    if (destination == nullptr || destinationRowBytes < rowSize
        || (selection != nullptr && (hostRows == nullptr || hostRowBytes < rowSize)))
        return juce::Result::fail ("The host's output buffer cannot hold the reply.");
    const bool wide = sampleBytes (r.imageMode) == 2;
    for (int y = 0; y < height; ++y)
    {
        const auto* src = reply.data() + (std::int64_t) y * r.rowBytes;
        auto* dst = destination + (std::int64_t) y * destinationRowBytes;
        if (wide)
        {
            // A reply may hold any 16-bit value, but samples end at sample16Max, so 40000 is
            // written as 32768. Only rowSize bytes are written per row, which leaves the
            // destination's padding as it was.
            for (std::int64_t i = 0; i < rowSize; i += 2)
                write16 (dst + i, (std::uint16_t) std::min<int> (read16 (src + i), sample16Max));
        }
        else
        {
            std::memcpy (dst, src, (size_t) rowSize);
        }
        if (selection == nullptr)
            continue;
        // The reply's row is already in place when unselected pixels are copied back, so hostRows
        // must not be the same memory as destination: the pixels to keep would be overwritten by
        // then.
        const auto* keep = hostRows + (std::int64_t) y * hostRowBytes;
        const auto* selected = selection + (std::int64_t) y * width;
        for (int x = 0; x < width; ++x)
            if (selected[x] == 0)
                std::memcpy (dst + (std::int64_t) x * pixelBytes, keep + (std::int64_t) x * pixelBytes, (size_t) pixelBytes);
    }
    return juce::Result::ok();
}

juce::Result HandOverCodec::replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes)
{
    return replaceFileWithData (target, bytes.getData(), bytes.getSize());
}

// The file holds just flagValue as four little-endian bytes. The rename puts it in place complete,
// so a reader waiting for it does not meet an empty or partial flag.
bool HandOverCodec::writeFlagFile (const juce::File& file)
{
    juce::MemoryOutputStream out;
    writeInt32 (out, flagValue);
    return replaceFileWithData (file, out.getData(), out.getDataSize()).wasOk();
}

// Writes the text with each line feed turned into carriage return and line feed, so "a\nb" grows
// from three bytes to four. A carriage return already in front of a line feed is kept and gets a
// second one, so the text should come with bare line feeds. Unlike in the stream format, there is
// no count and no closing zero.
bool HandOverCodec::writeActionDataFile (const juce::File& file, const std::string& text)
{
    std::string crlf;
    crlf.reserve (text.size() + text.size() / 16);
    for (const char c : text)
    {
        if (c == '\n')
            crlf.push_back ('\r');
        crlf.push_back (c);
    }
    return replaceFileWithData (file, crlf.data(), crlf.size()).wasOk();
}
} // namespace platform

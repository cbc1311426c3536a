/*
 * Moves a host picture between memory and PNG files through libpng's simplified API. Reading takes
 * the header first, checks its size, picks an 8-bit layout and only then decodes into a new
 * HostImage. Writing maps the layout to a PNG format, narrows two-byte samples to one byte and
 * encodes the whole file in memory before handing it to platform::replaceFileWithData. Both
 * directions use formatFor, so they agree on which mode and plane count mean which PNG layout.
 */
#include "plugin/TestHostPicture.h"
#include "platform/FileReplace.h"

#include <png.h>

#include <optional>

namespace testhost
{
namespace
{
constexpr int greyMode = 1, rgbMode = 3, grey16Mode = 10, rgb16Mode = 11;
constexpr std::uint32_t sample16Full = 32768; // a 16-bit host sample's full intensity

/** libpng's simplified reader or writer, released however the call ends. */
struct PngImage
{
    PngImage()
    {
        // libpng refuses an image whose version is not set, so this must come before any other
        // call on it.
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free (&image); }
    juce::String message() const { return juce::String (image.message); }

    png_image image {};
};

/** The PNG layout for a host layout; none when PNG has none for it (PNG_FORMAT_GRAY is 0). */
std::optional<png_uint_32> formatFor (int mode, int planes)
{
    const bool colour = mode == rgbMode || mode == rgb16Mode;
    if (! colour && mode != greyMode && mode != grey16Mode)
        return std::nullopt;
    // The one plane beyond the colour planes is alpha: mode 10 with two planes gives
    // PNG_FORMAT_GA, while mode 1 with three gives no format.
    if (planes == (colour ? 3 : 1))
        return colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    if (planes == (colour ? 4 : 2))
        return colour ? PNG_FORMAT_RGBA : PNG_FORMAT_GA;
    return std::nullopt;
}
} // namespace

juce::Result readPicture (const juce::File& file, HostImage& result)
{
    const auto name = "\"" + file.getFullPathName() + "\"";
    PngImage png;
    if (png_image_begin_read_from_file (&png.image, file.getFullPathName().toRawUTF8()) == 0)
        return juce::Result::fail ("Could not read " + name + " as a PNG picture: " + png.message());
    // Checked before a byte of the picture is allocated: the header alone decides its size.
    if (png.image.width > (png_uint_32) maxPictureSide || png.image.height > (png_uint_32) maxPictureSide
        || (std::int64_t) png.image.width * (std::int64_t) png.image.height > maxPicturePixels)
        return juce::Result::fail (name + " is " + juce::String ((juce::int64) png.image.width) + " x "
                                   + juce::String ((juce::int64) png.image.height) + " pixels; a host picture is at most "
                                   + juce::String (maxPictureSide) + " on each side and "
                                   + juce::String (maxPicturePixels) + " pixels in all.");

    const bool colour = (png.image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    HostImage image;
    image.mode = colour ? rgbMode : greyMode;
    image.planes = (colour ? 3 : 1) + (alpha ? 1 : 0);
    image.width = (int) png.image.width;
    image.height = (int) png.image.height;
    // The header may announce 16-bit or palette data; overwriting the format makes libpng convert
    // to plain 8-bit samples. The dereference holds because mode and planes were just set to a
    // pair formatFor knows.
    png.image.format = *formatFor (image.mode, image.planes);
    image.samples.resize ((size_t) (image.rowSize (image.planes) * image.height));
    if (png_image_finish_read (&png.image, nullptr, image.samples.data(), (png_int_32) image.rowSize (image.planes), nullptr) == 0)
        return juce::Result::fail ("Could not read " + name + " as a PNG picture: " + png.message());
    // Assigned only after the full decode, so a damaged file leaves the caller's picture as it
    // was.
    result = std::move (image);
    return juce::Result::ok();
}

juce::Result writePicture (const juce::File& file, const HostImage& image)
{
    const auto format = formatFor (image.mode, image.planes);
    if (! format)
        return juce::Result::fail ("A picture of mode " + juce::String (image.mode) + " with " + juce::String (image.planes)
                                   + " planes can't be written as PNG.");
    const auto count = (size_t) image.width * (size_t) image.height * (size_t) image.planes;
    if (image.width <= 0 || image.height <= 0 || image.samples.size() < count * (size_t) image.sampleBytes())
        return juce::Result::fail ("There is no picture to write.");

    // 16-bit samples, little-endian with full intensity at 32768, rounded to 8 bits.
    std::vector<std::uint8_t> eightBit;
    const std::uint8_t* samples = image.samples.data();
    if (image.sampleBytes() == 2)
    {
        eightBit.resize (count);
        for (size_t i = 0; i < count; ++i)
        {
            // Adding half the divisor rounds to nearest: 16384 gives (4177920 + 16384) / 32768 =
            // 128, and 32768 gives 255. Samples above 32768 would pass 255, hence the cap; 65535 *
            // 255 still fits in 32 bits.
            const std::uint32_t v = (std::uint32_t) image.samples[2 * i] | ((std::uint32_t) image.samples[2 * i + 1] << 8);
            eightBit[i] = (std::uint8_t) std::min<std::uint32_t> (255, (v * 255 + sample16Full / 2) / sample16Full);
        }
        samples = eightBit.data();
    }

    PngImage png;
    png.image.width = (png_uint_32) image.width;
    png.image.height = (png_uint_32) image.height;
    png.image.format = *format;
    const auto stride = (png_int_32) (image.width * image.planes);
    png_alloc_size_t size = 0;
    // With no buffer, this call only reports the encoded size; the second call fills a buffer of
    // that size and sets size to the bytes written.
    if (png_image_write_to_memory (&png.image, nullptr, &size, 0, samples, stride, nullptr) == 0)
        return juce::Result::fail ("Could not encode the picture: " + png.message());
    juce::HeapBlock<char> bytes (size);
    if (png_image_write_to_memory (&png.image, bytes.get(), &size, 0, samples, stride, nullptr) == 0)
        return juce::Result::fail ("Could not encode the picture: " + png.message());
    return platform::replaceFileWithData (file, bytes.get(), (size_t) size);
}
} // namespace testhost

/*
 * Converts pictures between two four-byte pixel layouts: alpha, red, green, blue with straight
 * colours, and the framework's premultiplied blue, green, red, alpha. Whole images reach JUCE
 * through two ImagePixelData classes, one owning a converted copy and the other keeping the source
 * image and using its buffer, converted in place. Regions are copied in either direction through
 * BitmapData after clipping to both images. The remaining methods mostly rewrite a buffer where it
 * stands; they leave no mark of the layout it is then in, so the caller must keep track.
 */
#include "core/ImageRGBAPixelData.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxNumeric.h"
#include "core/SxPixelTables.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Sx pixel (alpha, red, green, blue) to framework ARGB bytes (blue, green, red,
// alpha) premultiplied by alpha / 255 in single precision, truncated.
void convertRowToFramework (const juce::uint8* in, juce::uint8* out, int count) noexcept
{
    const auto& premultiply = sxtables::premultiply();
    for (int x = 0; x < count; ++x, in += 4, out += 4)
    {
        const auto a = in[0];
        const auto& row = premultiply[a];
        // Built in a temporary because toJuceImageInPlace() passes the same row as input and
        // output: writing blue to out[0] directly would destroy the alpha, and later writes the
        // colours still to be read.
        const juce::uint8 converted[4] = { row[in[3]], row[in[2]], row[in[1]], a };
        std::memcpy (out, converted, 4);
    }
}

void setBitmap (juce::Image::BitmapData& bitmap, juce::uint8* base, size_t totalBytes, int lineStride, int x, int y)
{
    const auto offset = (size_t) x * 4 + (size_t) y * (size_t) lineStride;
    bitmap.data = base + offset;
    // Counts only the bytes from the first pixel to the end of the buffer. With a stride of 40 and
    // 5 rows, pixel (3, 2) is at 12 + 80 = 92, leaving 200 - 92 = 108.
    bitmap.size = totalBytes - offset;
    bitmap.pixelFormat = juce::Image::ARGB;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = 4;
}
} // namespace

//==============================================================================
ImageRGBAPixelData::ImageRGBAPixelData (const SxImageRgbaBytes& source)
    : juce::ImagePixelData (juce::Image::ARGB, source.width, source.height),
      lineStride (source.width * 4),
      imageData ((size_t) lineStride * (size_t) std::max (source.height, 1), true)
{
    // The buffer was requested zeroed, so a source without pixels gives a fully transparent image.
    if (source.pixels == nullptr)
        return;
    for (int y = 0; y < source.height; ++y)
        convertRowToFramework (source.getLine (y), imageData + (size_t) y * (size_t) lineStride, source.width);
}

// Copies the pixels themselves, so clone() yields an image that can be changed without touching
// this one.
ImageRGBAPixelData::ImageRGBAPixelData (const ImageRGBAPixelData& other)
    : juce::ImagePixelData (juce::Image::ARGB, other.width, other.height),
      lineStride (other.lineStride),
      imageData ((size_t) lineStride * (size_t) std::max (other.height, 1))
{
    std::memcpy (imageData, other.imageData, (size_t) lineStride * (size_t) std::max (height, 1));
}

std::unique_ptr<juce::LowLevelGraphicsContext> ImageRGBAPixelData::createLowLevelContext()
{
    // Sent before any drawing, since the context is about to change the pixels and listeners may
    // hold copies of the old ones.
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

juce::ImagePixelData::Ptr ImageRGBAPixelData::clone()
{
    return *new ImageRGBAPixelData (*this);
}

std::unique_ptr<juce::ImageType> ImageRGBAPixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void ImageRGBAPixelData::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode)
{
    setBitmap (bitmap, imageData, (size_t) lineStride * (size_t) height, lineStride, x, y);
    // Any writable access counts as a change, announced as the bitmap is handed out and so before
    // the caller has written to it.
    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

//==============================================================================
ImageRGBAPixelDataNoCopy::ImageRGBAPixelDataNoCopy (SxRef<SxImageRgbaBytes> sourceImage)
    : juce::ImagePixelData (juce::Image::ARGB, sourceImage->width, sourceImage->height),
      lineStride (sourceImage->width * 4),
      source (std::move (sourceImage))
{
}

std::unique_ptr<juce::LowLevelGraphicsContext> ImageRGBAPixelDataNoCopy::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

juce::ImagePixelData::Ptr ImageRGBAPixelDataNoCopy::clone()
{
    // Hands the same source to the new object, so unlike ImageRGBAPixelData::clone() both use one
    // pixel buffer and a write through either shows in both.
    return *new ImageRGBAPixelDataNoCopy (source);
}

std::unique_ptr<juce::ImageType> ImageRGBAPixelDataNoCopy::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void ImageRGBAPixelDataNoCopy::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode)
{
    setBitmap (bitmap, source->getLine (0), (size_t) lineStride * (size_t) height, lineStride, x, y);
    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

//==============================================================================
juce::Image SxImageRgbaBytes::toJuceImage() const
{
    if (pixels == nullptr)
        return {};
    return juce::Image (*new ImageRGBAPixelData (*this));
}

// Saves a second buffer at the cost of this image's own layout: afterwards its bytes are
// premultiplied blue, green, red, alpha. A second call would convert them again and give wrong
// colours.
juce::Image SxImageRgbaBytes::toJuceImageInPlace()
{
    if (pixels == nullptr)
        return {};
    for (int y = 0; y < height; ++y)
        convertRowToFramework (getLine (y), getLine (y), width);
    // The pixel data holds a reference to this object, because the returned image reads and writes
    // its buffer.
    return juce::Image (*new ImageRGBAPixelDataNoCopy (SxRef<SxImageRgbaBytes>::share (this)));
}

namespace
{
// The inclusive region clipped to the last row and column of both images, as
// whole pixels; false when nothing remains.
bool clipRegion (SxRectF region, int width1, int height1, int width2, int height2, int& x0, int& y0, int& x1, int& y1)
{
    // Region coordinates mean the same pixel in both images, so only the common area counts: 100 x
    // 50 and 80 x 60 leave 80 x 50.
    const int w = std::min (width1, width2), h = std::min (height1, height2);
    if (w <= 0 || h <= 0)
        return false;
    region.clipTo (SxRectF::wholeImage (w, h));
    x0 = sxTruncate (region.left);
    y0 = sxTruncate (region.top);
    x1 = sxTruncate (region.right);
    y1 = sxTruncate (region.bottom);
    // The bounds are inclusive, so equal ones still mean one row or column.
    return x0 <= x1 && y0 <= y1;
}

/** The framework's premultiplied pixel from ours: each colour times alpha, plus 127, over 256. */
constexpr int premultiplyRoundingHalf = 127;

/** The first pixels of a row into packed framework pixels (B, G, R, A in memory),
    four at a time in 16-bit lanes (a colour times alpha plus 127 stays below 65536,
    so the lanes give the plain loop's bytes); gives how many it did. */
int premultiplyRowToFramework (const juce::uint8* in, juce::uint8* out, int count) noexcept
{
    int i = 0;
   #if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto half = _mm_set1_epi16 ((short) premultiplyRoundingHalf);
    // Selects lanes 3 and 7, where the alphas of the two pixels lie once the order is reversed.
    const auto alphaWords = _mm_set_epi16 (-1, 0, 0, 0, -1, 0, 0, 0);
    const auto twoPixels = [&] (__m128i words) // alpha, red, green, blue of two pixels
    {
        const auto reversed = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (words, _MM_SHUFFLE (0, 1, 2, 3)), _MM_SHUFFLE (0, 1, 2, 3));
        const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (words, 0), 0);
        // The largest sum is 255 * 255 + 127 = 65152, which fits 16 bits only as unsigned, hence
        // the logical shift. Colour 200 at alpha 128 gives 25727 >> 8 = 100; an opaque 255 gives
        // 254.
        const auto scaled = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (reversed, alpha), half), 8);
        // Alpha is put back unscaled, since the multiplication above also turned its lane into
        // alpha times alpha.
        return _mm_or_si128 (_mm_andnot_si128 (alphaWords, scaled), _mm_and_si128 (alphaWords, alpha));
    };
    // Takes whole groups of four only, so no load or store passes the end of the row. Ten pixels
    // return 8; without SSE2 the result is 0 and the caller's loop does everything.
    for (; i + 4 <= count; i += 4)
    {
        const auto v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + 4 * i));
        const auto low = twoPixels (_mm_unpacklo_epi8 (v, zero));
        const auto high = twoPixels (_mm_unpackhi_epi8 (v, zero));
        // Every lane is already at most 255, so the saturating pack changes nothing. Loads and
        // stores are unaligned because a region may start at any column.
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 4 * i), _mm_packus_epi16 (low, high));
    }
   #endif
    juce::ignoreUnused (in, out, count);
    return i;
}
} // namespace

void SxImageRgbaBytes::drawIntoJuceImage (juce::Image& target, const SxRectF& region, bool notify) const
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (pixels == nullptr || ! target.isValid() || target.getFormat() != juce::Image::ARGB
        || ! clipRegion (region, width, height, target.getWidth(), target.getHeight(), x0, y0, x1, y1))
        return;

    {
        // Opened for reading as well as writing because only the region is overwritten and the
        // pixels around it must survive. The enclosing block closes the bitmap before the
        // notification below.
        const juce::Image::BitmapData bitmap (target, juce::Image::BitmapData::readWrite);
        constexpr int roundingHalf = premultiplyRoundingHalf;
        for (int y = y0; y <= y1; ++y)
        {
            const auto* in = getLine (y) + x0 * 4;
            auto* out = bitmap.getPixelPointer (x0, y);
            int x = x0;
            // A brush move copies its box on every frame: packed rows take the vector loop.
            if (bitmap.pixelStride == 4)
            {
                // x1 is inclusive, hence the + 1. For x0 = 2 and x1 = 11 there are 10 pixels: the
                // vector loop may do 8, and the loop below then finishes columns 10 and 11.
                const int done = premultiplyRowToFramework (in, out, x1 + 1 - x0);
                x += done;
                in += 4 * done;
                out += 4 * done;
            }
            // Must use the same formula as the vector loop, or the last columns of a region would
            // differ in shade from the rest.
            for (; x <= x1; ++x, in += 4, out += bitmap.pixelStride)
            {
                const int a = in[0];
                out[0] = (juce::uint8) ((in[3] * a + roundingHalf) >> 8);
                out[1] = (juce::uint8) ((in[2] * a + roundingHalf) >> 8);
                out[2] = (juce::uint8) ((in[1] * a + roundingHalf) >> 8);
                out[3] = (juce::uint8) a;
            }
        }
    }

    // Comes after the copy, so listeners see the new pixels. A target backed by either pixel class
    // above has also sent a message when the writable bitmap opened, whatever notify says.
    if (notify)
        if (auto* data = target.getPixelData())
            data->sendDataChangeMessage();
}

void SxImageRgbaBytes::copyFromJuceImage (const juce::Image& source, const SxRectF& region)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (pixels == nullptr || ! source.isValid() || source.getFormat() != juce::Image::ARGB
        || ! clipRegion (region, width, height, source.getWidth(), source.getHeight(), x0, y0, x1, y1))
        return;

    const auto& unpremultiply = sxtables::unpremultiply();
    const juce::Image::BitmapData bitmap (source, juce::Image::BitmapData::readOnly);
    for (int y = y0; y <= y1; ++y)
    {
        const auto* in = bitmap.getPixelPointer (x0, y);
        auto* out = getLine (y) + x0 * 4;
        for (int x = x0; x <= x1; ++x, in += bitmap.pixelStride, out += 4)
        {
            const auto a = in[3];
            // Undoes the premultiplication only as far as 8 bits allow. At alpha 1,
            // drawIntoJuceImage() stores 0 for colours up to 128 and 1 above, so the original
            // shades cannot come back.
            const auto& row = unpremultiply[a];
            out[0] = a;
            out[1] = row[in[2]];
            out[2] = row[in[1]];
            out[3] = row[in[0]];
        }
    }
}

//==============================================================================
namespace
{
template <class PixelFunction>
void forEachPixel (SxImageRgbaBytes& image, PixelFunction&& function) noexcept
{
    if (image.pixels == nullptr)
        return;
    // Walks the picture as one run from the first row, which relies on rows following each other
    // without padding. The count is multiplied as size_t so that large pictures do not overflow
    // int.
    auto* p = image.getLine (0);
    for (size_t i = 0, n = (size_t) image.width * (size_t) image.height; i < n; ++i, p += 4)
        function (p);
}
} // namespace

void SxImageRgbaBytes::premultiplyInPlace() noexcept
{
    const auto& premultiply = sxtables::premultiply();
    forEachPixel (*this, [&] (juce::uint8* p)
    {
        // Alpha picks the table row and is itself left alone, so unpremultiplyInPlace() can look
        // up by the same value. The byte order stays alpha, red, green, blue.
        const auto& row = premultiply[p[0]];
        p[1] = row[p[1]];
        p[2] = row[p[2]];
        p[3] = row[p[3]];
    });
}

void SxImageRgbaBytes::unpremultiplyInPlace() noexcept
{
    const auto& unpremultiply = sxtables::unpremultiply();
    forEachPixel (*this, [&] (juce::uint8* p)
    {
        const auto& row = unpremultiply[p[0]];
        p[1] = row[p[1]];
        p[2] = row[p[2]];
        p[3] = row[p[3]];
    });
}

void SxImageRgbaBytes::unpremultiplyAndSwapRedBlue() noexcept
{
    const auto& unpremultiply = sxtables::unpremultiply();
    forEachPixel (*this, [&] (juce::uint8* p)
    {
        const auto& row = unpremultiply[p[0]];
        // Kept because p[1] is overwritten before its old value is needed for p[3].
        const auto first = p[1];
        p[1] = row[p[3]];
        p[2] = row[p[2]];
        p[3] = row[first];
    });
}

void SxImageRgbaBytes::toRgbaByteOrder() noexcept
{
    if (pixels != nullptr)
        for (size_t i = 0, n = (size_t) width * (size_t) height; i < n; ++i)
            pixels[i] = (pixels[i] >> 8) | (pixels[i] << 24);
}

void SxImageRgbaBytes::fromRgbaByteOrder() noexcept
{
    // The opposite rotation, bringing alpha back to the first byte; applied to a buffer already in
    // that order it would misplace all four channels.
    if (pixels != nullptr)
        for (size_t i = 0, n = (size_t) width * (size_t) height; i < n; ++i)
            pixels[i] = (pixels[i] << 8) | (pixels[i] >> 24);
}

//==============================================================================
juce::Image SxImageAlphaByte::toJuceImage() const
{
    if (pixels == nullptr)
        return {};
    // Left uncleared because the loops below write every pixel.
    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* in = getLine (y);
        auto* out = bitmap.getLinePointer (y);
        for (int x = 0; x < width; ++x, out += bitmap.pixelStride)
        {
            out[0] = out[1] = out[2] = in[x];
            // Full opacity makes premultiplied and straight colours equal, so the grey value can
            // be stored as it is.
            out[3] = 255;
        }
    }
    return image;
}

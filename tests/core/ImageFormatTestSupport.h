#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/** Fixtures shared by the image-file tests: small images, JPEG segment lists
    and streams that fail. */
namespace formattest
{
/** An RGB (or ARGB) image whose pixels all differ, so row or column mix-ups show. */
juce::Image makeGradient (int width, int height, juce::Image::PixelFormat format = juce::Image::RGB);

juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image);

struct Segment
{
    int marker;
    std::vector<uint8_t> data; // after the length field
};

/** The segments of a JPEG from its SOI up to SOS (SOS excluded). */
std::vector<Segment> listSegments (const juce::MemoryBlock& jpeg);

/** Inserts segments right after the SOI of a JPEG. */
juce::MemoryBlock withSegmentsAfterSoi (const juce::MemoryBlock& jpeg, const std::vector<Segment>& segments);

/** Removes every segment with this marker (before SOS). */
juce::MemoryBlock withoutSegments (const juce::MemoryBlock& jpeg, int marker);

/** A small well-formed ICC profile: the header for `colourSpace` ("RGB ", "GRAY",
    "CMYK") and `deviceClass` ("mntr", "prtr", "link", ...), one tag, the
    description "Test <space> <class>", then bytes that all differ up to `size`
    (or a little over 200 bytes when that is smaller). */
std::vector<uint8_t> makeIccProfile (const char* colourSpace, const char* deviceClass = "mntr", size_t size = 132);

/** The profile as JPEG APP2 "ICC_PROFILE" segments of `chunks` parts, numbered from 1. */
std::vector<Segment> iccSegments (const std::vector<uint8_t>& profile, int chunks = 1);

/** A JPEG written by libjpeg straight from samples of `components` (1 grey, 3 RGB,
    4 CMYK), a gradient, with the segments right after its own header. */
juce::MemoryBlock makeJpegWithComponents (int width, int height, int components, const std::vector<Segment>& segments);

/** An Exif APP1 payload ("Exif\0\0" + TIFF data) holding one IFD with Orientation
    as an unsigned short, in the given byte order, plus optional XResolution and
    ResolutionUnit (0: no such tag; with one, YResolution repeats XResolution). */
std::vector<uint8_t> makeExifPayload (bool bigEndian, int orientation, int xResNumerator = 0, int xResDenominator = 1,
                                      int resolutionUnit = 0);

/** A JPEG (the framework's encoder) of a photograph-like picture, stored turned: its
    JFIF header states density in jfifUnit (1 per inch, 2 per centimetre), and an
    Exif segment states orientation 6 (turn a quarter clockwise) and the same
    density in exifUnit (2 inches, 3 centimetres), as exiftool writes it. */
juce::MemoryBlock makeTurnedJpeg (int width, int height, int jfifUnit, int density, int exifUnit);

/** ImageMagick's identify on a file with a format ("%w %h", …): standard output
    and error together, so a warning spoils a match. */
juce::String identify (const juce::File& file, const char* format);

/** identify's "<x> <y> <unit>" ("%x %y %U") for a file, trimmed. */
juce::String identifiedResolution (const juce::File& file);

/** Whether identify's answer states the resolution as whole dots per inch; for
    a PNG, which can only state pixels per metre, as that resolution per centimetre. */
bool statesWholeDpi (const juce::String& identified, const juce::String& extension, int dpi);

/** Writes a TIFF through libtiff, top row first: 3 samples a pixel (RGB) or 4 (RGB and
    unassociated alpha), `pixels` holding the rows one after the other. */
bool writeTiff (const juce::File& file, int width, int height, int samples,
                const std::vector<uint8_t>& pixels, int compression = 1 /* none */);

/** An output stream that refuses every write after `allowedBytes` bytes. */
class FailingOutputStream final : public juce::OutputStream
{
public:
    explicit FailingOutputStream (size_t allowedBytes) : allowed (allowedBytes) {}
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) written; }
    bool write (const void*, size_t n) override
    {
        if (written + n > allowed)
            return false;
        written += n;
        return true;
    }

private:
    size_t allowed, written = 0;
};
} // namespace formattest

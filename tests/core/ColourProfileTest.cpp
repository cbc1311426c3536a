/*
 * Checks which ICC profiles survive a save. The first test puts marker segments into image
 * properties, writes them through both JPEG routes and compares the APPn segments that come out
 * with an expected list. The second works with files on disk: it loads JPEGs of three, one and
 * four components, saves each in three formats and lets exiftool report the profile found.
 */
#include "ExifToolSupport.h"
#include "ImageFormatTestSupport.h"

#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "../support/TestSupport.h"

#include <gtest/gtest.h>

using namespace formattest;

namespace
{
using Bytes = std::vector<uint8_t>;

// Stores the list in the form the writers read: a count, then a marker and its data for each index
// from 0. The data is in JUCE's own base64 form, which MemoryBlock::fromBase64Encoding reverses.
void setSegments (juce::NamedValueSet& props, const std::vector<Segment>& segments)
{
    props.set (imagemetadata::markerCount, (int) segments.size());
    for (int n = 0; n < (int) segments.size(); ++n)
    {
        const auto& s = segments[(size_t) n];
        props.set (imagemetadata::markerKey (n), s.marker);
        props.set (imagemetadata::markerDataKey (n), juce::MemoryBlock (s.data.data(), s.data.size()).toBase64Encoding());
    }
}

/** The APPn segments a JPEG carries after the encoder's own JFIF header. */
std::vector<Segment> copiedSegments (const juce::MemoryBlock& jpeg)
{
    // Segments from 0xe1 to 0xef pass, in file order.
    auto segments = listSegments (jpeg);
    std::vector<Segment> copied;
    for (auto& s : segments)
        if (s.marker > 0xe0 && s.marker <= 0xef)
            copied.push_back (s);
    return copied;
}

// Takes the first list by value, so the caller's segments stay as they were.
std::vector<Segment> concat (std::vector<Segment> a, const std::vector<Segment>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// An empty block gives an empty vector, which is what the second test expects when a file has no
// profile.
Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* d = static_cast<const uint8_t*> (block.getData());
    return Bytes (d, d + block.getSize());
}
} // namespace

//==============================================================================
// Our encoders write RGB pixels whatever the source held, so a kept profile goes
// into the new file only when it is a whole RGB profile, byte for byte; any
// other goes (all its chunks), and segments that are not a profile stay.
TEST (ColourProfiles, AJpegWriterCopiesOnlyAWholeRgbProfile)
{
    // Carries the same 0xe2 marker as a profile chunk but another signature, so a writer that
    // judged by the marker alone would wrongly drop it.
    const Segment flashPix { 0xe2, { 'F', 'P', 'X', 'R', 0, 0, 1, 2, 3 } };
    const auto rgb = makeIccProfile ("RGB ", "mntr", 300);
    auto truncated = iccSegments (rgb, 2);
    truncated.pop_back();
    auto lyingCount = iccSegments (rgb, 2);
    // A chunk starts with the 12 bytes of "ICC_PROFILE" and its closing zero; byte 12 is the
    // chunk's number and byte 13 the total. Here two chunks both claim a total of three.
    lyingCount[0].data[13] = lyingCount[1].data[13] = 3;
    auto twiceOne = iccSegments (rgb, 2);
    // Number 1 now appears twice and number 2 is missing, although the count of two is right.
    twiceOne[1].data[12] = 1;
    // The header still states 300 bytes while only 299 are there.
    auto shortOfItsSize = iccSegments (Bytes (rgb.begin(), rgb.end() - 1));
    auto unsigned_ = rgb;
    // Bytes 36 to 39 of an ICC header hold the signature "acsp".
    unsigned_[36] = 'x';
    auto tooManyTags = rgb;
    // This is the lowest byte of the four-byte tag count at offset 128. Fourteen entries would end
    // exactly at byte 300, so 15 is the first count that overruns.
    tooManyTags[131] = 15;                        // 132 + 15 x 12 bytes > 300
    auto padded = rgb;
    padded.insert (padded.end(), { 0, 0, 0, 0 });  // more bytes than the profile states: readers use the stated size
    auto swapped = iccSegments (rgb, 2);
    // The chunks are valid once sorted by number, yet they are expected in the output in this same
    // swapped order.
    std::swap (swapped[0], swapped[1]);

    struct Case
    {
        const char* what;
        std::vector<Segment> source;
        bool profileKept;
    };
    // An RGB colour space is not enough: device links and abstract profiles are refused by their
    // class, and two complete profiles cancel each other.
    const Case cases[] = {
        { "an RGB display profile", iccSegments (rgb), true },
        { "an RGB profile in three chunks", iccSegments (rgb, 3), true },
        { "an RGB profile whose chunks stand out of order", swapped, true },
        { "an RGB colour-space profile", iccSegments (makeIccProfile ("RGB ", "spac")), true },
        { "an RGB printer profile", iccSegments (makeIccProfile ("RGB ", "prtr")), true },
        { "an RGB profile with padding after it", iccSegments (padded), true },
        { "a CMYK profile", iccSegments (makeIccProfile ("CMYK", "prtr", 200), 2), false },
        { "a grey profile", iccSegments (makeIccProfile ("GRAY")), false },
        { "a Lab profile", iccSegments (makeIccProfile ("Lab ", "spac")), false },
        { "an RGB device link", iccSegments (makeIccProfile ("RGB ", "link")), false },
        { "an RGB abstract profile", iccSegments (makeIccProfile ("RGB ", "abst")), false },
        { "an RGB profile missing its last chunk", truncated, false },
        { "chunks counting one more than there are", lyingCount, false },
        { "two chunks numbered 1", twiceOne, false },
        { "an RGB profile one byte short of its size", shortOfItsSize, false },
        { "an RGB profile without its signature", iccSegments (unsigned_), false },
        { "an RGB profile whose tags lie past its end", iccSegments (tooManyTags), false },
        { "a profile chunk of its header only", { Segment { 0xe2, { 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1 } } }, false },
        { "two whole RGB profiles", concat (iccSegments (rgb), iccSegments (makeIccProfile ("RGB ", "mntr", 140))), false },
    };

    auto picture = makeSxRef<SxImageRgbaBytes> (16, 16);
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            picture->setPixel (0x804020ffu, x, y);
    for (auto& c : cases)
    {
        // The same segments around the profile every time: one before, one after.
        const auto source = concat (concat ({ flashPix }, c.source), { Segment { 0xe1, { 'x', 'm', 'p' } } });
        auto expected = source;
        // Removes everything between the first and last segment. A CMYK profile in two chunks
        // makes four segments, of which the two outer ones remain.
        if (! c.profileKept)
            expected.erase (expected.begin() + 1, expected.end() - 1);

        juce::NamedValueSet props;
        setSegments (props, source);
        juce::MemoryOutputStream ours;
        ASSERT_TRUE (JpegImageFormat::writeRgbaBytes (*picture, props, 72, 72, ours)) << c.what;

        // The second route takes the segments from the image's own properties, where
        // writeRgbaBytes gets them as an argument; both must give the same result.
        auto framework = makeGradient (16, 16);
        setSegments (*framework.getProperties(), source);
        JpegImageFormat jpeg;

        for (const auto& written : { ours.getMemoryBlock(), encode (jpeg, framework) })
        {
            const auto copied = copiedSegments (written);
            // Has to stop the test on a mismatch, because the loop below indexes both lists
            // together.
            ASSERT_EQ (copied.size(), expected.size()) << c.what;
            for (size_t n = 0; n < copied.size(); ++n)
            {
                EXPECT_EQ (copied[n].marker, expected[n].marker) << c.what << ", segment " << n;
                EXPECT_EQ (copied[n].data, expected[n].data) << c.what << ", segment " << n;
            }
        }
    }
}

//==============================================================================
// A photograph opened and saved as the application does it: whatever the source's
// colour space and the target's type, the saved file's profile (as exiftool finds
// it) describes the RGB pixels written, or there is none.
TEST (ColourProfiles, ASavedPhotographCarriesItsProfileOnlyWhenItDescribesTheWrittenPixels)
{
    struct Source
    {
        const char* name;
        int components;
        Bytes profile;
        int chunks;
    };
    const Source sources[] = {
        { "rgb", 3, makeIccProfile ("RGB ", "mntr", 400), 2 },
        { "grey", 1, makeIccProfile ("GRAY", "mntr", 160), 1 },
        { "cmyk", 4, makeIccProfile ("CMYK", "prtr", 400), 2 },
    };

    testsupport::TempFolder folder;
    for (auto& s : sources)
    {
        const auto input = folder.file (juce::String (s.name) + ".jpg");
        const auto jpeg = makeJpegWithComponents (24, 16, s.components, iccSegments (s.profile, s.chunks));
        ASSERT_TRUE (input.replaceWithData (jpeg.getData(), jpeg.getSize()));
        // Proves that exiftool can read the profile and its colour space from the input, so that a
        // missing tag later means the saved file has none.
        ASSERT_EQ (toBytes (exiftool::readBinaryTag (input, "ICC_Profile")), s.profile) << s.name;
        ASSERT_EQ (exiftool::readTags (input, { "ColorSpaceData" }).count ("ColorSpaceData"), 1u) << s.name;

        LoadedImageFile loaded;
        ASSERT_TRUE (loadImageFileWithMetadata (input.getFullPathName(), loaded).wasOk()) << s.name;

        for (auto* extension : { "jpg", "png", "tif" })
        {
            const juce::String what = juce::String (s.name) + " saved as " + extension;
            const auto output = folder.file (juce::String (s.name) + "-saved." + extension);
            ASSERT_TRUE (writeImageFile (output, *loaded.image, loaded.metadata).wasOk()) << what;

            // Of the nine saved files only the RGB source written as JPEG keeps its profile; the
            // PNG and TIFF made from it are expected without one.
            const bool keeps = s.components == 3 && juce::String (extension) == "jpg";
            EXPECT_EQ (toBytes (exiftool::readBinaryTag (output, "ICC_Profile")), keeps ? s.profile : Bytes()) << what;
            const auto tags = exiftool::readTags (output, { "ProfileDescription", "ColorSpaceData" });
            // Turns a missing tag into "none", so absence can be compared like any other value.
            auto tag = [&tags] (const char* name)
            {
                const auto found = tags.find (name);
                return found == tags.end() ? std::string ("none") : found->second.trim().toStdString();
            };
            EXPECT_EQ (tag ("ColorSpaceData"), keeps ? "RGB" : "none") << what;
            EXPECT_EQ (tag ("ProfileDescription"), keeps ? "Test RGB mntr" : "none") << what;
        }
        // Grey with one component and CMYK with four must both come out with three, which is why
        // their profiles no longer fit. A missing tag gives an empty string and fails.
        const auto saved = exiftool::readTags (folder.file (juce::String (s.name) + "-saved.jpg"), { "ColorComponents" });
        EXPECT_EQ (saved.count ("ColorComponents") ? saved.at ("ColorComponents").toStdString() : "", "3") << s.name;
    }
}

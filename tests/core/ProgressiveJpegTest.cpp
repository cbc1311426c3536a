/*
 * Builds progressive JPEGs with libjpeg and with ImageMagick from one synthetic picture, then
 * checks how the application's loader reads them. Each case yields its file as bytes, which are
 * written to a temporary folder and loaded. Two independent references judge the result: the scan
 * markers counted in the bytes must match the scans the decoder reports, and the loaded pixels
 * must equal those ImageMagick decodes from the same file. Helpers that run ImageMagick return an
 * empty vector on failure, which the test turns into a failed assertion.
 */
#include "JpegTestFiles.h"
#include "ProgramRun.h"
#include "TestSupport.h"

#include "core/ImageFileLoading.h"
#include "core/imageformats/JpegDecodeCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

// Progressive photographs as encoders write them, six to a dozen scans, open
// whole through the photograph door: every scan decoded, the pixels what
// ImageMagick makes of the same file.

namespace
{
using Bytes = std::vector<uint8_t>;
using Script = std::vector<jpeg_scan_info>;

constexpr int width = 640, height = 480;

/** A picture with what photographs have: smooth light, edges, fine texture. */
Bytes photographRows (int components)
{
    Bytes rows ((size_t) width * height * (size_t) components);
    // A fixed seed gives the same picture on every call, so the encoders all start from identical
    // samples.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Stepped once per pixel, outside the component loop, so all components of a pixel
            // share one grain value, from -11 to 11. The unsigned arithmetic wraps by definition.
            noise = noise * 1103515245u + 12345u;
            const int grain = (int) ((noise >> 16) % 23) - 11;
            const bool inside = (x - 320) * (x - 320) + (y - 240) * (y - 240) < 150 * 150;
            for (int c = 0; c < components; ++c)
            {
                // The remainder folds the ramp back to 0, which adds hard edges. At x 320, y 240,
                // component 0: 106 + 120 + 90 + 0 = 316, which folds to 60.
                const int light = (x * (c + 1) / 3 + y / 2 + (inside ? 90 : 0) + (x / 40 % 2) * 25) % 256;
                // Light plus grain runs from -11 to 266, so it is clamped before the cast, which
                // would otherwise wrap dark samples to bright ones.
                rows[((size_t) y * width + (size_t) x) * (size_t) components + (size_t) c] = (uint8_t) std::clamp (light + grain, 0, 255);
            }
        }
    return rows;
}

// Fills one entry of a libjpeg scan script: coefficients `first` to `last`, sent down to bit
// `toBit`. A `fromBit` of 0 marks a first pass, otherwise the bit where the previous pass stopped:
// (1, 20, 2, 1) refines coefficients 1 to 20 from bit 2 to bit 1. At most four components fit, and
// a scan of AC coefficients may name only one.
jpeg_scan_info scan (std::initializer_list<int> components, int first, int last, int fromBit, int toBit)
{
    jpeg_scan_info s {};
    s.comps_in_scan = (int) components.size();
    int i = 0;
    for (int c : components)
        s.component_index[i++] = c;
    s.Ss = first;
    s.Se = last;
    s.Ah = fromBit;
    s.Al = toBit;
    return s;
}

/** Twelve scans as a finely refining encoder sends them: the DC of all three
    components, luma's bands split twice, each refined to the last bit. */
Script twelveScans()
{
    // Order matters: a component's DC comes before its AC, and each refinement starts at the bit
    // the last pass reached. Bands may be regrouped when their bits agree: luma's 1-5 and 6-20
    // both stop at bit 2, so one scan refines 1-20.
    return { scan ({ 0, 1, 2 }, 0, 0, 0, 1), scan ({ 0 }, 1, 5, 0, 2),   scan ({ 2 }, 1, 63, 0, 1),
             scan ({ 1 }, 1, 63, 0, 1),      scan ({ 0 }, 6, 20, 0, 2),  scan ({ 0 }, 21, 63, 0, 2),
             scan ({ 0 }, 1, 20, 2, 1),      scan ({ 0 }, 21, 63, 2, 1), scan ({ 0, 1, 2 }, 0, 0, 1, 0),
             scan ({ 2 }, 1, 63, 1, 0),      scan ({ 1 }, 1, 63, 1, 0),  scan ({ 0 }, 1, 63, 1, 0) };
}

/** A grey picture in twelve scans: two walks for the DC, ten over the AC bands. */
Script twelveGreyScans()
{
    return { scan ({ 0 }, 0, 0, 0, 1),  scan ({ 0 }, 1, 2, 0, 2),   scan ({ 0 }, 3, 9, 0, 2),   scan ({ 0 }, 10, 30, 0, 2),
             scan ({ 0 }, 31, 63, 0, 2), scan ({ 0 }, 1, 9, 2, 1),  scan ({ 0 }, 10, 63, 2, 1), scan ({ 0 }, 0, 0, 1, 0),
             scan ({ 0 }, 1, 2, 1, 0),  scan ({ 0 }, 3, 9, 1, 0),   scan ({ 0 }, 10, 30, 1, 0), scan ({ 0 }, 31, 63, 1, 0) };
}

/** The picture written by libjpeg: its own progressive script, or `script`. */
Bytes progressiveJpeg (int components, bool subsampled, const Script& script, bool arithmetic = false)
{
    jpegtest::MemoryJpegCompressor compressor (width, height, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB);
    auto& c = compressor.c;
    jpeg_set_quality (&c, 90, TRUE);
    // libjpeg's default samples luma 2x2 against chroma 1x1; setting luma to 1x1 gives 4:4:4.
    if (! subsampled)
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    c.arith_code = arithmetic ? TRUE : FALSE;
    if (script.empty())
        jpeg_simple_progression (&c);
    else
    {
        // libjpeg keeps this pointer rather than a copy, so the script must outlive the
        // compression. It is the partial bands in the script that make the file progressive.
        c.scan_info = script.data();
        c.num_scans = (int) script.size();
    }
    jpeg_start_compress (&c, TRUE);
    const auto rows = photographRows (components);
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW row = const_cast<uint8_t*> (rows.data() + (size_t) c.next_scanline * width * (size_t) components);
        jpeg_write_scanlines (&c, &row, 1);
    }
    return compressor.finish();
}

/** ImageMagick's `convert -interlace Plane` of the picture, given as a PPM or PGM. */
Bytes convertedByImageMagick (const juce::File& folder, int components)
{
    const auto source = folder.getChildFile (components == 1 ? "source.pgm" : "source.ppm");
    const auto target = folder.getChildFile ("magick.jpg");
    juce::MemoryOutputStream pnm;
    pnm << (components == 1 ? "P5\n" : "P6\n") << width << " " << height << "\n255\n";
    const auto rows = photographRows (components);
    pnm.write (rows.data(), rows.size());
    if (! source.replaceWithData (pnm.getData(), pnm.getDataSize()))
        return {};
    const auto run = testsupport::runProgram ({ "/usr/bin/convert", source.getFullPathName(), "-quality", "90", "-interlace", "Plane",
                                                target.getFullPathName() }, 60000);
    juce::MemoryBlock block;
    if (! run.succeeded() || ! target.loadFileAsData (block))
        return {};
    const auto* d = static_cast<const uint8_t*> (block.getData());
    return Bytes (d, d + block.getSize());
}

/** ImageMagick's pixels of a JPEG file, 8-bit RGB. */
Bytes pixelsByImageMagick (const juce::File& file)
{
    // The raw output has no header and three samples per pixel even for a grey file, so one
    // comparison serves all cases.
    const auto run = testsupport::runProgram ({ "/usr/bin/convert", file.getFullPathName(), "-depth", "8", "rgb:-" }, 60000);
    if (! run.succeeded())
        return {};
    const auto* d = static_cast<const uint8_t*> (run.output.getData());
    return Bytes (d, d + run.output.getSize());
}

// Counts start-of-scan markers, 0xff 0xda. Coded data cannot imitate one, since an 0xff there is
// followed by a stuffed zero. Writing the bound as i + 1 keeps an empty input from underflowing.
int scansIn (const Bytes& jpeg)
{
    int scans = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda)
            ++scans;
    return scans;
}
} // namespace

TEST (ProgressiveJpeg, PhotographsOfSixToTwelveScansOpenWithTheirEveryScanAndImageMagicksPixels)
{
    testsupport::TempFolder folder;
    struct Case
    {
        const char* name;
        std::function<Bytes()> make;
    };
    const auto& root = folder.path();
    // The makers run only when the loop reaches them, and the ImageMagick ones hold `root` by
    // reference, so the folder must outlive the loop.
    const std::vector<Case> cases {
        { "libjpeg's script, grey (6 scans)", [] { return progressiveJpeg (1, false, {}); } },
        { "libjpeg's script, YCbCr 4:2:0 (10 scans)", [] { return progressiveJpeg (3, true, {}); } },
        { "libjpeg's script, YCbCr 4:4:4, arithmetic", [] { return progressiveJpeg (3, false, {}, true); } },
        { "12 scans, YCbCr 4:2:0", [] { return progressiveJpeg (3, true, twelveScans()); } },
        { "12 scans, YCbCr 4:4:4", [] { return progressiveJpeg (3, false, twelveScans()); } },
        { "12 scans, grey", [] { return progressiveJpeg (1, false, twelveGreyScans()); } },
        { "ImageMagick -interlace Plane, RGB", [&] { return convertedByImageMagick (root, 3); } },
        { "ImageMagick -interlace Plane, grey", [&] { return convertedByImageMagick (root, 1); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto jpeg = c.make();
        ASSERT_FALSE (jpeg.empty());
        const auto file = folder.file ("progressive.jpg");
        ASSERT_TRUE (file.replaceWithData (jpeg.data(), jpeg.size()));
        const auto scans = scansIn (jpeg);
        EXPECT_GE (scans, 6);
        EXPECT_LE (scans, 12);

        // The counter is a running total for this thread, so only the difference across the load
        // belongs to this file.
        const auto before = JpegDecodeCounter::onThisThread();
        LoadedImageFile loaded;
        ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk());
        EXPECT_EQ ((int) (JpegDecodeCounter::onThisThread().scans - before.scans), scans) << "every scan decoded";
        ASSERT_EQ (loaded.image->width, width);
        ASSERT_EQ (loaded.image->height, height);

        const auto expected = pixelsByImageMagick (file);
        // Guards the indexing below, and also catches a failed conversion, which returns no bytes.
        ASSERT_EQ (expected.size(), (size_t) width * height * 3);
        int differing = 0;
        for (int y = 0; y < height; ++y)
        {
            const auto* ours = loaded.image->getLine (y);
            const auto* theirs = expected.data() + (size_t) y * width * 3;
            // Our pixels take four bytes with the colours at offsets 1 to 3, ImageMagick's take
            // three: at x 2, bytes 9-11 are compared with 6-8. Mismatches are summed so a bad
            // decode reports one number, not up to 921,600 failures.
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    differing += ours[x * 4 + 1 + k] != theirs[x * 3 + k] ? 1 : 0;
        }
        EXPECT_EQ (differing, 0) << "samples unlike ImageMagick's";
    }
}

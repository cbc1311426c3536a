#include "HostilePng.h"
#include "HostileXml.h"
#include "InflateCount.h"
#include "ManyKeys.h"
#include "MeasuredChild.h"
#include "StyleBrowserTestSupport.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerTypeRegistry.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/StyleFileWriter.h"
#include "workspace/browser/StyleOrder.h"
#include "workspace/browser/StyleThumbnails.h"
#include "TimeBound.h"
#include "../../core/JpegTestFiles.h"
#include "core/ImageFileLoading.h"
#include "core/imageformats/JpegDecodeCounter.h"
#include "core/imageformats/PngImageFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>

using namespace browsertest;
namespace sf = stylefiles;

namespace
{
juce::MemoryBlock bytes (const char* text)
{
    return juce::MemoryBlock (text, strlen (text));
}

juce::MemoryBlock xmlStyle()
{
    SxPropertySet set;
    set.setValue ("layerCount", "1");
    return bytes (set.createXml()->toString().toRawUTF8());
}

juce::MemoryBlock cut (const juce::MemoryBlock& data, size_t size)
{
    return juce::MemoryBlock (data.getData(), juce::jmin (size, data.getSize()));
}

// A JPEG whose frame header claims the given size (the data stays that of a tiny picture).
juce::MemoryBlock jpegClaiming (int width, int height)
{
    auto jpeg = jpegBytes (8, 8);
    auto* d = static_cast<juce::uint8*> (jpeg.getData());
    for (size_t i = 2; i + 9 < jpeg.getSize(); ++i)
        if (d[i] == 0xff && (d[i + 1] == 0xc0 || d[i + 1] == 0xc2))
        {
            d[i + 5] = (juce::uint8) (height >> 8); d[i + 6] = (juce::uint8) height;
            d[i + 7] = (juce::uint8) (width >> 8);  d[i + 8] = (juce::uint8) width;
            break;
        }
    return jpeg;
}

void writeSeed (const juce::String& name, const juce::MemoryBlock& data, int selector)
{
    juce::MemoryOutputStream out;
    out.writeByte ((char) selector);
    out << data;
    // fuzz/StyleRoundTripFuzz reads its input under the same three names.
    for (const char* target : { "StyleFileFuzz", "StyleRoundTripFuzz" })
    {
        const auto folder = testsupport::fuzzSeedFolder (target);
        folder.createDirectory();
        folder.getChildFile (name).replaceWithData (out.getData(), out.getDataSize());
    }
}

class StyleFiles : public ::testing::Test
{
protected:
    testsupport::TempFolder folder;
};
} // namespace

TEST (StyleFileTag, OneMaskedComparisonAcceptsBothBinaryFormsOnly)
{
    EXPECT_TRUE (sf::isBinaryTag (sf::ver2Tag));
    EXPECT_TRUE (sf::isBinaryTag (sf::ver3Tag));
    for (const auto word : { 0x31524556u, 0x34524556u, 0x3352455au, 0x33524557u, 0x0u, 0x6d783f3cu /* "<?xm" */ })
        EXPECT_FALSE (sf::isBinaryTag (word)) << std::hex << word;
}

TEST_F (StyleFiles, KindComesFromExtensionOrFolder)
{
    EXPECT_FALSE (sf::isLayerStyleFile (folder.file ("X.pre")));
    EXPECT_TRUE (sf::isLayerStyleFile (folder.file ("X.prel")));
    EXPECT_TRUE (sf::isLayerStyleFile (folder.file ("X.PREL")));
    EXPECT_TRUE (sf::isLayerStyleFile (folder.file ("Layer_Presets").getChildFile ("X.pre")));
}

TEST_F (StyleFiles, ReadsEveryFormItAccepts)
{
    const auto pairs = samplePairs();
    struct Case { const char* name; juce::MemoryBlock data; sf::StyleKind kind; };
    const Case cases[] = {
        { "Current.pre", ver3Style (pairs, jpegBytes (16, 16)), sf::StyleKind::effect },
        { "Older.pre", ver2Style (pairs), sf::StyleKind::effect },
        { "Layers.prel", ver3Style (pairs, jpegBytes (16, 16)), sf::StyleKind::layer },
        { "Layer_Presets/InFolder.pre", ver2Style (pairs), sf::StyleKind::layer },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.path().getChildFile (c.name);
        writeFile (file, c.data);
        auto result = sf::readStyleFile (file);
        ASSERT_TRUE (result.ok) << c.name << ": " << result.error;
        EXPECT_EQ (result.kind, c.kind) << c.name;
        // VER3 skips exactly its two header words: the first key reads whole.
        EXPECT_EQ (result.set.getValue ("layerType0"), "Colourise") << c.name;
        EXPECT_EQ (result.set.getAllProperties().size(), 2) << c.name;
    }

    writeFile (folder.file ("Builtin.pre"), xmlStyle());
    auto xml = sf::readStyleFile (folder.file ("Builtin.pre"));
    ASSERT_TRUE (xml.ok) << xml.error;
    EXPECT_EQ (xml.set.getValue ("layerCount"), "1");
}

TEST_F (StyleFiles, DamagedOrForeignFilesGiveNothingAndSayWhy)
{
    const auto pairs = samplePairs();
    const auto ver3 = ver3Style (pairs, jpegBytes (8, 8));
    const auto ver2 = ver2Style (pairs);
    juce::MemoryOutputStream hugeCount;
    hugeCount.writeInt ((int) sf::ver2Tag);
    hugeCount.writeInt (0x7fffffff);
    hugeCount << "key" << juce::String::charToString (0) << "value";

    struct Case { const char* name; juce::MemoryBlock data; const char* says; };
    const Case cases[] = {
        { "empty.pre", {}, "empty" },
        { "short.pre", bytes ("VE"), "empty" },
        { "header-only.pre", cut (ver3, 10), "cut short" },
        { "cut-in-set.pre", cut (ver2, ver2.getSize() - 3), "cut short" },
        { "huge-count.pre", hugeCount.getMemoryBlock(), "cut short" },
        { "no-pairs.pre", ver2Style ({}), "no settings" },
        { "newer.pre", bytes ("VER4\x0c\0\0\0"), "newer version" },
        { "foreign.pre", bytes ("GIF89a not a style"), "not a style" },
        { "layer-as-xml.prel", xmlStyle(), "not in a form" },
        { "empty-plist.pre", bytes ("<plist><dict></dict></plist>"), "no settings" },
    };
    for (const auto& c : cases)
    {
        writeFile (folder.file (c.name), c.data);
        auto result = sf::readStyleFile (folder.file (c.name));
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (result.set.getAllProperties().size(), 0) << c.name << ": no partial set is handed on";
        EXPECT_TRUE (result.error.contains (c.says)) << c.name << ": " << result.error;
    }
    EXPECT_FALSE (sf::readStyleFile (folder.file ("missing.pre")).ok);
}

TEST_F (StyleFiles, ThumbnailPrecedenceAndBadPictures)
{
    const auto pairs = samplePairs();
    const auto styleFile = folder.file ("Warm.pre");
    writeFile (styleFile, ver3Style (pairs, jpegBytes (40, 20)));

    // The embedded picture, reduced to the requested size.
    auto embedded = stylethumbnails::load (styleFile, {}, 10);
    ASSERT_TRUE (embedded.isValid());
    EXPECT_EQ (embedded.getWidth(), 10);
    EXPECT_EQ (embedded.getHeight(), 5);

    // A same-named picture beside it wins (exact letters only).
    writeFile (folder.file ("Warm.jpg"), jpegBytes (12, 12));
    writeFile (folder.file ("warm2.jpg"), jpegBytes (30, 12));
    const juce::Array<juce::File> pictures { folder.file ("warm2.jpg"), folder.file ("Warm.jpg") };
    EXPECT_EQ (stylethumbnails::load (styleFile, pictures, 100).getWidth(), 12);
    EXPECT_EQ (stylethumbnails::load (styleFile, { folder.file ("warm2.jpg") }, 100).getWidth(), 40);

    // Headers that point into themselves or past the end, a cut-off picture, a picture too large to decode.
    const auto set = streamForm (pairs);
    const auto withOffset = [&] (int offset)
    {
        auto data = ver3Style (pairs, jpegBytes (8, 8));
        static_cast<juce::int32*> (data.getData())[1] = juce::ByteOrder::swapIfBigEndian (offset);
        return data;
    };
    struct Case { const char* name; juce::MemoryBlock data; };
    const Case bad[] = {
        { "offset-in-header.pre", withOffset (4) },
        { "offset-past-end.pre", withOffset (1 << 30) },
        { "negative-offset.pre", withOffset (-5) },
        { "cut-picture.pre", cut (ver3Style (pairs, jpegBytes (64, 64)), 12 + set.getSize() + 40) },
        { "huge-picture.pre", ver3Style (pairs, jpegClaiming (20000, 20000)) },
        { "old-form.pre", ver2Style (pairs) },
    };
    for (const auto& c : bad)
    {
        writeFile (folder.file (c.name), c.data);
        const auto picture = stylethumbnails::load (folder.file (c.name), {}, 100);
        EXPECT_TRUE (! picture.isValid() || (picture.getWidth() <= 100 && picture.getHeight() <= 100)) << c.name;
    }
    for (const char* name : { "offset-in-header.pre", "offset-past-end.pre", "negative-offset.pre", "huge-picture.pre", "old-form.pre" })
        EXPECT_FALSE (stylethumbnails::load (folder.file (name), {}, 100).isValid()) << name;

    writeFile (folder.file ("Huge.pre"), ver2Style (pairs));
    writeFile (folder.file ("Huge.jpg"), jpegClaiming (20000, 20000));
    EXPECT_FALSE (stylethumbnails::load (folder.file ("Huge.pre"), { folder.file ("Huge.jpg") }, 100).isValid());
}

// A style in XML form is read from files anyone may hand over.
TEST_F (StyleFiles, HostileXmlStylesAreRefusedQuickly)
{
    for (const auto& input : testsupport::hostileXmlInputs())
    {
        const auto file = folder.file (juce::String (input.fileName).upToLastOccurrenceOf (".", false, false) + ".pre");
        ASSERT_TRUE (testsupport::fuzzRegressionFolder().getChildFile (input.fileName).copyFileTo (file));
        const testsupport::ThreadProcessorClock processorTime;
        const auto nodesBefore = safexml::nodesReadOnThisThread();
        const auto result = sf::readStyleFile (file);
        const auto nodes = (long long) (safexml::nodesReadOnThisThread() - nodesBefore);
        // Read at most once, nothing in it expanded.
        EXPECT_LE (nodes, input.nodesReadOnce) << input.fileName << ": XML nodes read";
        EXPECT_SECONDS_LT (processorTime.seconds(), testsupport::hostileXmlSecondsAllowed) << input.fileName;
        EXPECT_FALSE (result.ok) << input.fileName;
        EXPECT_FALSE (result.error.isEmpty()) << input.fileName;
    }
}

TEST (StyleOrder, NaturalOrderIgnoringCase)
{
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        { "x2", "x10", -1 }, { "a1", "ab", -1 }, { "File7", "file007", 0 }, { "b", "A", 1 },
        { "abc", "abcd", -1 }, { "x99999999999999999999", "x100000000000000000000", -1 },
        { "v2.pre", "v2.prel", -1 }, { "10", "9", 1 }, { "", "a", -1 }, { "a0b", "a00c", -1 },
    };
    for (const auto& c : cases)
    {
        const int order = styleorder::compareNames (c.a, c.b);
        EXPECT_EQ ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
        const int reverse = styleorder::compareNames (c.b, c.a);
        EXPECT_EQ ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST (StyleOrder, FavouritesSplitOnSemicolons)
{
    // "Warm Sepia" contains the earlier favourite "Warm" and survives whole.
    EXPECT_EQ (styleorder::parseFavourites ("  Warm;Warm Sepia;;Cool; trailing"),
               juce::StringArray ({ "Warm", "Warm Sepia", "Cool" }));
    EXPECT_TRUE (styleorder::parseFavourites ("no separator").isEmpty());
    const juce::StringArray names { "a", "b", "c" };
    EXPECT_EQ (styleorder::formatFavourites (names), "a;b;c;");
    EXPECT_EQ (styleorder::parseFavourites (styleorder::formatFavourites (names)), names);
}

// Style saving takes names with ";" and leading or trailing spaces; each must
// come back from the list, and lists written before the escape read the same.
TEST (StyleOrder, EveryNameAStyleMayCarrySurvivesTheFavouritesList)
{
    const juce::StringArray names { " Warm", "Blue;Green", ";", "  two lead", "tail ", "a;;b", "Warm", "back\\slash" };
    for (const auto& name : names)
    {
        if (! name.contains ("\\"))
        {
            EXPECT_TRUE (stylefiles::isAcceptableStyleName (name)) << name;
        }
    }
    const auto text = styleorder::formatFavourites (names);
    EXPECT_EQ (styleorder::parseFavourites (text), names) << text;
    EXPECT_EQ (styleorder::formatFavourites ({ " Warm", "Blue;Green" }), "\\ Warm;Blue\\;Green;");

    struct Old { const char* text; juce::StringArray names; };
    const Old old[] = {
        { "Warm;Sepia;Blue Green;", { "Warm", "Sepia", "Blue Green" } },
        { "  Warm;Warm Sepia;;Cool; trailing", { "Warm", "Warm Sepia", "Cool" } },
        { "Cool; Warm;", { "Cool", " Warm" } },
        { "", {} },
    };
    for (const auto& o : old)
        EXPECT_EQ (styleorder::parseFavourites (o.text), o.names) << o.text;
}

// Writes the seed corpus of fuzz/StyleFileFuzz (first byte: the file's name, see there).
TEST (FuzzSeeds, StyleFileCorpus)
{
    const auto pairs = samplePairs();
    writeSeed ("ver3.bin", ver3Style (pairs, jpegBytes (8, 8)), 0);
    writeSeed ("ver2.bin", ver2Style (pairs), 0);
    writeSeed ("layer-ver3.bin", ver3Style (pairs, jpegBytes (8, 8)), 1);
    writeSeed ("layer-folder-ver2.bin", ver2Style (pairs), 2);
    writeSeed ("xml.bin", xmlStyle(), 0);
    SUCCEED();
}

// fuzz/StyleRoundTripFuzz applies its styles with the product's layer types: a
// style those types wrote, as an effect style and as a layer style.
TEST (FuzzSeeds, StyleRoundTripCorpus)
{
    LayerTypeRegistry types;
    types.add (std::make_unique<CorvellaBaseEffect>());
    types.add (std::make_unique<CorvellaColorizeLayer>());

    auto photo = makeSxRef<SxImageRgbaBytes> (8, 6);
    LayerManager manager (types);
    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (photo.get());
    manager.addLayerOnTop (std::move (base));
    manager.addLayerOnTop (types.createLayer ("CorvellaBaseEffect"));
    manager.addLayerOnTop (types.createLayer ("CorvellaColorizeLayer"));
    manager.selectLayer (manager.getLayer (2), true);
    SxPropertySet document, layers;
    EXPECT_TRUE (manager.saveDocument (document, nullptr));
    EXPECT_TRUE (manager.saveToPreset (layers));

    testsupport::TempFolder folder;
    const auto effect = sf::writeStyleFile (folder.path(), "Effect", sf::StyleKind::effect, document, nullptr);
    const auto layer = sf::writeStyleFile (folder.path(), "Layer", sf::StyleKind::layer, layers, nullptr);
    ASSERT_TRUE (effect.ok && layer.ok);
    const auto seeds = testsupport::fuzzSeedFolder ("StyleRoundTripFuzz");
    for (const auto& [name, file, selector] : { std::tuple { "effect.pre", effect.file, 0 }, std::tuple { "layer.prel", layer.file, 1 } })
    {
        juce::MemoryBlock content;
        ASSERT_TRUE (file.loadFileAsData (content));
        juce::MemoryOutputStream out;
        out.writeByte ((char) selector);
        out << content;
        EXPECT_TRUE (seeds.getChildFile (name).replaceWithData (out.getData(), out.getDataSize()));
    }
}

// The seed corpus of fuzz/StyleOrderFuzz: names split at zero bytes, which are
// also read whole as a favourites text.
TEST (FuzzSeeds, StyleOrderCorpus)
{
    const auto seeds = testsupport::fuzzSeedFolder ("StyleOrderFuzz");
    const std::pair<const char*, std::string> cases[] = {
        { "numbers", std::string ("x2\0" "x10\0" "007\0" "7\0" "X1", 15) },
        { "favourites", "  Warm;Warm Sepia;;Cool; trailing" },
        { "accents", "Gr\xc3\xbcn;gr\xc3\xbcn 2;" },
    };
    for (const auto& [name, content] : cases)
        EXPECT_TRUE (seeds.getChildFile (name).replaceWithData (content.data(), content.size()));
}

// A style's picture is decoded at thumbnail size: a hostile header is refused, a
// picture beyond the thumbnail budget is refused, and a large real photograph is
// decoded reduced, each in little memory (measured in a child). Held by the
// work counted where it is done: a refused header costs no row inflated, no
// JPEG block decoded and no more of libpng than a header's read; a picture
// that is shown has each of its rows inflated, or each of its blocks decoded,
// exactly once. The clock only stops a runaway.
TEST_F (StyleFiles, PicturesAreDecodedAtThumbnailSizeWithinTheBudget)
{
    const auto pairs = samplePairs();
    const auto asBlock = [] (const std::vector<uint8_t>& b) { return juce::MemoryBlock (b.data(), b.size()); };
    const auto plainPicture = [] (int width, int height, juce::ImageFileFormat&& format)
    {
        juce::Image image (juce::Image::RGB, width, height, false);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::navy, 0, 0, juce::Colours::orange, (float) width, (float) height, false));
        g.fillAll();
        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        return out.getMemoryBlock();
    };
    // What libpng may allocate to read a header and refuse it: its own structures, no row.
    constexpr int64_t libpngHeaderBytes = 8 * 1024;
    // 256 RGB rows of 256 pixels, each with its filter byte.
    constexpr int64_t rows256 = 256 * (1 + 256 * 3);
    // 4:2:0 6000 x 4000: 750 x 500 blocks of luma and 375 x 250 of each chroma, each decoded once.
    constexpr int64_t blocks24Mp = 750 * 500 + 2 * 375 * 250;
    // inflated: bytes zlib inflates; blocks: JPEG blocks decoded (each 64 positions, in one scan).
    struct Case { const char* name; juce::MemoryBlock picture; int shownWidth; int64_t inflated; int64_t blocks; };
    const Case cases[] = {
        { "PNG 2^31-1 wide, 16-bit RGBA", asBlock (testsupport::pngClaiming (0x7fffffff, 1, 16, testsupport::pngRgba)), 0, 0, 0 },
        { "PNG one pixel wide, 2^28 rows", asBlock (testsupport::pngClaiming (1, 1u << 28, 8, testsupport::pngRgb)), 0, 0, 0 },
        { "JPEG claiming 16384 x 16384", jpegClaiming (16384, 16384), 0, 0, 0 },
        { "real PNG beyond the thumbnail budget", plainPicture (4200, 4200, juce::PNGImageFormat()), 0, 0, 0 },
        { "real PNG 256 x 256", plainPicture (256, 256, juce::PNGImageFormat()), 128, rows256, 0 },
        { "real 24 MP JPEG", plainPicture (6000, 4000, JpegImageFormat()), 128, 0, blocks24Mp },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("style.pre");
        writeFile (file, ver3Style (pairs, c.picture));
        enum { inflated, libpngAllocated, blocks, positions, scans, coefficientBytes };
        const auto outcome = measuredchild::runCounting ([&] (measuredchild::Counts& counts)
        {
            const auto jpeg = JpegDecodeCounter::onThisThread();
            const auto zlib = testsupport::bytesInflatedOnThisThread();
            const auto libpng = PngImageFormat::libpngWorkOnThisThread().bytesAllocated;
            const int width = stylethumbnails::load (file, {}, 128).getWidth();
            const auto jpegAfter = JpegDecodeCounter::onThisThread();
            counts.units[inflated] = testsupport::bytesInflatedOnThisThread() - zlib;
            counts.units[libpngAllocated] = (int64_t) (PngImageFormat::libpngWorkOnThisThread().bytesAllocated - libpng);
            counts.units[blocks] = (int64_t) (jpegAfter.blocks - jpeg.blocks);
            counts.units[positions] = (int64_t) (jpegAfter.positions - jpeg.positions);
            counts.units[scans] = (int64_t) (jpegAfter.scans - jpeg.scans);
            counts.units[coefficientBytes] = (int64_t) (jpegAfter.coefficientBytes - jpeg.coefficientBytes);
            return width;
        });
        ASSERT_TRUE (outcome.finished);
        const auto& units = outcome.counts.units;
        std::printf ("  %-40s %9lld inflated %7lld allocated by libpng %7lld blocks %9lld positions %lld scans\n", c.name,
                     (long long) units[inflated], (long long) units[libpngAllocated], (long long) units[blocks],
                     (long long) units[positions], (long long) units[scans]);
        EXPECT_EQ (outcome.result, c.shownWidth);
        EXPECT_EQ (units[inflated], c.inflated) << "bytes zlib inflated";
        EXPECT_EQ (units[blocks], c.blocks) << "JPEG blocks decoded";
        EXPECT_EQ (units[positions], c.blocks * 64) << "JPEG coefficient positions decoded";
        EXPECT_EQ (units[scans], c.blocks > 0 ? 1 : 0) << "JPEG scans decoded";
        EXPECT_EQ (units[coefficientBytes], 0) << "a sequential picture needs no coefficient arrays";
        if (c.shownWidth == 0)
        {
            EXPECT_LT (units[libpngAllocated], libpngHeaderBytes) << "bytes libpng allocated";
        }
        EXPECT_SECONDS_LT (outcome.seconds, (double) measuredchild::processorSecondsLimit);
        // A thumbnail needs far less than a photograph: the 24 MP one decodes at an eighth.
        constexpr int64_t thumbnailPeakBytes = int64_t (64) * 1024 * 1024;
        EXPECT_LT (outcome.peakBytesAboveStart, thumbnailPeakBytes) << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
    }
}

namespace
{
/** The four ways a thumbnail is made of a picture: its bytes and its file at
    the size a file's preview asks, and a style's picture, stored in the style
    or beside it, at the style strip's size. */
enum class ThumbnailDoor { bytes, file, inStyle, besideStyle };

const char* thumbnailDoorName (ThumbnailDoor door)
{
    switch (door)
    {
        case ThumbnailDoor::bytes:       return "decodeThumbnailData 128";
        case ThumbnailDoor::file:        return "loadThumbnailFile 128";
        case ThumbnailDoor::inStyle:     return "picture in a VER3 style, 320";
        case ThumbnailDoor::besideStyle: return "picture beside a style, 320";
    }
    return "";
}
} // namespace

// A progressive picture's coefficients are the whole picture's, however small
// it is shown. Every thumbnail door holds them, as libjpeg's memory manager
// makes them, to well under what a hostile file may cost: a 9.3 KB file of 505
// one-position scans whose 11392 x 11392 frame needs 260 MB of them is refused
// before libjpeg is asked for any, its 8960 x 8960 neighbour is shown from 161 MB,
// and a real 24-megapixel progressive photograph at full colour resolution
// still gives its thumbnail. Counted in a child, where libjpeg made the arrays.
TEST_F (StyleFiles, EveryThumbnailDoorHoldsAProgressivePicturesCoefficientsWithinTheBudget)
{
    // Kept as fuzz regressions (written by libjpeg in half a minute): the file follows the target's selector byte.
    const auto keptFile = [] (const char* name)
    {
        juce::MemoryBlock kept;
        EXPECT_TRUE (testsupport::fuzzRegressionFolder().getChildFile (name).loadFileAsData (kept)) << name;
        return kept.getSize() > 1 ? juce::MemoryBlock (static_cast<const char*> (kept.getData()) + 1, kept.getSize() - 1) : juce::MemoryBlock();
    };
    jpegtest::JpegRecipe photograph;
    photograph.width = 6000;
    photograph.height = 4000;
    photograph.progressive = true;
    photograph.fullChroma = true;
    const auto photographBytes = jpegtest::makeJpeg (photograph);

    // Far below the 300 MB a hostile file may cost, and above what a real
    // photograph's thumbnail needs.
    constexpr int64_t coefficientBytesAllowed = 200'000'000;
    struct Row { const char* name; juce::MemoryBlock picture; bool opens; int64_t coefficientBytes; };
    const Row rows[] = {
        { "505 one-position scans, 11392 x 11392", keptFile ("image-jpeg-arithmetic-one-position-scans-11392.bin"), false, 0 },
        // Its neighbour within the budget, 1120 x 1120 blocks: the most a hostile file's thumbnail holds.
        { "505 one-position scans, 8960 x 8960", keptFile ("image-jpeg-arithmetic-one-position-scans-8960.bin"), true, int64_t (1120 * 1120) * 128 },
        // 750 x 500 blocks in each of three components, 128 bytes a block.
        { "progressive 6000 x 4000 photograph, 10 scans, full colour resolution",
          juce::MemoryBlock (photographBytes.data(), photographBytes.size()), true, int64_t (750 * 500 * 3) * 128 },
    };
    const auto pairs = samplePairs();
    for (const auto& row : rows)
    {
        const auto pictureFile = folder.file ("picture.jpg"), inStyle = folder.file ("Stored.pre");
        const auto beside = folder.file ("Beside.pre"), besidePicture = folder.file ("Beside.jpg");
        ASSERT_TRUE (pictureFile.replaceWithData (row.picture.getData(), row.picture.getSize()));
        ASSERT_TRUE (besidePicture.replaceWithData (row.picture.getData(), row.picture.getSize()));
        writeFile (inStyle, ver3Style (pairs, row.picture));
        writeFile (beside, ver2Style (pairs));
        for (auto door : { ThumbnailDoor::bytes, ThumbnailDoor::file, ThumbnailDoor::inStyle, ThumbnailDoor::besideStyle })
        {
            SCOPED_TRACE (std::string (row.name) + ", " + thumbnailDoorName (door));
            const auto outcome = measuredchild::runCounting ([&] (measuredchild::Counts& counts)
            {
                const auto before = JpegDecodeCounter::onThisThread();
                bool shown = false;
                switch (door)
                {
                    case ThumbnailDoor::bytes:
                        shown = decodeThumbnailData (row.picture.getData(), row.picture.getSize(), 128) != nullptr;
                        break;
                    case ThumbnailDoor::file:
                        shown = loadThumbnailFile (pictureFile, 128) != nullptr;
                        break;
                    case ThumbnailDoor::inStyle:
                        shown = stylethumbnails::load (inStyle, {}, 320).isValid();
                        break;
                    case ThumbnailDoor::besideStyle:
                        shown = stylethumbnails::load (beside, { besidePicture }, 320).isValid();
                        break;
                }
                counts.units[0] = (int64_t) (JpegDecodeCounter::onThisThread().coefficientBytes - before.coefficientBytes);
                counts.units[1] = (int64_t) (JpegDecodeCounter::onThisThread().blocks - before.blocks);
                counts.units[2] = (int64_t) (JpegDecodeCounter::onThisThread().coefficientBytesAsked - before.coefficientBytesAsked);
                return shown ? 1 : 0;
            });
            ASSERT_TRUE (outcome.finished) << "the child did not finish (killed, or out of memory)";
            const auto coefficientBytes = outcome.counts.units[0];
            const auto blocks = outcome.counts.units[1];
            const auto coefficientBytesAsked = outcome.counts.units[2];
            std::printf ("  %-70s %-30s %6.3f s %5lld MB peak %11lld coefficient bytes (%lld asked) %9lld blocks\n", row.name,
                         thumbnailDoorName (door), outcome.seconds, (long long) (outcome.peakBytesAboveStart >> 20), (long long) coefficientBytes,
                         (long long) coefficientBytesAsked, (long long) blocks);
            EXPECT_EQ (outcome.result, row.opens ? 1 : 0);
            EXPECT_LE (coefficientBytes, coefficientBytesAllowed) << "coefficient bytes libjpeg made";
            EXPECT_EQ (coefficientBytes, row.coefficientBytes) << "coefficient bytes libjpeg made";
            // libjpeg's own memory limit would also refuse the arrays it was asked for; only
            // the budget, judged from the header, leaves libjpeg unasked.
            EXPECT_EQ (coefficientBytesAsked, row.coefficientBytes) << "coefficient bytes libjpeg was asked for";
            EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes) << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
            // Refused from its header, the picture costs libjpeg no block; shown, some.
            if (row.opens)
            {
                EXPECT_GT (blocks, 0) << "blocks libjpeg decoded";
            }
            else
            {
                EXPECT_EQ (blocks, 0) << "blocks libjpeg decoded";
                EXPECT_SECONDS_LT (outcome.seconds, (double) measuredchild::processorSecondsLimit);
            }
        }
    }
}

// A style of 100,000 keys reads in time proportional to the keys (counted and
// timed in this run), in the binary
// form and in the property list form, with every key found by name.
TEST (StyleFilesManyKeys, ReadInLinearTimeInEveryForm)
{
    using namespace testsupport;
    const auto forms = [] (int count)
    {
        SxPropertySet set;
        set.setValue ("layerCount", "2");
        set.setValue ("layerType0", "Colourise");
        addManyKeys (set, count);
        juce::MemoryOutputStream binary;
        binary.writeInt ((int) sf::ver2Tag);
        EXPECT_TRUE (set.writeToStream (binary));
        const auto plist = set.createXml()->toString();
        return std::pair<juce::MemoryBlock, juce::MemoryBlock> { binary.getMemoryBlock(),
                                                                 juce::MemoryBlock (plist.toRawUTF8(), plist.getNumBytesAsUTF8()) };
    };

    juce::StringArray names;
    for (int i = 0; i < manyKeysCount; ++i)
        names.add (manyKeysName (i));

    TempFolder folder;
    struct Case { const char* name; bool binary; };
    const Case cases[] = { { "Binary.pre", true }, { "List.pre", false } };
    for (const auto& c : cases)
    {
        const auto growth = measureGrowth ([&] (int count) -> std::function<void()>
        {
            const auto file = folder.file (juce::String (count) + c.name);
            const auto made = forms (count);
            writeFile (file, c.binary ? made.first : made.second);
            return [file] { EXPECT_TRUE (sf::readStyleFile (file).ok); };
        }, manyKeysGrowthN);
        EXPECT_LINEAR_GROWTH (growth) << c.name;

        const auto file = folder.file (c.name);
        const auto made = forms (manyKeysCount);
        writeFile (file, c.binary ? made.first : made.second);
        sf::ReadResult result;
        int found = 0;
        const auto seconds = processSecondsFor ([&]
        {
            result = sf::readStyleFile (file);
            for (const auto& name : names)
                found += result.set.containsKey (name) ? 1 : 0;
        });
        ASSERT_TRUE (result.ok) << c.name << ": " << result.error;
        EXPECT_SECONDS_LT (seconds, manyKeysBackstopSeconds) << c.name;
        EXPECT_EQ (found, manyKeysCount) << c.name;
        EXPECT_EQ (result.set.getValue ("layerType0"), "Colourise") << c.name;
        EXPECT_EQ (result.set.getKey (manyKeysCount + 1), manyKeysName (manyKeysCount - 1)) << c.name;
    }
}

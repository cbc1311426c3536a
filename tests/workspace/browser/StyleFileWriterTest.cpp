/*
 * Checks how style files are written, named and replaced, and how their thumbnails are made. A
 * file consists of a 12-byte header, the property stream and a JPEG thumbnail, and the tests
 * compare the raw bytes as well as what the readers return. The thumbnail is a square cut from the
 * middle of the render, which the coloured bands make visible. The remaining tests list the folder
 * after a write to see which files were replaced, kept or never created.
 */
#include "StyleBrowserTestSupport.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "workspace/browser/StyleFileWriter.h"

#include <gtest/gtest.h>

using namespace browsertest;
namespace sf = stylefiles;

namespace
{
// The name holds a non-ASCII letter that takes two bytes in UTF-8, so confusing the number of
// characters with the number of bytes would upset the lengths.
SxPropertySet sampleSet()
{
    SxPropertySet set;
    set.setValue ("LayerCount", "1");
    set.setValue ("ClassName1", "CorvellaBaseEffect");
    set.setValue ("Name", juce::String::fromUTF8 ("Sch\xc3\xb6n"));
    return set;
}

// Measures the set by writing it to memory, which gives the expected offset without relying on the
// file under test.
juce::int64 streamLength (const SxPropertySet& set)
{
    juce::MemoryOutputStream out;
    set.writeToStream (out);
    return (juce::int64) out.getDataSize();
}

// Reads four bytes with the lowest first, whatever the machine's own order. The caller must make
// sure that offset + 4 lies within the data.
juce::uint32 wordAt (const juce::MemoryBlock& data, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + offset);
}

// The components are given as alpha, red, green, blue.
const juce::uint32 green = makeSxColour (255, 0, 255, 0), red = makeSxColour (255, 255, 0, 0);

// Three vertical bands: the cover square of an 800 x 400 render is the middle one.
SxRef<SxImageRgbaBytes> bandedRender (int width, int height)
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    fill (*image, green);
    // The right and bottom edges belong to the rectangle, hence the - 1. For 800 x 400 the red
    // covers columns 200 to 599 and rows 0 to 399.
    fillRect (*image, SxRectF ((float) width / 4, 0.0f, (float) width * 3 / 4 - 1, (float) height - 1), red);
    return image;
}

// Works in two passes so that a leftover temporary file is noticed even if its name starts with a
// dot. Where such files do not count as hidden both passes find them, so the second adds just the
// missing names. Sorting makes the result independent of the order on disk.
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*", juce::File::FollowSymlinks::no))
        names.addIfNotAlreadyThere (f.getFileName());
    names.sort (false);
    return names;
}

class StyleFileWriter : public ::testing::Test
{
protected:
    testsupport::TempFolder folder;
};
} // namespace

// The header holds three words: the tag, the thumbnail's offset and its length. A property stream
// of 100 bytes would put the thumbnail at 112, and offset plus length must reach exactly to the
// end of the file.
TEST_F (StyleFileWriter, LayoutHeaderStreamAndThumbnailAddUpToTheFile)
{
    const auto set = sampleSet();
    auto render = bandedRender (800, 400);
    const auto result = sf::writeStyleFile (folder.path(), "A", sf::StyleKind::effect, set, render.get());
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.file, folder.file ("A.pre"));

    juce::MemoryBlock data;
    ASSERT_TRUE (result.file.loadFileAsData (data));
    // Guards the three header reads that follow.
    ASSERT_GT (data.getSize(), 12u);
    EXPECT_EQ (wordAt (data, 0), sf::ver3Tag);
    const auto offset = wordAt (data, 4), length = wordAt (data, 8);
    EXPECT_EQ ((juce::int64) offset, 12 + streamLength (set));
    EXPECT_EQ ((juce::int64) offset + length, (juce::int64) data.getSize());

    const auto jpeg = JpegImageFormat::decodeFromMemory (static_cast<const char*> (data.getData()) + offset, length);
    ASSERT_TRUE (jpeg.isValid());
    EXPECT_EQ (jpeg.getWidth(), sf::thumbnailSide);
    EXPECT_EQ (jpeg.getHeight(), sf::thumbnailSide);
    // The middle (red) band fills the square; the green ends are cut off.
    for (auto p : { juce::Point<int> (2, 2), juce::Point<int> (200, 200), juce::Point<int> (397, 397) })
    {
        // JPEG loses some accuracy, so the colours are held to limits instead of exact values. The
        // outer points lie close to the corners, where a cut that was slightly off would let green
        // in.
        const auto c = jpeg.getPixelAt (p.x, p.y);
        EXPECT_GT (c.getRed(), 200) << p.toString();
        EXPECT_LT (c.getGreen(), 50) << p.toString();
    }

    // The readers take it back whole.
    auto read = sf::readStyleFile (result.file);
    ASSERT_TRUE (read.ok) << read.error;
    auto expected = sampleSet();
    EXPECT_EQ (read.set.getAllProperties().getAllKeys(), expected.getAllProperties().getAllKeys());
    EXPECT_EQ (read.set.getAllProperties().getAllValues(), expected.getAllProperties().getAllValues());
    // The thumbnail finder must arrive at the same offset and length as the words read by hand.
    juce::FileInputStream in (result.file);
    juce::int64 foundOffset = 0, foundLength = 0;
    ASSERT_TRUE (sf::findEmbeddedThumbnail (in, foundOffset, foundLength));
    EXPECT_EQ (foundOffset, (juce::int64) offset);
    EXPECT_EQ (foundLength, (juce::int64) length);
}

// The shorter side is scaled to 400 and the excess of the longer one is split evenly. For 1600 x
// 800 the scale is 0.5, giving 800 x 400, so 200 hangs over at each side and the inclusive edges
// are -200 and 599. A width of 0 allows no scale and yields the plain square.
TEST (StyleThumbnailCover, CoversTheSquareCentredWhateverTheShape)
{
    struct Case { int w, h; SxRectF expected; };
    const Case cases[] = {
        { 800, 400, { -200.0f, 0.0f, 599.0f, 399.0f } },
        { 1600, 800, { -200.0f, 0.0f, 599.0f, 399.0f } },   // the same part, reduced by half
        { 400, 800, { 0.0f, -200.0f, 399.0f, 599.0f } },    // portrait: cut at top and bottom
        { 400, 400, { 0.0f, 0.0f, 399.0f, 399.0f } },
        { 0, 400, { 0.0f, 0.0f, 399.0f, 399.0f } },
    };
    for (const auto& c : cases)
    {
        const auto r = sf::coverRectangle (c.w, c.h, sf::thumbnailSide);
        EXPECT_FLOAT_EQ (r.left, c.expected.left) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (r.top, c.expected.top) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (r.right, c.expected.right) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (r.bottom, c.expected.bottom) << c.w << "x" << c.h;
    }
}

TEST (StyleThumbnail, MiddleSquareAtItsOwnScaleAndGreyWhereTransparent)
{
    auto render = bandedRender (800, 400);
    auto thumbnail = sf::makeThumbnail (*render);
    ASSERT_TRUE (thumbnail);
    ASSERT_EQ (thumbnail->width, 400);
    ASSERT_EQ (thumbnail->height, 400);
    // Steps of 57 run from 0 to 399 exactly, so both edges are sampled. At a scale of 1 nothing is
    // blended, so the red must match exactly.
    for (int y = 0; y < 400; y += 57)
        for (int x = 0; x < 400; x += 57)
            ASSERT_EQ (thumbnail->getPixel (x, y), red) << x << "," << y;

    // A transparent image shows the background everywhere, up to the last corner, although its
    // shape and size differ from the square.
    auto clear = makeSxRef<SxImageRgbaBytes> (300, 200);   // every pixel transparent
    auto grey = sf::makeThumbnail (*clear);
    ASSERT_TRUE (grey);
    EXPECT_EQ (grey->getPixel (0, 0), sf::thumbnailBackground);
    EXPECT_EQ (grey->getPixel (399, 399), sf::thumbnailBackground);

    // An image without pixels gives no thumbnail at all, so callers have to check the result.
    EXPECT_FALSE (sf::makeThumbnail (SxImageRgbaBytes()));
}

// A dot is allowed inside a name, as in "x.y", but a name starting with two dots is refused even
// when it is not a path, as in "..hidden". Blank names are refused too.
TEST (StyleNames, SeparatorsParentsAndControlCharactersAreRefused)
{
    for (const char* good : { "A", "Warm Sepia 2", "x.y", "Caf\xc3\xa9" })
        EXPECT_TRUE (sf::isAcceptableStyleName (juce::String::fromUTF8 (good))) << good;
    for (const char* bad : { "", " ", ".", "..", "../evil", "a/b", "a\\b", "..hidden", "tab\there", "line\nbreak", "a:b" })
        EXPECT_FALSE (sf::isAcceptableStyleName (juce::String::fromUTF8 (bad))) << bad;
}

// Looks in the parent folder, where the name would have led, and in the target folder, where a
// temporary file could remain.
TEST_F (StyleFileWriter, RefusedNameWritesNothing)
{
    const auto result = sf::writeStyleFile (folder.path(), "../escape", sf::StyleKind::effect, sampleSet(), nullptr);
    EXPECT_FALSE (result.ok);
    EXPECT_FALSE (result.error.isEmpty());
    EXPECT_FALSE (folder.path().getParentDirectory().getChildFile ("escape.pre").exists());
    EXPECT_TRUE (fileNames (folder.path()).isEmpty());
}

// A name belongs to one style per folder, whatever its kind: .pre for effects and .prel for
// layers. Writing one removes the other kind and the picture of that name, and leaves other names
// alone.
TEST_F (StyleFileWriter, NewStyleReplacesTheOtherKindAndAStalePicture)
{
    folder.file ("A.prel").replaceWithText ("old layer style");
    folder.file ("A.pre").replaceWithText ("an old effect style that is much longer than nothing at all");
    folder.file ("A.jpg").replaceWithText ("stale picture");
    folder.file ("B.pre").replaceWithText ("someone else");
    // With both kinds present, the effect style is the one returned.
    EXPECT_EQ (sf::findSameNamedStyle (folder.path(), "A"), folder.file ("A.pre"));

    auto render = bandedRender (64, 48);
    ASSERT_TRUE (sf::writeStyleFile (folder.path(), "A", sf::StyleKind::effect, sampleSet(), render.get()).ok);
    EXPECT_EQ (fileNames (folder.path()), juce::StringArray ({ "A.pre", "B.pre" }));
    EXPECT_TRUE (sf::readStyleFile (folder.file ("A.pre")).ok);

    // A layer style of that name takes the effect style's place in turn.
    ASSERT_TRUE (sf::writeStyleFile (folder.path(), "A", sf::StyleKind::layer, sampleSet(), render.get()).ok);
    EXPECT_EQ (fileNames (folder.path()), juce::StringArray ({ "A.prel", "B.pre" }));
    EXPECT_EQ (sf::findSameNamedStyle (folder.path(), "A"), folder.file ("A.prel"));
}

TEST_F (StyleFileWriter, FailedWriteKeepsTheOldFilesAndLeavesNoTemporaryFile)
{
    // The target name is taken by a folder, so the finished file cannot be moved there.
    folder.file ("A.pre").createDirectory();
    // The entry inside keeps the folder from being empty, so it cannot simply be removed to make
    // room for the file.
    folder.file ("A.pre").getChildFile ("inside").replaceWithText ("kept");
    folder.file ("A.prel").replaceWithText ("old layer style");
    folder.file ("A.jpg").replaceWithText ("picture");

    const auto result = sf::writeStyleFile (folder.path(), "A", sf::StyleKind::effect, sampleSet(), nullptr);
    EXPECT_FALSE (result.ok);
    // The old layer style and picture survive, so they may be removed only once the new file is in
    // place. The exact list also rules out a leftover temporary file.
    EXPECT_EQ (fileNames (folder.path()), juce::StringArray ({ "A.jpg", "A.pre", "A.prel" }));
    EXPECT_EQ (folder.file ("A.prel").loadFileAsString(), "old layer style");
    EXPECT_EQ (folder.file ("A.pre").getChildFile ("inside").loadFileAsString(), "kept");
}

// The folder "new sub" does not exist beforehand, so the writer has to create it. Without a render
// the length is 0 and the offset equals the file size, pointing just past the property stream.
TEST_F (StyleFileWriter, WithoutARenderTheThumbnailIsEmpty)
{
    const auto result = sf::writeStyleFile (folder.path().getChildFile ("new sub"), "N", sf::StyleKind::effect, sampleSet(), nullptr);
    ASSERT_TRUE (result.ok) << result.error;
    juce::MemoryBlock data;
    ASSERT_TRUE (result.file.loadFileAsData (data));
    EXPECT_EQ ((size_t) wordAt (data, 4), data.getSize());
    EXPECT_EQ (wordAt (data, 8), 0u);
}

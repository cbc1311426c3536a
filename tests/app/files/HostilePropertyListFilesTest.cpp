#include "GrowthRow.h"
#include "HostileXml.h"
#include "InflateCount.h"
#include "MeasuredChild.h"
#include "TestSupport.h"
#include "app/document/ProjectFiles.h"
#include "core/SettingsStore.h"
#include "core/SxImageRecords.h"
#include "core/SxPropertySet.h"
#include "core/imageformats/ImageMetadata.h"
#include "imaging/SxPointList.h"
#include "workspace/browser/StyleFiles.h"
#include "workspace/browser/StyleOrder.h"
#include "workspace/colours/ColourFiles.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Every reader of a property list, fed the costliest unit its counts allow and
// that unit's neighbours (overlap, repetition, nesting, the unit at its limit),
// in a child whose work and memory are measured: each file restores no more
// stored images and inflates no more bytes than its reader's budget allows,
// costs about what a plain file of its size costs that reader, and holds
// nothing beyond its own picture.
namespace
{
using Bytes = std::string;

void appendEscaped (Bytes& out, const Bytes& text)
{
    for (char c : text)
        if (c == '<') out += "&lt;";
        else if (c == '&') out += "&amp;";
        else out += c;
}

/** A property list of the given entries, in the form createXml writes. */
struct ListText
{
    Bytes text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict>";
    void pair (const Bytes& key, const Bytes& value)
    {
        text += "<key>";
        appendEscaped (text, key);
        text += "</key><string>";
        appendEscaped (text, value);
        text += "</string>";
    }
    void raw (const Bytes& entries) { text += entries; }
    Bytes done() const { return text + "</dict></plist>"; }
};

void deflateInto (z_stream& z, const Bytes& input, int flush, Bytes& into)
{
    z.next_in = (Bytef*) input.data();
    z.avail_in = (uInt) input.size();
    char buffer[1 << 16];
    do
    {
        z.next_out = (Bytef*) buffer;
        z.avail_out = sizeof (buffer);
        deflate (&z, flush);
        into.append (buffer, sizeof (buffer) - z.avail_out);
    } while (z.avail_out == 0 || z.avail_in > 0);
}

/** One zlib stream of head, fillBytes copies of fill, then tail, made in moments
    however large: one fully flushed megabyte compresses the same each time, so
    its bytes are repeated. */
Bytes repeatedZlib (const Bytes& head, char fill, int64_t fillBytes, const Bytes& tail)
{
    z_stream z {};
    deflateInit (&z, Z_BEST_COMPRESSION);
    Bytes out, block;
    deflateInto (z, head, Z_FULL_FLUSH, out);
    constexpr int64_t mebibyte = 1 << 20;
    if (fillBytes >= mebibyte)
        deflateInto (z, Bytes ((size_t) mebibyte, fill), Z_FULL_FLUSH, block);
    for (int64_t done = 0; done + mebibyte <= fillBytes; done += mebibyte)
        out += block;
    const auto last = Bytes ((size_t) (fillBytes % mebibyte), fill) + tail;
    deflateInto (z, last, Z_FINISH, out);
    deflateEnd (&z);

    // The stream ends with the check of what it inflates to, which the compressor
    // only saw one megabyte of.
    const auto adlerOf = [] (const Bytes& bytes) { return adler32 (adler32 (0, nullptr, 0), (const Bytef*) bytes.data(), (uInt) bytes.size()); };
    auto check = adlerOf (head);
    const auto blockCheck = adlerOf (Bytes ((size_t) mebibyte, fill));
    for (int64_t done = 0; done + mebibyte <= fillBytes; done += mebibyte)
        check = adler32_combine (check, blockCheck, mebibyte);
    check = adler32_combine (check, adlerOf (last), (z_off_t) last.size());
    for (int i = 0; i < 4; ++i)
        out[out.size() - 4 + (size_t) i] = (char) (check >> (24 - 8 * i));
    return out;
}

/** An image record (flag, 16-bit sizes, RGBA) of zero pixels as one zlib stream. */
Bytes zeroRecord (int width, int height)
{
    const Bytes header { '\0', (char) (width & 0xff), (char) (width >> 8), (char) (height & 0xff), (char) (height >> 8) };
    return repeatedZlib (header, '\0', (int64_t) width * height * 4, {});
}

Bytes int32Bytes (juce::uint32 value)
{
    Bytes bytes;
    for (int i = 0; i < 4; ++i)
        bytes += (char) (value >> (8 * i));
    return bytes;
}

/** The stream form of the pairs. */
Bytes streamForm (const std::vector<std::pair<Bytes, Bytes>>& pairs)
{
    Bytes out = int32Bytes ((juce::uint32) pairs.size());
    for (const auto& [key, value] : pairs)
        out += key + '\0' + value + '\0';
    return out;
}

Bytes recordText (const Bytes& record)
{
    return sxrecords::encodeMemoryBlockText (record.data(), record.size()).toStdString();
}

/** Count images, each the record given, stored under the paths path(i); the
    list's image count says announced (count when negative). */
Bytes imagesList (int count, const Bytes& record, const std::function<Bytes (int)>& path, long long announced = -1)
{
    ListText list;
    list.pair ("propertyImageCount", std::to_string (announced < 0 ? count : announced));
    const auto data = recordText (record);
    for (int i = 0; i < count; ++i)
    {
        list.pair ("propertyImage" + std::to_string (i) + "_data", data);
        list.pair ("propertyPath" + std::to_string (i), path (i));
    }
    return list.done();
}

Bytes manyPairs (int count, const std::function<Bytes (int)>& entries)
{
    ListText list;
    Bytes body;
    for (int i = 0; i < count; ++i)
        body += entries (i);
    list.raw (body);
    return list.done();
}

Bytes keyName (int i) { return "k" + std::to_string (i); }

using testsupport::repeated;

//==============================================================================
/** The files a reader reads: a property list becomes the reader's own file. */
enum class Reader { set, style, palette, project, pointList, settings, styleOrder, setFile, projectStream, styleStream,
                    handOver, everyImage };

const char* readerName (Reader reader)
{
    switch (reader)
    {
        case Reader::set:        return "property set (XML file)";
        case Reader::style:      return "style (XML form)";
        case Reader::palette:    return "palette";
        case Reader::project:    return "project (older form)";
        case Reader::pointList:  return "stroke point list (older form)";
        case Reader::settings:   return "settings file";
        case Reader::styleOrder: return "style order and favourites";
        case Reader::setFile:    return "property set (file form)";
        case Reader::projectStream: return "project (current form)";
        case Reader::styleStream: return "style (binary form)";
        case Reader::handOver:   return "hand-over settings, child sets too";
        case Reader::everyImage: return "property set, taking every image";
    }
    return "";
}

Bytes fileFor (Reader reader, const Bytes& content)
{
    // The stream forms: the pairs after each file's own tag (a set's compressed file comes whole).
    if (reader == Reader::setFile)
        return content.compare (0, 4, "CPRP") == 0 ? content : "PROP" + content;
    if (reader == Reader::projectStream)
        return "VER2" + content;
    if (reader == Reader::styleStream)
        return "VER3" + int32Bytes (0) + int32Bytes (0) + content;
    if (reader != Reader::project)
        return content;
    // The older project: an unused word, the list up to a zero byte, then a 2 x 2 photograph.
    Bytes file (4, '\0');
    file += content;
    file += '\0';
    const auto photo = zeroRecord (2, 2);
    return file + "IMAG" + int32Bytes ((juce::uint32) photo.size()) + photo;
}

/** Reads every value that holds a property list as a child set, as the layers
    read theirs out of a document once it is read. */
void readChildSets (const SxPropertySet& set)
{
    for (int i = 0; i < set.size(); ++i)
        if (const auto value = set.getValue (set.getKey (i)); value.startsWith ("<?xml") || value.startsWith ("<plist"))
            getChildSetProperty (set, set.getKey (i));
}

int openWith (Reader reader, const juce::File& file)
{
    switch (reader)
    {
        case Reader::set:
        {
            // No file's budget: the list, and its child sets read after it.
            SxPropertySet set;
            const bool read = set.restoreFromXmlFile (file);
            readChildSets (set);
            return read ? 1 : 0;
        }
        case Reader::handOver:
        {
            // As the hand-over replay reads its recorded settings and the layers read theirs.
            SxPropertySet set;
            const bool read = set.restoreFromXmlFile (file, storedimagebudget::forFile (storedimagebudget::FileKind::handOverSettings));
            readChildSets (set);
            return read ? 1 : 0;
        }
        case Reader::everyImage:
        {
            // A caller that takes every image a list carries: each list still keeps to one picture.
            SxPropertySet set;
            const bool read = set.restoreFromXmlFile (file, std::make_shared<StoredImageBudget> (StoredImageBudget::anyNumberOfImages,
                                                                                                std::numeric_limits<juce::int64>::max()));
            readChildSets (set);
            return read ? 1 : 0;
        }
        case Reader::style:     return stylefiles::readStyleFile (file).ok ? 1 : 0;
        case Reader::palette:   return palettefiles::readPalette (file).empty() ? 0 : 1;
        case Reader::project:
        case Reader::projectStream:
            return projectfiles::readProjectFile (file).result.wasOk() ? 1 : 0;
        case Reader::setFile:   return SxPropertySet::loadFromFile (file) != nullptr ? 1 : 0;
        case Reader::styleStream: return stylefiles::readStyleFile (file).ok ? 1 : 0;
        case Reader::pointList:
        {
            SxPointList points;
            points.fromText (file.loadFileAsString());
            return 1;
        }
        case Reader::settings:
        {
            SettingsStore::Options options;
            options.millisecondsBeforeSaving = -1;
            options.doNotSave = true;
            SettingsStore store (file, options);
            return store.loadedOk() ? 1 : 0;
        }
        case Reader::styleOrder:
        {
            // Names from a folder listing are sorted; the favourites come from the settings.
            const auto text = file.loadFileAsString();
            juce::Array<juce::File> files;
            for (const auto& name : juce::StringArray::fromLines (text))
                if (name.isNotEmpty() && ! name.containsChar ('/'))
                    files.add (juce::File ("/styles").getChildFile (name));
            styleorder::sortFiles (files);
            const auto favourites = styleorder::parseFavourites (text);
            return styleorder::parseFavourites (styleorder::formatFavourites (favourites)) == favourites ? 1 : 0;
        }
    }
    return 0;
}

const char* fileNameFor (Reader reader)
{
    switch (reader)
    {
        case Reader::style:
        case Reader::styleStream: return "hostile.pre";
        case Reader::palette: return "hostile.cvz";
        case Reader::project:
        case Reader::projectStream: return "hostile.cvp";
        default:              return "hostile.xml";
    }
}

struct Shape
{
    const char* name;
    std::vector<Reader> readers;
    std::function<Bytes()> make;
    bool opens = true;
    int64_t pictureBytes = 0; // the photograph a project opens with
    int64_t pixelCap = 0;     // the decoders' pixel cap while it is read (0: the shipped one)
};

/** The current project form's pairs: a 2 x 2 photograph (or the record given) and more. */
Bytes projectPairs (std::vector<std::pair<Bytes, Bytes>> pairs, const Bytes& photo = zeroRecord (2, 2))
{
    pairs.emplace_back ("ORIG_IMAGE_data", recordText (photo));
    return streamForm (pairs);
}

constexpr int gibibyteSide = 16384; // 16384 x 16384 RGBA: one picture at the cap

/** A plain file of about the given size for the reader, made of what its real
    files hold: ordinary pairs, settings or style names. */
Bytes plainContent (Reader reader, size_t size)
{
    Bytes text;
    switch (reader)
    {
        case Reader::settings:
        {
            // Within the node limit: 300 values of a length that makes up the size.
            text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
            const Bytes value (size / 300, 'v');
            for (int i = 0; text.size() < size; ++i)
                text += "<VALUE name=\"" + keyName (i) + "\" val=\"" + value + "\"/>";
            return text + "</PROPERTIES>";
        }
        case Reader::styleOrder:
            for (int i = 0; text.size() < size; ++i)
                text += "Style " + std::to_string (i) + "\n";
            return text;
        case Reader::setFile:
        case Reader::projectStream:
        case Reader::styleStream:
        {
            std::vector<std::pair<Bytes, Bytes>> pairs;
            for (size_t made = 0; made < size; made += keyName ((int) pairs.size()).size() + 6)
                pairs.emplace_back (keyName ((int) pairs.size()), "0.5");
            return reader == Reader::projectStream ? projectPairs (pairs) : streamForm (pairs);
        }
        default:
        {
            ListText list;
            for (int i = 0; list.text.size() < size; ++i)
                list.pair (keyName (i), "0.5");
            return list.done();
        }
    }
}

const std::vector<Shape>& shapes()
{
    using R = Reader;
    static const std::vector<Shape> list = {
        { "20,000 small images, each path its own", { R::set, R::style, R::project, R::pointList },
          [] { return imagesList (20000, zeroRecord (1, 1), [] (int i) { return "p" + std::to_string (i); }); } },
        { "20,000 small images, every path the same (overlap)", { R::set, R::style, R::project, R::pointList },
          [] { return imagesList (20000, zeroRecord (1, 1), [] (int) { return Bytes ("p"); }); } },
        { "20,000 small images, paths of 1,000 characters", { R::set, R::style, R::project },
          [] { return imagesList (20000, zeroRecord (1, 1), [] (int i) { return std::to_string (i) + Bytes (1000, 'p'); }); } },
        { "7,000 small images in a palette under 1 MB", { R::palette },
          [] { return imagesList (7000, zeroRecord (1, 1), [] (int i) { return "p" + std::to_string (i); }); } },
        { "4 images, each 1 MB of zlib inflating to 1 GiB", { R::set, R::handOver, R::style, R::project, R::pointList },
          [] { return imagesList (4, zeroRecord (gibibyteSide, gibibyteSide), [] (int i) { return "p" + std::to_string (i); }); } },
        { "one image inflating to 1 GiB, its count claiming two billion", { R::set, R::handOver, R::style, R::project, R::pointList },
          [] { return imagesList (1, zeroRecord (gibibyteSide, gibibyteSide), [] (int) { return Bytes ("p"); }, 2147483647); } },
        { "16 child sets, each carrying one image inflating to 1 GiB", { R::set, R::handOver },
          [] {
              const auto child = imagesList (1, zeroRecord (gibibyteSide, gibibyteSide), [] (int) { return Bytes ("p"); });
              ListText list;
              for (int i = 0; i < 16; ++i)
                  list.pair ("EffectDictionary" + std::to_string (i), child);
              return list.done();
          } },
        // With the cap at 2048 x 2048 a list may restore one 16 MB picture: the images'
        // count lets all 64 through, only their bytes stop the second.
        { "64 images of 2048 x 2048 (16 KB of zlib), the cap at one", { R::everyImage },
          [] { return imagesList (64, zeroRecord (2048, 2048), [] (int i) { return "p" + std::to_string (i); }); },
          true, int64_t (2048) * 2048 * 4, int64_t (2048) * 2048 },
        { "100,000 pairs, every key holding an element", { R::set, R::style, R::project, R::pointList },
          [] { return manyPairs (100000, [] (int i) { return "<key><b>" + keyName (i) + "</b></key><string>v</string>"; }); } },
        { "100,000 pairs, every value holding text around an element", { R::set, R::style, R::project },
          [] { return manyPairs (100000, [] (int i) { return "<key>" + keyName (i) + "</key><string>a<i>b</i>c</string>"; }); } },
        { "3,000 entries, each nested 250 elements deep", { R::set, R::style, R::project, R::pointList },
          [] { return manyPairs (3000, [] (int i) {
                   Bytes open, close;
                   for (int d = 0; d < 250; ++d) { open += "<e>"; close += "</e>"; }
                   return "<key>" + open + keyName (i) + close + "</key><string>v</string>"; }); } },
        { "100,000 repeats of one key (repetition)", { R::set, R::style, R::project, R::pointList },
          [] { return manyPairs (100000, [] (int i) { return "<key>k</key><string>" + std::to_string (i) + "</string>"; }); } },
        { "100,000 pairs, the image counts at their limit with no images", { R::set, R::style, R::project, R::pointList },
          [] { return manyPairs (100000, [] (int i) {
                   return i == 0 ? Bytes ("<key>propertyImageCount</key><string>2147483647</string>"
                                          "<key>propertyAlphaImageCount</key><string>2147483647</string>")
                                 : "<key>" + keyName (i) + "</key><string>v</string>"; }); } },
        { "a point list counting 100,000 points it holds", { R::pointList },
          [] { return manyPairs (100000, [] (int i) {
                   return i == 0 ? Bytes ("<key>Count</key><string>100000</string>")
                                 : "<key>Item=" + std::to_string (i) + "ValueX</key><string>1.5</string>"; }); } },
        { "a compressed set file inflating to one value of 1 GiB", { R::setFile },
          [] { return "CPRP" + repeatedZlib (int32Bytes (1) + "k" + Bytes (1, '\0'), 'v', int64_t (1) << 30, Bytes (1, '\0')); },
          false },
        { "a stream form claiming 4,194,304 pairs, holding one", { R::setFile, R::projectStream, R::styleStream },
          [] { auto form = projectPairs ({}); form.replace (0, 4, int32Bytes (4 * 1024 * 1024)); return form; }, false },
        { "400,000 pairs in the stream form", { R::setFile, R::projectStream, R::styleStream },
          [] {
              std::vector<std::pair<Bytes, Bytes>> pairs;
              for (int i = 0; i < 400000; ++i)
                  pairs.emplace_back (keyName (i), "v");
              return projectPairs (pairs);
          } },
        { "400,000 repeats of one key in the stream form", { R::setFile, R::projectStream, R::styleStream },
          [] { return projectPairs (std::vector<std::pair<Bytes, Bytes>> (400000, { "k", "v" })); } },
        { "a photograph of 8192 x 8192 from 256 KB of zlib", { R::projectStream },
          [] { return projectPairs ({}, zeroRecord (8192, 8192)); }, true, int64_t (8192) * 8192 * 4 },
        { "a photograph claiming 32767 x 32767 from 4 MB of zlib", { R::projectStream },
          [] { return projectPairs ({}, repeatedZlib ({ '\0', (char) 0xff, 0x7f, (char) 0xff, 0x7f }, '\0', int64_t (4300) << 20, {})); },
          false },
        // Far beyond the limits of a settings file, which is set aside unread.
        { "100,000 settings, every value held as an element", { R::settings },
          [] {
              Bytes text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
              for (int i = 0; i < 100000; ++i)
                  text += "<VALUE name=\"" + keyName (i) + "\"><x a=\"1\"><y/></x></VALUE>";
              return text + "</PROPERTIES>";
          }, false },
        { "100,000 repeats of one setting", { R::settings },
          [] {
              Bytes text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
              for (int i = 0; i < 100000; ++i)
                  text += "<VALUE name=\"k\" val=\"" + std::to_string (i) + "\"/>";
              return text + "</PROPERTIES>";
          }, false },
        { "400,000 text pieces in one setting held as an element (2 MB), in lower case", { R::settings },
          [] { return repeated ("<properties><value name=\"k\"><x>", "<c/>x", 400000, "</x></value></properties>"); },
          false },
        { "16 style names of 16,506 digits and letters", { R::styleOrder },
          [] {
              Bytes text;
              for (int i = 0; i < 16; ++i)
                  text += Bytes (16500, i % 2 == 0 ? '0' : '9') + "ab" + std::to_string (1000 + i) + "\n";
              return text;
          } },
        { "10,000 style names, 100 characters each", { R::styleOrder },
          [] {
              Bytes text;
              for (int i = 0; i < 10000; ++i)
                  text += std::to_string (i * 7919 % 10007) + Bytes (96, 'x') + "\n";
              return text;
          } },
        { "1 MB of favourites, every character escaped", { R::styleOrder },
          [] {
              Bytes text;
              while (text.size() < (1 << 20))
                  text += "\\;\\\\";
              return text;
          } },
    };
    return list;
}

/** The lists whose one value is made of many text pieces between elements,
    which every list reader gathers into one text: at 2 MB, at 4 MB and at the
    node limit, in a flat list and in a nested one (each piece and each element a node). */
const std::vector<Shape>& pieceShapes()
{
    using R = Reader;
    const std::vector<Reader> listReaders { R::set, R::handOver, R::style, R::project, R::pointList };
    const auto pieces = [] (const Bytes& open, const Bytes& close, size_t count) {
        ListText list;
        list.raw (repeated ("<key>k</key>" + open, "<c/>x", count, close));
        return list.done();
    };
    static const std::vector<Shape> list = {
        { "200,000 text pieces in one value (1 MB)", { R::palette }, [=] { return pieces ("<array>", "</array>", 200000); } },
        { "400,000 text pieces in one value (2 MB)", listReaders, [=] { return pieces ("<array>", "</array>", 400000); } },
        { "800,000 text pieces in one value (4 MB)", listReaders, [=] { return pieces ("<array>", "</array>", 800000); } },
        { "400,000 text pieces in a nested dict (2 MB)", listReaders,
          [=] { return pieces ("<dict><a>", "</a></dict>", 400000); } },
        // At the node limit: each piece and each element between them is a node.
        { "1,999,990 text pieces in one value (9.5 MB, the node limit)", listReaders,
          [=] { return pieces ("<array>", "</array>", 1999990); } },
        { "1,999,990 text pieces in a nested dict (9.5 MB, the node limit)", listReaders,
          [=] { return pieces ("<dict><a>", "</a></dict>", 1999990); } },
    };
    return list;
}

/** What a reader may restore of what a file stores: a project its photograph
    (a 2 x 2 one when the shape brings none), a caller taking every image one
    picture at the cap a list, every other reader nothing. */
struct StoredAllowance
{
    int64_t images;
    int64_t bytes;
};

StoredAllowance allowanceFor (Reader reader, const Shape& shape)
{
    constexpr int64_t tinyPhotographBytes = 2 * 2 * 4;
    switch (reader)
    {
        case Reader::project:
        case Reader::projectStream:
            return { 1, std::max (shape.pictureBytes, tinyPhotographBytes) };
        case Reader::everyImage:
            return { std::numeric_limits<int64_t>::max(), shape.pictureBytes };
        default:
            return { 0, 0 };
    }
}

enum Unit { imagesRestored, bytesInflated, bytesAllocated, xmlNodesRead, zlibBytesInflated };

measuredchild::Outcome measureReading (Reader reader, const juce::File& file, int64_t pixelCap)
{
    return measuredchild::runCounting ([&] (measuredchild::Counts& counts)
    {
        if (pixelCap > 0)
            imagemetadata::setMaxPixelsForTesting (pixelCap);
        const auto before = storedimagebudget::spentOnThisThread();
        const auto allocatedBefore = testsupport::bytesAllocatedOnThisThread();
        const auto nodesBefore = safexml::nodesReadOnThisThread();
        const auto zlibBefore = testsupport::bytesInflatedOnThisThread();
        const int result = openWith (reader, file);
        counts.units[zlibBytesInflated] = testsupport::bytesInflatedOnThisThread() - zlibBefore;
        counts.units[xmlNodesRead] = safexml::nodesReadOnThisThread() - nodesBefore;
        const auto after = storedimagebudget::spentOnThisThread();
        counts.units[imagesRestored] = after.images - before.images;
        counts.units[bytesInflated] = after.inflatedBytes - before.inflatedBytes;
        counts.units[bytesAllocated] = testsupport::bytesAllocatedOnThisThread() - allocatedBefore;
        return result;
    });
}

/** A backstop for a runaway: a hostile file costs its reader at most this many
    times what a plain file of its size costs (measured in the same run), plus
    what any tiny file costs. The rows are held by what they count: the units
    the readers price, held to their budgets exactly; for a shape that is only
    text, the XML nodes read (at most one for every two bytes) and the bytes
    allocated (from every library) against a plain file's; and each reader's
    growth by EveryListReaderGrowsLikeItsInput. The worst row costs under 3
    times its plain file, busy machine or not, and a search among the keys
    (time squared) costs over a hundred times. */
constexpr double timesPlainAllowed = 50.0;
constexpr double tinyFileSeconds = 0.25;
/** Where a file's shape is only text (no pictures), the bytes its reader asks of
    the allocator, counted, against a plain file's per byte: the pieces rows ask
    0.2-0.6 times, a value gathered by appending each piece to a string asks for
    all it holds at each piece (time squared, thousands of times). */
constexpr double timesPlainAllocatedAllowed = 3.0;
constexpr int64_t tinyFileAllocatedBytes = 1 << 20;
/** What zlib may inflate past a cap before the reader sees it: a buffer's worth. */
constexpr int64_t inflatedSlackBytes = 1 << 20;

/** Reads each shape with each of its readers in a child, beside a plain file of
    the same size read by the same reader in this run. */
void readEachShape (const std::vector<Shape>& shapes)
{
    testsupport::TempFolder folder;
    // What a plain file costs each reader a byte, measured once in this run.
    std::map<Reader, double> plainSecondsPerByte, plainAllocatedPerByte;
    const auto plainSecondsFor = [&] (Reader reader, size_t size)
    {
        if (plainSecondsPerByte.count (reader) == 0)
        {
            // A palette reader takes files up to its limit (and settings up to theirs); every other reader takes a few megabytes.
            const size_t plainSize = reader == Reader::palette    ? (size_t) palettefiles::maximumPaletteFileBytes / 2
                                     : reader == Reader::settings ? (size_t) SettingsStore::largestFile / 2
                                                                  : 4 * 1024 * 1024;
            const auto plainBytes = fileFor (reader, plainContent (reader, plainSize));
            const auto plainFile = folder.file (juce::String ("plain-") + fileNameFor (reader));
            EXPECT_TRUE (plainFile.replaceWithData (plainBytes.data(), plainBytes.size()));
            const auto plain = measureReading (reader, plainFile, 0);
            EXPECT_TRUE (plain.finished && plain.result == 1) << readerName (reader);
            plainSecondsPerByte[reader] = plain.seconds / (double) plainBytes.size();
            plainAllocatedPerByte[reader] = (double) plain.counts.units[bytesAllocated] / (double) plainBytes.size();
        }
        return plainSecondsPerByte[reader] * (double) size;
    };

    for (const auto& shape : shapes)
    {
        const auto content = shape.make();
        for (auto reader : shape.readers)
        {
            const auto bytes = fileFor (reader, content);
            const auto file = folder.file (fileNameFor (reader));
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            SCOPED_TRACE (std::string (shape.name) + ", " + readerName (reader) + ", " + std::to_string (bytes.size()) + " bytes");

            const double plainSeconds = plainSecondsFor (reader, bytes.size());
            const auto outcome = measureReading (reader, file, shape.pixelCap);
            const double plainAllocated = plainAllocatedPerByte[reader] * (double) bytes.size();
            std::printf ("  %-62s %-34s %8.2f MB %s %6.3f s (plain %6.3f s) %6lld MB %6lld images %10lld bytes, allocated %.2fx plain\n",
                         shape.name, readerName (reader), (double) bytes.size() / (1 << 20),
                         outcome.finished ? "" : "(did not finish)", outcome.seconds, plainSeconds,
                         (long long) (outcome.peakBytesAboveStart >> 20), (long long) outcome.counts.units[imagesRestored],
                         (long long) outcome.counts.units[bytesInflated],
                         (double) outcome.counts.units[bytesAllocated] / std::max (plainAllocated, 1.0));
            EXPECT_TRUE (outcome.finished) << "the child did not finish (killed, or out of memory)";
            if (! outcome.finished)
                continue;
            EXPECT_EQ (outcome.result, shape.opens ? 1 : 0);

            const auto allowed = allowanceFor (reader, shape);
            EXPECT_LE (outcome.counts.units[imagesRestored], allowed.images);
            EXPECT_LE (outcome.counts.units[bytesInflated], allowed.bytes);
            // All zlib inflated: the records' pixels counted above, and a compressed
            // file form no more than its own cap.
            EXPECT_LE (outcome.counts.units[zlibBytesInflated],
                       outcome.counts.units[bytesInflated] + SxPropertySet::maxInflatedFileBytes + inflatedSlackBytes)
                << "bytes zlib inflated";
            // A valid photograph costs its pixels, which the bytes above bound.
            const bool onlyText = outcome.counts.units[zlibBytesInflated] == 0;
            if (shape.pictureBytes == 0)
            {
                EXPECT_SECONDS_LT (outcome.seconds, timesPlainAllowed * plainSeconds + tinyFileSeconds)
                    << "plain " << plainSeconds << " s";
                // A shape that is only text is held to the bytes its reader copies
                // (allocated, by every library) beside a plain file's; one that
                // inflates is held to the bytes inflated above.
                if (onlyText)
                {
                    EXPECT_LT ((double) outcome.counts.units[bytesAllocated],
                               timesPlainAllocatedAllowed * plainAllocated + (double) tinyFileAllocatedBytes)
                        << "bytes allocated (plain " << (int64_t) plainAllocated << ")";
                }
                // The smallest node (an empty element, or a byte of text after one) takes two bytes.
                EXPECT_LE (outcome.counts.units[xmlNodesRead], (int64_t) bytes.size() / 2) << "XML nodes read";
            }
            EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes + shape.pictureBytes)
                << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
        }
    }
}
} // namespace

TEST (HostilePropertyListFiles, EveryReaderOpensOrRefusesEachCostlyUnitWithinItsBudget)
{
    readEachShape (shapes());
}

// A value of many pieces is gathered once, not copied for each piece: every
// list reader reads it in about what a plain file of its size costs.
TEST (HostilePropertyListFiles, EveryListReaderGathersAValueOfManyPiecesAsAPlainFile)
{
    readEachShape (pieceShapes());
}

// Every list reader grows like its input, whatever unit the input repeats:
// pieces, keys, repeats, nested entries or images, counted and timed in this run.
TEST (HostilePropertyListFiles, EveryListReaderGrowsLikeItsInput)
{
    using R = Reader;
    struct GrowthShape { const char* name; int n; std::function<Bytes (int)> make; };
    const GrowthShape growthShapes[] = {
        { "text pieces in one value", 3125, [] (int n) {
              ListText list;
              list.raw (repeated ("<key>k</key><array>", "<c/>x", (size_t) n, "</array>"));
              return list.done(); } },
        { "keys", 625, [] (int n) { return manyPairs (n, [] (int i) { return "<key>" + keyName (i) + "</key><string>v</string>"; }); } },
        { "repeats of one key", 625, [] (int n) { return manyPairs (n, [] (int i) { return "<key>k</key><string>" + std::to_string (i) + "</string>"; }); } },
        { "entries nested 100 deep", 13, [] (int n) { return manyPairs (n, [] (int i) {
              return repeated ("<key>", "x<e>", 100, keyName (i)) + repeated ("", "</e>y", 100, "</key><string>v</string>"); }); } },
        { "small images", 64, [] (int n) { return imagesList (n, zeroRecord (1, 1), [] (int i) { return "p" + std::to_string (i); }); } },
    };
    testsupport::TempFolder folder;
    for (const auto& shape : growthShapes)
        for (auto reader : { R::set, R::handOver, R::style, R::project, R::pointList, R::palette })
        {
            SCOPED_TRACE (std::string (shape.name) + ", " + readerName (reader));
            const auto growth = testsupport::measureGrowth ([&] (int count) -> std::function<void()>
            {
                const auto bytes = fileFor (reader, shape.make (count));
                const auto file = folder.file (juce::String (count) + fileNameFor (reader));
                EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
                return [reader, file] { openWith (reader, file); };
            }, shape.n);
            testsupport::printGrowth (shape.name, readerName (reader), growth);
            EXPECT_LINEAR_GROWTH (growth);
        }
}

/*
 * Finds pictures and option text in the container file and hands them out as bytes, decoded images
 * or cached images. A lookup first takes a shared pointer to the current index, which is loaded
 * under a lock, and then searches it without the lock. Item bytes are not kept with the index:
 * each read opens the file again at the place the index recorded. The image loaders build on one
 * another, from bytes to picture to colour image to grey image, and the cached getters put a
 * locked cache in front of them.
 */
#include "core/ContentContainer.h"

#include "core/AppServices.h"
#include "core/SafeXml.h"
#include "core/StrictUtf8.h"
#include "core/SxImageCache.h"
#include "core/SxPropertySet.h"
#include "core/imageformats/ImageFormats.h"
#include "platform/SpecialFolders.h"

#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
constexpr juce::int64 largestOffset = std::numeric_limits<juce::int32>::max(); // offsets are 32-bit
constexpr juce::int64 headerSize = 8;
constexpr int keysPerItem = 3; // "Name", "Location" and "Size"

struct ContentItem
{
    juce::String name;
    juce::int32 location = 0, size = 0;
};

// Holds either items or option text: readGroup sets optionText only when the value is empty or
// does not parse as XML.
struct ContentGroup
{
    juce::String name;
    std::vector<ContentItem> items;
    juce::String optionText;
};

struct ContentIndex
{
    juce::File file;
    std::vector<ContentGroup> groups;
    int version = 0;
};

struct ContainerState
{
    // Guards both fields below; the index they lead to is const and needs no lock once its pointer
    // has been copied.
    std::mutex lock;
    juce::File folderOverride;
    std::shared_ptr<const ContentIndex> index;
};

ContainerState& state()
{
    static ContainerState instance;
    return instance;
}

// Takes the override as an argument instead of reading state(), because its callers already hold
// the lock and a std::mutex must not be locked twice by one thread.
juce::File containerFileIn (const juce::File& folderOverride)
{
    auto folder = folderOverride != juce::File() ? folderOverride
                                                 : platform::SpecialFolders::runningExecutable().getParentDirectory();
    return folder.getChildFile (AppServices::get().getAppNameCopy() + ".bin");
}

/** An index value that is a non-negative 32-bit decimal, or -1. */
juce::int64 offsetValue (const juce::String& text)
{
    // Parsed as 64 bits so that a value just past the range is noticed: "2147483648" gives -1
    // instead of wrapping to a negative offset.
    const auto value = text.trim().getLargeIntValue();
    return value >= 0 && value <= largestOffset ? value : -1;
}

ContentGroup readGroup (const juce::String& name, const juce::String& value, juce::int64 fileSize)
{
    ContentGroup group { name, {}, {} };
    auto xml = value.isNotEmpty() ? parseXmlText (value) : nullptr;
    if (xml == nullptr)
    {
        group.optionText = value;
        return group;
    }

    SxPropertySet table;
    table.restoreFromXml (*xml);
    // A count beyond the entries present would only find defaults: bound it by them.
    const int count = juce::jlimit (0, table.size() / keysPerItem, table.getIntValue ("Count", 0));
    for (int i = 0; i < count; ++i)
    {
        const auto n = juce::String (i);
        // Both values are at most 2147483647 and held in 64 bits, so their sum below cannot
        // overflow. In a file of 100 bytes, location 90 with size 10 is kept and with size 11 is
        // dropped.
        const auto location = offsetValue (table.getValue ("Location" + n, "0"));
        const auto size = offsetValue (table.getValue ("Size" + n, "0"));
        // An item without a name, or one that does not lie wholly inside the file, is absent.
        if (! table.containsKey ("Name" + n) || location < 0 || size < 0 || location + size > fileSize)
            continue;
        // Skipped entries leave no gap, so an item's position here can be lower than its number in
        // the table.
        group.items.push_back ({ table.getValue ("Name" + n), (juce::int32) location, (juce::int32) size });
    }
    return group;
}

/** True when every zero-separated string of the block is valid UTF-8; the
    framework's decoder must never see malformed text. */
bool holdsValidUtf8Strings (const char* data, size_t size)
{
    const auto* end = data + size;
    while (data < end)
    {
        const auto* zero = static_cast<const char*> (std::memchr (data, 0, (size_t) (end - data)));
        // The last string may lack its zero; it is then checked up to the end of the block.
        const auto* stop = zero != nullptr ? zero : end;
        if (! isStrictUtf8 (data, (size_t) (stop - data)))
            return false;
        data = stop + 1;
    }
    return true;
}

// Never returns null. A failure on the way gives an index without groups, which currentIndex takes
// as not loaded and tries again on the next call.
std::shared_ptr<const ContentIndex> readIndex (const juce::File& file)
{
    auto index = std::make_shared<ContentIndex>();
    index->file = file;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return index;
    const auto fileSize = in.getTotalLength();
    if (fileSize < headerSize || fileSize > largestOffset)
        return index;

    // The file opens with the offset of the index, and the index opens with its own 8-byte length.
    // In a 100-byte file the offset must therefore lie from 8 to 92, or the length could not be
    // read.
    const auto indexOffset = in.readInt64();
    if (indexOffset < headerSize || indexOffset > fileSize - headerSize || ! in.setPosition (indexOffset))
        return index;
    // A length that runs past the end is cut to what the file holds: with the index at 60 of 100
    // bytes, to 100 - 60 - 8 = 32.
    const auto indexLength = std::min (in.readInt64(), fileSize - indexOffset - headerSize);
    if (indexLength <= 0)
        return index;

    juce::MemoryBlock bytes;
    if (in.readIntoMemoryBlock (bytes, (ssize_t) indexLength) != (size_t) indexLength)
        return index;
    // The block starts with the binary pair count, which is not text, so the UTF-8 check begins
    // after it.
    constexpr int pairCountBytes = 4;
    if (bytes.getSize() > pairCountBytes
        && ! holdsValidUtf8Strings (static_cast<const char*> (bytes.getData()) + pairCountBytes, bytes.getSize() - pairCountBytes))
        return index;

    SxPropertySet pairs;
    // The stream reads straight from bytes without copying them (false), so the block has to
    // outlive it.
    juce::MemoryInputStream indexStream (bytes, false);
    pairs.readFromStream (indexStream); // a short index keeps the pairs read whole

    index->version = pairs.getIntValue ("binaryFileVersion", 0);
    // The version pair, when present, is among these and becomes a group too, so a container
    // without pictures still counts as loaded.
    const auto all = pairs.getAllProperties();
    for (int i = 0; i < all.size(); ++i)
        index->groups.push_back (readGroup (all.getAllKeys()[i], all.getAllValues()[i], fileSize));
    return index;
}

/** The loaded index, loading it when it is still empty (a missing container is
    looked for again on every call until it is found). */
std::shared_ptr<const ContentIndex> currentIndex()
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);
    if (s.index == nullptr || s.index->groups.empty())
        s.index = readIndex (containerFileIn (s.folderOverride));
    // Returned by value: the caller's own shared pointer keeps the index alive if
    // setContentContainerFolder drops it meanwhile.
    return s.index;
}

// A stored "papers\rough.png" is found by that full name or by "rough", but not by "rough.png".
bool nameMatches (const juce::String& requested, const juce::String& stored)
{
    return requested == stored || requested == contentBareName (stored);
}

// The first match in index order wins, so with "a\x.png" before "b\x.png" a request for "x" gets
// the former. The result points into the index and is valid only while the caller holds its shared
// pointer.
const ContentItem* findItem (const ContentIndex& index, const juce::String& group, const juce::String& name)
{
    for (auto& g : index.groups)
        if (g.name == group)
            for (auto& item : g.items)
                if (nameMatches (name, item.name))
                    return &item;
    return nullptr;
}

/** The item's bytes, read whole and descrambled, into a new block. */
bool readItemBytes (const ContentIndex& index, const ContentItem& item, juce::HeapBlock<char>& out)
{
    juce::FileInputStream in (index.file);
    if (! in.openedOk() || ! in.setPosition (item.location))
        return false;

    // At least one byte is asked for, so that an empty item still gets a real allocation and null
    // below can only mean that memory ran out.
    juce::HeapBlock<char> block ((size_t) juce::jmax (item.size, 1));
    if (block == nullptr)
        return false;
    if (item.size > 0 && in.read (block.get(), item.size) != item.size)
        return false; // shorter than the index says: never hand out bytes not read

    // A second pass with the same key undoes the writer's; version 0 items are stored plain.
    if (index.version > 0)
        xorBytes (contentScrambleKey, block.get(), (size_t) item.size);
    // Swapped in only after every step has succeeded, which leaves the caller's block untouched on
    // failure.
    out.swapWith (block);
    return true;
}

template <class CacheType>
struct LockedCache
{
    std::mutex lock;
    CacheType cache;
};

template <class ImageType, class CacheType, class Loader>
ImageType* cachedImage (LockedCache<CacheType>& cache, const juce::String& group, const juce::String& name, Loader&& load)
{
    const auto key = group + name;
    {
        std::lock_guard<std::mutex> guard (cache.lock);
        if (auto* hit = cache.cache.getImage (key))
            return hit;
    }
    // Other threads can get their hits while this one decodes; the price is that two threads
    // missing the same key may both decode it.
    auto image = load (group, name); // decoded outside the lock
    // A failed load is not remembered, so the next call tries again.
    if (image == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard (cache.lock);
    return cache.cache.addImage (std::move (image), key); // a racing loader's image may have won
}
} // namespace

// A name without a backslash is taken whole and one without a dot keeps its end; ".png" gives an
// empty name.
juce::String contentBareName (const juce::String& storedName)
{
    auto name = storedName.fromLastOccurrenceOf ("\\", false, false);
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

juce::File getContentContainerFile()
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);
    return containerFileIn (s.folderOverride);
}

void setContentContainerFolder (const juce::File& folder)
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);
    s.folderOverride = folder;
    // The next call that needs the index reads it from the new folder, while threads still holding
    // the old one finish with the old file.
    s.index.reset();
}

bool loadContentIndex()
{
    return ! currentIndex()->groups.empty();
}

int getContentFileVersion()
{
    return currentIndex()->version;
}

bool readContentItem (const juce::String& group, const juce::String& name, juce::HeapBlock<char>& bytes, int& size)
{
    // Kept in a local for the whole call, because item points into it.
    auto index = currentIndex();
    const auto* item = findItem (*index, group, name);
    if (item == nullptr || ! readItemBytes (*index, *item, bytes))
        return false;
    size = item->size;
    return true;
}

bool readContentItemBlock (const juce::String& group, const juce::String& name, juce::MemoryBlock& block)
{
    juce::HeapBlock<char> bytes;
    int size = 0;
    if (! readContentItem (group, name, bytes, size))
        return false;
    block.replaceAll (bytes.get(), (size_t) size);
    return true;
}

int getContentItemCount (const juce::String& group)
{
    auto index = currentIndex();
    for (auto& g : index->groups)
        if (g.name == group)
            return (int) g.items.size();
    return 0;
}

juce::StringArray getContentItemNames (const juce::String& group, bool withExtension)
{
    juce::StringArray names;
    auto index = currentIndex();
    for (auto& g : index->groups)
        if (g.name == group)
            for (auto& item : g.items)
                names.add (withExtension ? item.name : contentBareName (item.name));
    return names;
}

juce::String getContentOption (const juce::String& group, const juce::String& key)
{
    auto index = currentIndex();
    const auto optionGroup = group + "_optionData";
    for (auto& g : index->groups)
    {
        if (g.name != optionGroup)
            continue;
        juce::StringArray tokens;
        // Text inside double quotes stays one token, with its quotes still on it.
        tokens.addTokens (g.optionText, " \t\r\n", "\"");
        tokens.removeEmptyStrings(); // runs of separators (a CR LF line end) are one break
        const int at = tokens.indexOf (key);
        // In "size 10 mode soft" the key "mode" is token 2 and yields token 3, "soft". A key that
        // ends the text yields "", as StringArray returns an empty string past its end.
        if (at >= 0)
            return tokens[at + 1];
    }
    return {};
}

juce::Image loadContentImage (const juce::String& group, const juce::String& name)
{
    juce::HeapBlock<char> bytes;
    int size = 0;
    // An empty item counts as no picture and never reaches the decoder. The size is looked at only
    // once the read has succeeded and set it.
    if (! readContentItem (group, name, bytes, size) || size <= 0)
        return {};
    return imageformats::loadFrom (bytes.get(), (size_t) size);
}

SxRef<SxImageRgbaBytes> loadContentRgbaImage (const juce::String& group, const juce::String& name)
{
    auto image = loadContentImage (group, name);
    if (! image.isValid())
        return {};
    return makeSxRef<SxImageRgbaBytes> (image);
}

SxRef<SxImageAlphaByte> loadContentAlphaImage (const juce::String& group, const juce::String& name)
{
    auto colour = loadContentRgbaImage (group, name);
    if (colour == nullptr)
        return {};
    return makeSxRef<SxImageAlphaByte> (*colour);
}

SxImageRgbaBytes* getCachedContentRgbaImage (const juce::String& group, const juce::String& name)
{
    // Made on the first call and kept until the process ends. Colour and grey images have separate
    // caches, so one item can be in both.
    static LockedCache<SxColorImageCache> cache;
    return cachedImage<SxImageRgbaBytes> (cache, group, name, loadContentRgbaImage);
}

SxImageAlphaByte* getCachedContentAlphaImage (const juce::String& group, const juce::String& name)
{
    static LockedCache<SxGrayImageCache> cache;
    return cachedImage<SxImageAlphaByte> (cache, group, name, loadContentAlphaImage);
}

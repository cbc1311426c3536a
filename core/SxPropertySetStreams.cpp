// The stream and file forms of SxPropertySet.

#include "core/SxPropertySet.h"
#include "core/StrictUtf8.h"
#include "platform/FileReplace.h"

#include <cstring>
#include <string>

namespace
{
// Values can hold whole images as text, several megabytes, so the reader
// takes the source in large steps.
constexpr int readAheadSize = 231072;
constexpr int memoryInitialSize = 256;
constexpr int fileCompression = 9;

constexpr juce::int32 makeTag (char a, char b, char c, char d)
{
    return (juce::int32) ((juce::uint32) (juce::uint8) a | ((juce::uint32) (juce::uint8) b << 8)
                          | ((juce::uint32) (juce::uint8) c << 16) | ((juce::uint32) (juce::uint8) d << 24));
}

constexpr juce::int32 plainTag = makeTag ('P', 'R', 'O', 'P');
constexpr juce::int32 compressedTag = makeTag ('C', 'P', 'R', 'P');

/** Reads zero-terminated strings through a read-ahead buffer and knows how many
    bytes it has really used, so the source can be put back right after them. */
class ZeroTerminatedReader
{
public:
    explicit ZeroTerminatedReader (juce::InputStream& source) : in (source), start (source.getPosition()) {}

    bool readInt (juce::int32& value)
    {
        juce::uint8 bytes[4];
        for (auto& b : bytes)
        {
            if (! ensureData())
                return false;
            b = (juce::uint8) buffer[position++];
            ++used;
        }
        value = (juce::int32) juce::ByteOrder::littleEndianInt (bytes);
        return true;
    }

    /** Appends bytes up to the next zero byte; false when the source ended first. */
    bool readString (std::string& text)
    {
        text.clear();
        for (;;)
        {
            if (! ensureData())
                return false;
            const auto* begin = buffer.getData() + position;
            const auto available = (size_t) (filled - position);
            const auto* zero = static_cast<const char*> (std::memchr (begin, 0, available));
            const auto length = zero != nullptr ? (size_t) (zero - begin) : available;
            text.append (begin, length);
            const auto consumed = length + (zero != nullptr ? 1 : 0);
            position += (int) consumed;
            used += (juce::int64) consumed;
            if (zero != nullptr)
                return true;
        }
    }

    bool exhausted() { return ! ensureData(); }

    /** Bytes read from the source ahead and not used yet. */
    juce::int64 bufferedBytes() const noexcept { return filled - position; }

    /** Puts the source right after the bytes used. */
    void rewindUnused() { in.setPosition (start + used); }

private:
    bool ensureData()
    {
        if (position < filled)
            return true;
        if (ended)
            return false;
        filled = in.read (buffer.getData(), readAheadSize);
        position = 0;
        ended = filled <= 0;
        if (ended)
            filled = 0;
        return ! ended;
    }

    juce::InputStream& in;
    const juce::int64 start;
    juce::HeapBlock<char> buffer { (size_t) readAheadSize };
    int filled = 0, position = 0;
    juce::int64 used = 0;
    bool ended = false;
};

/** Decodes stored text; malformed text (a damaged file, or a string cut inside
    a character) is kept byte for byte as Latin-1 and reported through valid. */
juce::String fromUtf8 (const std::string& bytes, bool& valid)
{
    return stringFromUtf8OrLatin1 (bytes.data(), bytes.size(), &valid);
}
} // namespace

bool SxPropertySet::writeToStream (juce::OutputStream& out) const
{
    const auto pairs = getAllProperties(); // strings are shared: a cheap copy

    if (! out.writeInt (pairs.size()))
        return false;
    for (int i = 0; i < pairs.size(); ++i)
        if (! out.writeString (withValidUtf8 (pairs.getAllKeys()[i])) || ! out.writeString (withValidUtf8 (pairs.getAllValues()[i])))
            return false;
    return true;
}

bool SxPropertySet::readFromStream (juce::InputStream& in, std::shared_ptr<StoredImageBudget> budget)
{
    storedImageBudget = std::move (budget);
    ZeroTerminatedReader reader (in);
    juce::int32 count = 0;
    // A count beyond any real set is refused before anything is read.
    bool complete = reader.readInt (count) && count >= 0 && count <= maxStoredPairs;

    if (complete && count > 0)
    {
        // Room for the pairs the source can hold (each takes at least a key byte and two
        // terminators), never simply for what the count claims.
        constexpr juce::int64 smallestPairBytes = 3;
        constexpr juce::int64 unknownLengthPairs = 65536;
        const auto total = in.getTotalLength();
        const auto fitting = total >= 0 ? (total - in.getPosition() + reader.bufferedBytes()) / smallestPairBytes : unknownLengthPairs;
        reservePairs (size() + (int) juce::jmin<juce::int64> (count, fitting));
    }

    std::string key, value;
    for (juce::int32 i = 0; complete && i < count; ++i)
    {
        if (reader.exhausted())
        {
            complete = false;
            break;
        }

        const bool gotKey = reader.readString (key);
        const bool gotValue = gotKey && reader.readString (value);
        if (! gotKey)
            value.clear();

        // A truncated last string is kept as read so far; the result says it was cut.
        bool validText = true;
        if (! key.empty())
        {
            const auto keyText = fromUtf8 (key, validText);
            const auto valueText = fromUtf8 (value, validText);
            const juce::ScopedLock lock (getLock());
            setPairLocked (keyText, valueText);
        }
        complete = gotValue && validText;
    }

    reader.rewindUnused();
    return complete;
}

juce::MemoryBlock SxPropertySet::writeToMemory() const
{
    juce::MemoryOutputStream out (memoryInitialSize);
    writeToStream (out);
    return out.getMemoryBlock();
}

bool SxPropertySet::saveToFile (const juce::File& file, bool compressed) const
{
    return platform::replaceFileWithWriter (file, [this, compressed] (juce::OutputStream& out)
    {
        if (! out.writeInt (compressed ? compressedTag : plainTag))
            return false;
        if (! compressed)
            return writeToStream (out);

        juce::GZIPCompressorOutputStream zipper (out, fileCompression);
        if (! writeToStream (zipper))
            return false;
        zipper.flush();
        return true;
    }).wasOk();
}

std::unique_ptr<SxPropertySet> SxPropertySet::loadFromFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;

    juce::uint8 tagBytes[4] {};
    if (in.read (tagBytes, 4) != 4)
        return nullptr;
    const auto tag = (juce::int32) juce::ByteOrder::littleEndianInt (tagBytes);

    auto set = std::make_unique<SxPropertySet>();
    bool ok = false;
    if (tag == compressedTag)
    {
        // zlib inflates a thousandfold: a small file must not become a set of gigabytes.
        juce::GZIPDecompressorInputStream unzipper (in);
        juce::SubregionStream inflated (&unzipper, 0, maxInflatedFileBytes, false);
        ok = set->readFromStream (inflated);
    }
    else if (tag == plainTag)
    {
        ok = set->readFromStream (in);
    }
    return ok ? std::move (set) : nullptr;
}

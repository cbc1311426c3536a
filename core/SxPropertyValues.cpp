/*
 * Keeps text pairs in two parallel string arrays, in order of first insertion, with a hash index
 * beside them that maps a key to its position. Reads and writes hash the key and probe the index
 * under the set's lock; a new pair is appended to the index and both arrays together, since a
 * position must mean the same pair in all three. Changes made through the setters, removers and
 * restorers call propertyChanged once the lock is released. The functions at the end turn numbers,
 * flags and colours into the stored text, and colours back.
 */
#include "core/SxPropertyValues.h"

#include "core/SxKeyHash.h"

#include "core/SxPixelHelpers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

namespace
{
constexpr int significantDigits = 6;

//==============================================================================
// SipHash-1-3 under a key drawn once per process: keys in a file can't be chosen
// to fall into one bucket, which would make every lookup a search again.
struct HashKey
{
    juce::uint64 k0 = 0, k1 = 0;
};

// Draws the key on first use; call_once makes threads that arrive together wait for the same one.
// The key differs from run to run, so hashes are of use only in memory. The order of the pairs
// comes from the arrays and does not depend on it.
const HashKey& processHashKey()
{
    static HashKey key;
    static std::once_flag once;
    std::call_once (once, []
    {
        std::random_device device;
        // Each call to the device gives 32 bits, so two are joined for one 64-bit half of the key.
        const auto draw = [&device] { return (juce::uint64) device() << 32 | (juce::uint64) device(); };
        key.k0 = draw();
        key.k1 = draw();
    });
    return key;
}

// Every key read passes through here: kept free of calls, as unoptimised (test) builds call every helper.
#define SX_ROTL(x, b) (((x) << (b)) | ((x) >> (64 - (b))))

// The running state of one hash. Each round mixes the four words into one another, so a changed
// input bit spreads through all of them.
struct SipState
{
    juce::uint64 v0, v1, v2, v3;

    __attribute__ ((always_inline)) inline void round() noexcept
    {
        v0 += v1; v1 = SX_ROTL (v1, 13); v1 ^= v0; v0 = SX_ROTL (v0, 32);
        v2 += v3; v3 = SX_ROTL (v3, 16); v3 ^= v2;
        v0 += v3; v3 = SX_ROTL (v3, 21); v3 ^= v0;
        v2 += v1; v1 = SX_ROTL (v1, 17); v1 ^= v2; v2 = SX_ROTL (v2, 32);
    }
};
#undef SX_ROTL

// Takes the text eight bytes at a time with one round per word, then a final word, then three
// closing rounds. Text of any length works, including none: the final word is mixed in even then.
size_t sipHash13 (const char* data, size_t length) noexcept
{
    // The reference is kept after the first call, so later hashes do not go through call_once
    // again.
    static const HashKey& key = processHashKey();
    SipState s { key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
                 key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull };
    constexpr size_t wordBytes = 8;
    const size_t whole = length - length % wordBytes;
    for (size_t i = 0; i < whole; i += wordBytes)
    {
        juce::uint64 m;
        // memcpy because the text may start at any address; the swap gives the word the same value
        // on either byte order.
        std::memcpy (&m, data + i, wordBytes);
        m = juce::ByteOrder::swapIfBigEndian (m);
        s.v3 ^= m;
        s.round();
        s.v0 ^= m;
    }
    // The final word carries the length's low byte on top and the 0 to 7 left-over bytes below.
    // For "abc" no whole word is read and this becomes 0x0300000000636261.
    juce::uint64 last = (juce::uint64) (length & 0xff) << 56;
    for (size_t b = 0; b < length % wordBytes; ++b)
        last |= (juce::uint64) (juce::uint8) data[whole + b] << (8 * b);
    s.v3 ^= last;
    s.round();
    s.v0 ^= last;
    s.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i)
        s.round();
    return (size_t) (s.v0 ^ s.v1 ^ s.v2 ^ s.v3);
}

// The view points into the string's own memory, so it holds only while that string lives
// unchanged.
std::string_view viewOf (const juce::String& s) noexcept
{
    // A juce::String holds no zero byte: strlen finds its length far sooner than decoding it.
    const auto* text = s.toRawUTF8();
    return { text, std::strlen (text) };
}

std::string_view viewOf (juce::StringRef s) noexcept
{
    const auto* text = s.text.getAddress();
    return { text, std::strlen (text) };
}
} // namespace

size_t sxKeyHash (std::string_view bytes) noexcept
{
    return sipHash13 (bytes.data(), bytes.size());
}

namespace
{
// One counter per thread, so counting needs no lock and a caller sees only the comparisons made on
// its own thread.
thread_local juce::int64 keyComparisonsOnThread = 0;
}

// Counts every call, equal or not. The index calls this only after the upper hash halves agree, so
// the count shows how well the hashes keep keys apart.
bool sxKeysEqual (std::string_view a, std::string_view b) noexcept
{
    ++keyComparisonsOnThread;
    return a == b;
}

juce::int64 sxKeyComparisonsOnThisThread() noexcept
{
    return keyComparisonsOnThread;
}

//==============================================================================
juce::uint64 SxPropertyValues::KeyIndex::hashOf (std::string_view key) noexcept
{
    return sipHash13 (key.data(), key.size());
}

namespace
{
// A slot holds the upper half of the key's hash in its high 32 bits and the pair's position plus
// one in its low 32. The plus one keeps a used slot from ever being 0, which marks a free one.
constexpr juce::uint64 lowHalf = 0xffffffffull;
// Must be a power of two: table sizes come from doubling it, and probing wraps with size - 1 as a
// bit mask.
constexpr size_t smallestTable = 16;

/** A table of at least twice as many slots as pairs: probes stay short. */
size_t slotsFor (size_t pairs) noexcept
{
    // 8 pairs fit in 16 slots; 9 need 18, so the count doubles to 32.
    size_t count = smallestTable;
    while (count < pairs * 2)
        count *= 2;
    return count;
}
} // namespace

// Starts at the slot given by the hash's low bits and steps forward until the key or a free slot
// turns up. The loop ends because at least half the slots are free. pairKeys must be the array the
// positions were made for, in the same order.
int SxPropertyValues::KeyIndex::find (std::string_view key, juce::uint64 hash, const juce::StringArray& pairKeys) const noexcept
{
    if (slots.empty())
        return -1;
    const auto mask = slots.size() - 1;
    const auto tag = hash & ~lowHalf;
    for (auto at = (size_t) hash & mask;; at = (at + 1) & mask)
    {
        const auto slot = slots[at];
        if (slot == 0)
            return -1;
        // The upper hash half rules out nearly all other keys without touching their text. Equal
        // halves do not prove equal keys, so the text decides.
        if ((slot & ~lowHalf) == tag)
        {
            const auto i = (int) (slot & lowHalf) - 1;
            if (sxKeysEqual (viewOf (pairKeys.getReference (i)), key))
                return i;
        }
    }
}

// Does not look for the key, so callers add only keys known to be absent. The table must have a
// free slot, or the search for one would not end.
void SxPropertyValues::KeyIndex::place (juce::uint64 hash, size_t pairIndex) noexcept
{
    const auto mask = slots.size() - 1;
    auto at = (size_t) hash & mask;
    while (slots[at] != 0)
        at = (at + 1) & mask;
    slots[at] = (hash & ~lowHalf) | (juce::uint64) (pairIndex + 1);
}

void SxPropertyValues::KeyIndex::rebuild (size_t slotCount)
{
    // Slots depend on the table's size, so a new size means placing every pair again. The kept
    // hashes make that possible without reading the keys.
    slots.assign (slotCount, 0);
    for (size_t i = 0; i < hashes.size(); ++i)
        place (hashes[i], i);
}

// The new pair's position is the count of hashes before it, so the caller must append the key and
// value to the arrays at that same position.
void SxPropertyValues::KeyIndex::add (juce::uint64 hash)
{
    hashes.push_back (hash);
    // The hash is already in the list here, so the rebuild places it too. An empty index has no
    // slots, and its first pair creates 16.
    if (hashes.size() * 2 > slots.size())
        rebuild (slotsFor (hashes.size()));
    else
        place (hash, hashes.size() - 1);
}

void SxPropertyValues::KeyIndex::reserve (size_t pairs)
{
    hashes.reserve (pairs);
    // Only grows. Reserving for the final count up front saves the rebuilds at each doubling.
    if (slotsFor (pairs) > slots.size())
        rebuild (slotsFor (pairs));
}

// The flags go by the old positions. Removal moves later pairs down and a freed slot would cut
// probe chains running through it, so the table is rebuilt from the remaining hashes. That costs
// time in proportion to all pairs, however few are removed.
void SxPropertyValues::KeyIndex::removeFlagged (const std::vector<bool>& removed)
{
    size_t kept = 0;
    for (size_t i = 0; i < hashes.size(); ++i)
        if (! removed[i])
            hashes[kept++] = hashes[i];
    hashes.resize (kept);
    rebuild (slotsFor (kept));
}

void SxPropertyValues::KeyIndex::clear() noexcept
{
    hashes.clear();
    slots.clear();
}

void SxPropertyValues::KeyIndex::swap (KeyIndex& other) noexcept
{
    hashes.swap (other.hashes);
    slots.swap (other.slots);
}

SxPropertyValues::SxPropertyValues() = default;

SxPropertyValues::SxPropertyValues (const SxPropertyValues& other)
{
    const juce::ScopedLock sourceLock (other.lock);
    keys = other.keys;
    values = other.values;
    index = other.index;
}

// Copies under the source's lock, then swaps under its own. The two locks are not held together,
// so two sets assigned to each other on two threads cannot block one another. The old contents are
// freed after the lock is released. Self-assignment copies nothing but still calls
// propertyChanged.
SxPropertyValues& SxPropertyValues::operator= (const SxPropertyValues& other)
{
    if (&other != this)
    {
        juce::StringArray newKeys, newValues;
        KeyIndex newIndex;
        {
            const juce::ScopedLock sourceLock (other.lock);
            newKeys = other.keys;
            newValues = other.values;
            newIndex = other.index;
        }
        const juce::ScopedLock sl (lock);
        keys.swapWith (newKeys);
        values.swapWith (newValues);
        index.swap (newIndex);
    }
    propertyChanged();
    return *this;
}

SxPropertyValues::~SxPropertyValues() = default;

// The caller must hold the lock. The position is valid only until it is released, as a removal can
// shift it.
int SxPropertyValues::indexOfLocked (juce::StringRef key) const noexcept
{
    const auto view = viewOf (key);
    return index.find (view, KeyIndex::hashOf (view), keys);
}

juce::String SxPropertyValues::getValue (juce::StringRef key, const juce::String& defaultValue) const noexcept
{
    const juce::ScopedLock sl (lock);
    const auto i = indexOfLocked (key);
    return i >= 0 ? values[i] : defaultValue;
}

// The default stands in for a missing key only. A value that is present but does not start with a
// number reads as 0.
int SxPropertyValues::getIntValue (juce::StringRef key, int defaultValue) const noexcept
{
    const juce::ScopedLock sl (lock);
    const auto i = indexOfLocked (key);
    return i >= 0 ? values[i].getIntValue() : defaultValue;
}

double SxPropertyValues::getDoubleValue (juce::StringRef key, double defaultValue) const noexcept
{
    const juce::ScopedLock sl (lock);
    const auto i = indexOfLocked (key);
    return i >= 0 ? values[i].getDoubleValue() : defaultValue;
}

// Goes by the number in the text: "1" and "-1" are true, while "0" and the word "true" are false.
bool SxPropertyValues::getBoolValue (juce::StringRef key, bool defaultValue) const noexcept
{
    const juce::ScopedLock sl (lock);
    const auto i = indexOfLocked (key);
    return i >= 0 ? values[i].getIntValue() != 0 : defaultValue;
}

bool SxPropertyValues::containsKey (juce::StringRef key) const noexcept
{
    const juce::ScopedLock sl (lock);
    return indexOfLocked (key) >= 0;
}

// The caller holds the lock and sends the notification itself. The result is true only when
// something changed, so an empty key or an equal value gives false.
bool SxPropertyValues::setPairLocked (const juce::String& key, const juce::String& value)
{
    if (key.isEmpty())
        return false;
    // One hash per pair: the key goes in unless it is there already.
    const auto view = viewOf (key);
    const auto hash = KeyIndex::hashOf (view);
    if (const auto i = index.find (view, hash, keys); i >= 0)
    {
        if (values.getReference (i) == value)
            return false;
        values.set (i, value);
        return true;
    }
    // These three appends belong together: the index takes its own count as the position, which
    // must be where the key and value land.
    index.add (hash);
    keys.add (key);
    values.add (value);
    return true;
}

void SxPropertyValues::setValue (juce::StringRef key, const juce::var& value)
{
    if (key.isEmpty())
        return;
    // The text is made before the lock is taken, which keeps the locked part short.
    const auto text = value.toString();
    bool changed = false;
    {
        const juce::ScopedLock sl (lock);
        changed = setPairLocked (juce::String (key), text);
    }
    if (changed)
        propertyChanged();
}

void SxPropertyValues::removeValue (juce::StringRef key)
{
    if (key.isEmpty())
        return;
    {
        const juce::ScopedLock sl (lock);
        const auto i = indexOfLocked (key);
        if (i < 0)
            return;
        std::vector<bool> removed ((size_t) keys.size(), false);
        removed[(size_t) i] = true;
        index.removeFlagged (removed);
        keys.remove (i);
        values.remove (i);
    }
    propertyChanged();
}

// Flags all matches first and removes them in one pass, so many keys cost one index rebuild
// instead of one each. Names that are absent or repeated do no harm.
void SxPropertyValues::removeValues (const juce::StringArray& keysToRemove)
{
    bool changed = false;
    {
        const juce::ScopedLock sl (lock);
        std::vector<bool> removed ((size_t) keys.size(), false);
        for (auto& key : keysToRemove)
            if (const auto i = indexOfLocked (key); i >= 0)
                changed = removed[(size_t) i] = true;
        if (! changed)
            return;

        juce::StringArray keptKeys, keptValues;
        for (int i = 0; i < keys.size(); ++i)
            if (! removed[(size_t) i])
            {
                keptKeys.add (keys[i]);
                keptValues.add (values[i]);
            }
        keys.swapWith (keptKeys);
        values.swapWith (keptValues);
        // The flags still describe the positions before the removal, which is what the index's own
        // list of hashes has.
        index.removeFlagged (removed);
    }
    propertyChanged();
}

void SxPropertyValues::clear()
{
    {
        const juce::ScopedLock sl (lock);
        if (keys.isEmpty())
            return;
        keys.clear();
        values.clear();
        index.clear();
    }
    propertyChanged();
}

void SxPropertyValues::setPairs (const juce::StringArray& newKeys, const juce::StringArray& newValues)
{
    jassert (newKeys.size() == newValues.size());
    bool changed = false;
    {
        const juce::ScopedLock sl (lock);
        // Room for the case where no new key is present yet, so the index is not rebuilt during
        // the loop.
        index.reserve ((size_t) keys.size() + (size_t) newKeys.size());
        keys.ensureStorageAllocated (keys.size() + newKeys.size());
        values.ensureStorageAllocated (values.size() + newKeys.size());
        // The call stands before the ||, as the other way round the first change would stop all
        // later pairs from being stored.
        for (int i = 0; i < newKeys.size() && i < newValues.size(); ++i)
            changed = setPairLocked (newKeys[i], newValues[i]) || changed;
    }
    if (changed)
        propertyChanged();
}

// Works on a copy of the source's pairs, so a set may be added to itself. Each pair goes through
// setValue, with its own locking and its own notification if it changes something.
void SxPropertyValues::addAllPropertiesFrom (const SxPropertyValues& source)
{
    const auto pairs = source.getAllProperties();
    for (int i = 0; i < pairs.size(); ++i)
        setValue (pairs.keys[i], pairs.values[i]);
}

int SxPropertyValues::size() const noexcept
{
    const juce::ScopedLock sl (lock);
    return keys.size();
}

juce::String SxPropertyValues::getKey (int i) const
{
    const juce::ScopedLock sl (lock);
    return keys[i];
}

juce::String SxPropertyValues::getValueAt (int i) const
{
    const juce::ScopedLock sl (lock);
    return values[i];
}

// Both arrays are copied under one lock, so each key matches its value even while other threads
// write.
SxPropertyValues::Pairs SxPropertyValues::getAllProperties() const
{
    Pairs pairs;
    const juce::ScopedLock sl (lock);
    pairs.keys = keys;
    pairs.values = values;
    return pairs;
}

// Pairs go in one by one, so empty keys are dropped and a repeated key keeps its first place with
// its last value. Notifies even if the result equals the old contents.
void SxPropertyValues::setAllProperties (const Pairs& pairs)
{
    {
        const juce::ScopedLock sl (lock);
        keys.clear();
        values.clear();
        index.clear();
        for (int i = 0; i < pairs.size(); ++i)
            setPairLocked (pairs.keys[i], pairs.values[i]);
    }
    propertyChanged();
}

void SxPropertyValues::reservePairs (int count)
{
    const juce::ScopedLock sl (lock);
    keys.ensureStorageAllocated (count);
    values.ensureStorageAllocated (count);
    // A negative count would become a huge one as size_t, so the index is given 0 instead.
    index.reserve ((size_t) juce::jmax (0, count));
}

void SxPropertyValues::swapPairsWith (SxPropertyValues& other)
{
    if (&other == this)
        return;
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock otherLock (other.lock);
    keys.swapWith (other.keys);
    values.swapWith (other.values);
    // The index goes along with the arrays because its positions refer to them. Unlike the
    // setters, a swap does not call propertyChanged.
    index.swap (other.index);
}

// Order does not matter: a=1, b=2 equals b=2, a=1. As keys in a set are unique, equal sizes make
// it enough to look up this side's keys in the other. The temporary index spares a search through
// all keys for each.
bool SxPropertyValues::Pairs::operator== (const Pairs& other) const
{
    if (keys.size() != other.keys.size())
        return false;
    KeyIndex otherIndex;
    otherIndex.reserve ((size_t) other.keys.size());
    for (const auto& key : other.keys)
        otherIndex.add (KeyIndex::hashOf (viewOf (key)));
    for (int i = 0; i < keys.size(); ++i)
    {
        const auto view = viewOf (keys.getReference (i));
        const auto found = otherIndex.find (view, KeyIndex::hashOf (view), other.keys);
        if (found < 0 || other.values.getReference (found) != values.getReference (i))
            return false;
    }
    return true;
}

juce::String SxPropertyValues::Pairs::getDescription() const
{
    juce::String s;
    for (int i = 0; i < keys.size(); ++i)
        s << keys[i] << " = " << values[i] << juce::newLine;
    return s;
}

std::unique_ptr<juce::XmlElement> SxPropertyValues::createXml (const juce::String& nodeName) const
{
    auto xml = std::make_unique<juce::XmlElement> (nodeName);
    // Appending walks the list of children, so the list is built from its end.
    const auto pairs = getAllProperties();
    for (int i = pairs.size(); --i >= 0;)
    {
        auto* e = new juce::XmlElement ("VALUE");
        e->setAttribute ("name", pairs.keys[i]);
        e->setAttribute ("val", pairs.values[i]);
        xml->prependChildElement (e);
    }
    return xml;
}

// clear notifies by itself when there were pairs, and a second notification follows only if the
// element supplied some. Replacing a filled set can thus notify twice. A VALUE lacking either
// attribute is skipped.
void SxPropertyValues::restoreFromXml (const juce::XmlElement& xml)
{
    clear();
    {
        const juce::ScopedLock sl (lock);
        for (auto* e : xml.getChildWithTagNameIterator ("VALUE"))
            if (e->hasAttribute ("name") && e->hasAttribute ("val"))
                setPairLocked (e->getStringAttribute ("name"), e->getStringAttribute ("val"));
        if (keys.isEmpty())
            return;
    }
    propertyChanged();
}

// Takes the two copies one after the other, so neither lock is held during the comparison.
bool SxPropertyValues::hasSamePairs (const SxPropertyValues& other) const
{
    return getAllProperties() == other.getAllProperties();
}

//==============================================================================

juce::String formatSxNumber (double value)
{
    // to_chars never consults the locale; general format with a precision is %g.
    if (std::isnan (value))
        return std::signbit (value) ? "-nan" : "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";

    // Six digits give at most 13 characters, as in "-1.23457e-308", so the buffer cannot run out.
    // to_chars writes no closing zero; the length comes from the end pointer.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, significantDigits);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

void setStringProperty (SxPropertyValues& set, const juce::String& key, const juce::String& value)
{
    set.setValue (key, value);
}

void setIntProperty (SxPropertyValues& set, const juce::String& key, int value)
{
    set.setValue (key, juce::String (value));
}

// Six significant digits are kept: a third is stored as "0.333333" and 1234567 as "1.23457e+06",
// so reading back may give a slightly different float.
void setFloatProperty (SxPropertyValues& set, const juce::String& key, float value)
{
    set.setValue (key, formatSxNumber ((double) value));
}

void setBoolProperty (SxPropertyValues& set, const juce::String& key, bool value)
{
    set.setValue (key, juce::String (value ? "1" : "0"));
}

// One colour becomes four pairs: the key "fill" gives "fill.r", "fill.g", "fill.b" and "fill.a".
// Each is set on its own, so another thread can read a mix of old and new channels, and up to four
// notifications are sent.
void setColourProperty (SxPropertyValues& set, const juce::String& key, juce::uint32 colour)
{
    setIntProperty (set, key + ".r", sxRed (colour));
    setIntProperty (set, key + ".g", sxGreen (colour));
    setIntProperty (set, key + ".b", sxBlue (colour));
    setIntProperty (set, key + ".a", sxAlpha (colour));
}

juce::uint32 getColourProperty (const SxPropertyValues& set, const juce::String& key, juce::uint32 defaultColour)
{
    // Each missing channel falls back to the default's own, so a colour stored without ".a" takes
    // the default's alpha. Only the low eight bits of a number count: 300 becomes 44 and -1
    // becomes 255.
    auto channel = [&] (const char* suffix, juce::uint8 fallback)
    {
        return (juce::uint8) (set.getIntValue (key + suffix, fallback) & 0xff);
    };
    return makeSxColour (channel (".a", sxAlpha (defaultColour)), channel (".r", sxRed (defaultColour)),
                         channel (".g", sxGreen (defaultColour)), channel (".b", sxBlue (defaultColour)));
}

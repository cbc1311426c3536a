/*
 * Keeps decoded images in a list, oldest first, and searches it from the end so that the newest
 * match wins. Entries are stored either under a text key or under a hash code, and both ways meet
 * in addEntry, which also starts the expiry timer. Lookups renew an entry's last use;
 * timerCallback drops entries that have been idle too long and stops the timer once the list is
 * empty. The list is touched only under the lock.
 */
#include "kit/caches/KeyedImageCache.h"

#include "core/imageformats/ImageFormats.h"

namespace
{
// Ends with the framework's other singletons at shutdown, while timers can still be stopped.
struct SharedKeyedImageCacheHolder final : public juce::DeletedAtShutdown
{
    ~SharedKeyedImageCacheHolder() override { clearSingletonInstance(); }
    std::unique_ptr<KeyedImageCache> instance;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedKeyedImageCacheHolder)
};

JUCE_IMPLEMENT_SINGLETON (SharedKeyedImageCacheHolder)

std::unique_ptr<KeyedImageCache>& sharedCache()
{
    return SharedKeyedImageCacheHolder::getInstance()->instance;
}

// A last use more than this far ahead of now means the millisecond counter wrapped.
constexpr juce::int32 wrapToleranceMs = 1000;
} // namespace

KeyedImageCache::KeyedImageCache() : KeyedImageCache (defaultTimeoutMs) {}

KeyedImageCache::KeyedImageCache (juce::uint32 timeoutMs) : timeout (timeoutMs) {}

KeyedImageCache::~KeyedImageCache()
{
    // Stopped before the members go, so that no check runs on a cache being destroyed.
    stopTimer();
}

KeyedImageCache& KeyedImageCache::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& instance = sharedCache();
    if (instance == nullptr)
        instance = std::make_unique<KeyedImageCache>();
    return *instance;
}

void KeyedImageCache::deleteInstance()
{
    SharedKeyedImageCacheHolder::deleteInstance();
}

KeyedImageCache::Entry* KeyedImageCache::findKeyLocked (const juce::String& key)
{
    for (auto i = entries.rbegin(); i != entries.rend(); ++i)
        if ((*i)->key == key)
            return i->get();
    return nullptr;
}

juce::Image KeyedImageCache::getFromKey (const juce::String& key)
{
    // Entries stored by hash code have an empty key, so without this test an empty key would find
    // one of them.
    if (key.isEmpty())
        return {};

    const juce::ScopedLock sl (lock);
    if (auto* e = findKeyLocked (key))
    {
        e->lastUse = KitClock::get().getMillisecondCounter();
        // The returned image shares the entry's pixel data and raises its reference count, which
        // keeps the entry from expiring while the caller holds it.
        return e->image;
    }
    return {};
}

void KeyedImageCache::addEntry (const juce::Image& image, juce::int64 hashCode, const juce::String& key)
{
    if (! image.isValid())
        return;

    auto entry = std::make_unique<Entry>();
    entry->image = image;
    entry->hashCode = hashCode;
    entry->key = key;
    entry->lastUse = KitClock::get().getMillisecondCounter();

    {
        // The entry is built beforehand, so the lock is held just for the insertion.
        const juce::ScopedLock sl (lock);
        entries.push_back (std::move (entry));
    }
    startChecksIfIdle();
}

void KeyedImageCache::addImageToCache (const juce::Image& image, const juce::String& key)
{
    addEntry (image, 0, key);
}

void KeyedImageCache::addImageToCache (const juce::Image& image, juce::int64 hashCode)
{
    addEntry (image, hashCode, {});
}

juce::Image KeyedImageCache::getFromHashCode (juce::int64 hashCode)
{
    const juce::ScopedLock sl (lock);
    for (auto i = entries.rbegin(); i != entries.rend(); ++i)
        if ((*i)->hashCode == hashCode)
        {
            (*i)->lastUse = KitClock::get().getMillisecondCounter();
            return (*i)->image;
        }
    return {};
}

juce::Image KeyedImageCache::getFromFile (const juce::File& file)
{
    // A changed file gets a new hash: a path hash of 1000 with time 5000 gives 6000, and after a
    // rewrite at 7000 it gives 8000 and misses. The entry for the old version stays until it
    // expires.
    const auto hash = (juce::int64) file.getFullPathName().hashCode64() + file.getLastModificationTime().toMilliseconds();
    auto image = getFromHashCode (hash);
    if (image.isNull() && hash != 0)
    {
        image = imageformats::loadFrom (file);
        // A failed decode gives an invalid image, which addEntry ignores, so an unreadable file is
        // tried again at the next call.
        addImageToCache (image, hash);
    }
    return image;
}

juce::Image KeyedImageCache::getFromMemory (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    // The address alone identifies the block, not its size or content. The data must therefore
    // stay in place unchanged while its entry lives, or a lookup returns the earlier image.
    const auto hash = (juce::int64) (juce::pointer_sized_int) data;
    auto image = getFromHashCode (hash);
    if (image.isNull())
    {
        image = imageformats::loadFrom (data, (size_t) size);
        addImageToCache (image, hash);
    }
    return image;
}

void KeyedImageCache::setCacheTimeout (int milliseconds)
{
    const juce::ScopedLock sl (lock);
    // Negative values become 0, which drops an unused entry at the first check that finds it idle
    // for at least 1 ms.
    timeout = (juce::uint32) juce::jmax (0, milliseconds);
}

void KeyedImageCache::releaseUnusedImages()
{
    const juce::ScopedLock sl (lock);
    // Going backwards, an erase shifts only entries already visited. A reference count of 1 is the
    // cache's own.
    for (auto i = entries.size(); i-- > 0;)
        if (entries[i]->image.getReferenceCount() <= 1)
            entries.erase (entries.begin() + (std::ptrdiff_t) i);
}

int KeyedImageCache::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return (int) entries.size();
}

void KeyedImageCache::startChecksIfIdle()
{
    if (! isTimerRunning())
        startTimer (checkPeriodMs);
}

void KeyedImageCache::timerCallback()
{
    // Read before the lock is taken, so another thread may still add or use an entry a little
    // later than now. That gives a small negative idle time, such as -5, which the tolerance lets
    // pass.
    const auto now = KitClock::get().getMillisecondCounter();
    bool empty;
    {
        const juce::ScopedLock sl (lock);
        for (auto i = entries.size(); i-- > 0;)
        {
            auto& e = *entries[i];
            // An image in use elsewhere has its idle time restarted. Otherwise the unsigned
            // difference stays right across a counter wrap: last use 4294967290 and now 10 give
            // 16. The limit must be exceeded: with a timeout of 5000 and a last use at 1000, a
            // check at 6000 keeps the entry and the one at 8000 drops it.
            if (e.image.getReferenceCount() > 1)
                e.lastUse = now;
            else if (const auto idle = (juce::int32) (now - e.lastUse);
                     idle > (juce::int32) timeout || idle < -wrapToleranceMs)
                entries.erase (entries.begin() + (std::ptrdiff_t) i);
        }
        empty = entries.empty();
    }
    // An empty cache needs no checks; the next addEntry starts the timer again.
    if (empty)
        stopTimer();
}

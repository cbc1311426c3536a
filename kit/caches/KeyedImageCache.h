#pragma once

#include "kit/KitClock.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

/** A process-wide cache of framework images that lets a list of pictures that
    is opened again skip decoding them again. JUCE's own cache keys by hash code
    only, so this one keeps a text key beside each entry as well.

    An entry that nobody but the cache holds is dropped once it has gone unused
    for the timeout (checked every 2 s on the kit clock, so between timeout and
    timeout + 2 s); an entry held elsewhere counts as used at every check.
    Adding a key twice keeps both entries; lookups find the newer one.
    Entries are guarded by a lock; the expiry runs on the message thread.
*/
class KeyedImageCache : private KitTimer
{
public:
    KeyedImageCache();
    ~KeyedImageCache() override;

    /** The shared instance, created on first use. */
    static KeyedImageCache& getInstance();
    /** Destroys the shared instance (application shutdown); the next use makes a new one. */
    static void deleteInstance();

    /** The newest image stored under the key (exact, case-sensitive); null for
        an empty key or when none matches. */
    juce::Image getFromKey (const juce::String& key);

    /** Stores a valid image under the key; an invalid image is ignored. */
    void addImageToCache (const juce::Image& image, const juce::String& key);

    /** Storage and lookup by hash code, as the framework's cache; hash code 0
        also finds entries stored under a key. */
    void addImageToCache (const juce::Image& image, juce::int64 hashCode);
    juce::Image getFromHashCode (juce::int64 hashCode);

    /** Decodes a file or memory block through the system's formats, once per
        file version or block address while the entry lives. */
    juce::Image getFromFile (const juce::File& file);
    juce::Image getFromMemory (const void* data, int size);

    /** Milliseconds an unused entry stays (5000 by default). */
    void setCacheTimeout (int milliseconds);

    /** Drops every entry whose image nobody else holds. */
    void releaseUnusedImages();

    int getNumEntries() const;

    /** The period of the expiry check. */
    static constexpr int checkPeriodMs = 2000;
    static constexpr juce::uint32 defaultTimeoutMs = 5000;

protected:
    struct Entry
    {
        juce::Image image;
        juce::int64 hashCode = 0;
        juce::uint32 lastUse = 0;
        juce::String key;
    };

    explicit KeyedImageCache (juce::uint32 timeoutMs);

    /** Under the lock: the newest entry with the key, or null. */
    Entry* findKeyLocked (const juce::String& key);
    void addEntry (const juce::Image& image, juce::int64 hashCode, const juce::String& key);

    juce::CriticalSection lock;

private:
    void timerCallback() override;
    void startChecksIfIdle();

    juce::uint32 timeout;
    std::vector<std::unique_ptr<Entry>> entries; // oldest first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyedImageCache)
};

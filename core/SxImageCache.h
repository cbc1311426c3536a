#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_events/juce_events.h>

#include <vector>

/** A small keyed cache of decoded images, so that a picture asked for twice is
    decoded once. Keys compare case-sensitively; the first image stored under a
    key stays. The cache owns its images: it releases them when it is cleared
    or destroyed, and callers neither release nor keep them past a clear. With
    flushTimerEnabled, each hit and addition restarts a timer (message thread)
    that empties the cache after flushDelayMs without use. Not locked: keep one
    cache on one thread, or guard it (the content container's caches do).
*/
template <class ImageType>
class SxImageCacheOf : private juce::MultiTimer
{
public:
    SxImageCacheOf() = default;
    ~SxImageCacheOf() override { stopTimer (flushTimerId); }

    /** The image stored under the key, or null. */
    ImageType* getImage (const juce::String& key)
    {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
            {
                restartFlushTimer();
                return images[i].get();
            }
        return nullptr;
    }

    /** Stores the image (taking over the reference) unless the key is present;
        then the image is released and the stored one returned. */
    ImageType* addImage (SxRef<ImageType> image, const juce::String& key)
    {
        if (auto* existing = getImage (key))
            return existing;
        keys.push_back (key);
        images.push_back (std::move (image));
        restartFlushTimer();
        return images.back().get();
    }

    /** Releases every image and empties the cache. */
    void clear()
    {
        stopTimer (flushTimerId);
        images.clear();
        keys.clear();
    }

    int size() const noexcept { return (int) keys.size(); }

    bool flushTimerEnabled = false;
    int flushDelayMs = 10000;

private:
    static constexpr int flushTimerId = 0;

    void restartFlushTimer()
    {
        if (flushTimerEnabled)
        {
            stopTimer (flushTimerId);
            startTimer (flushTimerId, flushDelayMs);
        }
    }

    void timerCallback (int) override { clear(); }

    std::vector<juce::String> keys;
    std::vector<SxRef<ImageType>> images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxImageCacheOf)
};

using SxColorImageCache = SxImageCacheOf<SxImageRgbaBytes>;
using SxGrayImageCache = SxImageCacheOf<SxImageAlphaByte>;

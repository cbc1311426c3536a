#pragma once

#include "kit/caches/KeyedImageCache.h"

/** The disk-backed twin of KeyedImageCache: every image added under a key is
    also written to <folder>/<key>.jpg (in the raw JRA layout despite the
    extension), so that an entry dropped from memory is read back from its file.
    The folder is emptied when the cache is made and removed when it ends.

    Keys become file names, so a key that is not a plain file name (empty, with
    '/' or '\\', "." or "..", or characters not allowed in file names) is refused:
    nothing is written and nothing is found. Files are written to a temporary
    file in the folder and renamed over the key's file.
*/
class ImageCacheFile final : public KeyedImageCache
{
public:
    /** A cache in the given folder; the default is "ImageCache" in the application's folder. */
    explicit ImageCacheFile (const juce::File& folder = {});
    ~ImageCacheFile() override;

    static ImageCacheFile& getInstance();
    static void deleteInstance();

    /** From memory, else from the key's file (then kept in memory); null when neither has it. */
    juce::Image getFromKey (const juce::String& key);

    /** Writes the image to the key's file and keeps it in memory. False when the
        image is invalid, the key refused or the write failed (the entry is kept
        in memory even then). */
    bool addImageToCache (const juce::Image& image, const juce::String& key);

    /** Creates the folder when missing and returns the key's file; a default
        File for a refused key. */
    juce::File getCacheFile (const juce::String& key) const;

    const juce::File& getFolder() const noexcept { return folder; }

    static constexpr juce::uint32 fileCacheTimeoutMs = 2000;

    /** Whether key may be used as a file name unchanged. */
    static bool isUsableKey (const juce::String& key);

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageCacheFile)
};

/** The image in the named file of the application's folder, through the shared
    keyed cache; null for a file name that is not a plain name or an unreadable file. */
juce::Image getFromAppDataFile (const juce::String& fileName);

/** Writes the image as JPEG (quality 0.8) to the named file of the application's
    folder, through a temporary file renamed over it. False when the name is not
    a plain file name, the image is invalid or the write fails (the old file stays). */
bool saveJpegToAppData (const juce::Image& image, const juce::String& fileName);

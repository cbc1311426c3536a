/*
 * Adds a folder of files beneath the in-memory cache and, separately, loads and saves named images
 * in the application's data folder. A cached image goes to its file and to memory; a lookup tries
 * memory first and puts what it reads from disk back there. Both halves turn names into files only
 * after isUsableKey has accepted them, and both write through writeReplacing.
 */
#include "kit/caches/ImageCacheFile.h"

#include "core/AppServices.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/JraImageFormat.h"
#include "platform/FileReplace.h"

namespace
{
// Ends with the framework's other singletons at shutdown, while timers can still be stopped.
struct SharedImageCacheFileHolder final : public juce::DeletedAtShutdown
{
    ~SharedImageCacheFileHolder() override { clearSingletonInstance(); }
    // Owned by the holder, so deleting the holder also destroys the cache, whose destructor
    // removes the folder.
    std::unique_ptr<ImageCacheFile> instance;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedImageCacheFileHolder)
};

JUCE_IMPLEMENT_SINGLETON (SharedImageCacheFileHolder)

std::unique_ptr<ImageCacheFile>& sharedFileCache()
{
    return SharedImageCacheFileHolder::getInstance()->instance;
}

constexpr float appDataJpegQuality = 0.8f;
// Longer names are refused by common file systems.
constexpr int maxKeyLength = 200;

bool writeReplacing (const juce::File& target, juce::ImageFileFormat& format, const juce::Image& image)
{
    return platform::replaceFileWithWriter (target, [&] (juce::OutputStream& out)
                                            { return format.writeImageToStream (image, out); })
        .wasOk();
}

juce::File appDataFileFor (const juce::String& fileName)
{
    // Refusing separators and ".." keeps the result directly inside the data folder, since
    // getChildFile would follow them elsewhere.
    if (! ImageCacheFile::isUsableKey (fileName))
        return {};
    return AppServices::get().getAppDataFolder().getChildFile (fileName);
}
} // namespace

// The folder must belong to this cache alone, because everything in it is deleted here and again
// in the destructor.
ImageCacheFile::ImageCacheFile (const juce::File& cacheFolder)
    : KeyedImageCache (fileCacheTimeoutMs),
      folder (cacheFolder != juce::File() ? cacheFolder
                                          : AppServices::get().getAppDataFolder().getChildFile ("ImageCache"))
{
    // Files left by an earlier run are stale: their images may have changed since.
    folder.deleteRecursively();
}

ImageCacheFile::~ImageCacheFile()
{
    folder.deleteRecursively();
}

ImageCacheFile& ImageCacheFile::getInstance()
{
    // The null check below takes no lock, so creation is confined to the message thread.
    JUCE_ASSERT_MESSAGE_THREAD
    auto& instance = sharedFileCache();
    if (instance == nullptr)
        instance = std::make_unique<ImageCacheFile>();
    return *instance;
}

void ImageCacheFile::deleteInstance()
{
    SharedImageCacheFileHolder::deleteInstance();
}

bool ImageCacheFile::isUsableKey (const juce::String& key)
{
    // An unsuitable key is refused, not adapted, so that two keys cannot end up sharing a file:
    // "a:b" would be legalised to "ab", which is a valid key itself.
    return key.isNotEmpty() && key.length() <= maxKeyLength
        && key != "." && key != ".."
        && ! key.containsAnyOf ("/\\")
        && key.trim() == key
        && juce::File::createLegalFileName (key) == key;
}

juce::File ImageCacheFile::getCacheFile (const juce::String& key) const
{
    if (! isUsableKey (key))
        return {};
    // The constructor leaves the folder deleted, so it is created here on demand, even for a mere
    // lookup.
    folder.createDirectory();
    return folder.getChildFile (key + ".jpg");
}

// Hides the base method, which is not virtual: a call through a KeyedImageCache reference searches
// memory only.
juce::Image ImageCacheFile::getFromKey (const juce::String& key)
{
    if (key.isEmpty())
        return {};

    if (auto image = KeyedImageCache::getFromKey (key); image.isValid())
        return image;

    const auto file = getCacheFile (key);
    if (! file.existsAsFile())
        return {};

    auto image = imageformats::loadFrom (file);
    // Calls the base version on purpose, as this class's own would write the file just read back
    // to disk.
    if (image.isValid())
        KeyedImageCache::addImageToCache (image, key);
    return image;
}

bool ImageCacheFile::addImageToCache (const juce::Image& image, const juce::String& key)
{
    if (! image.isValid() || ! isUsableKey (key))
        return false;

    JraImageFormat jra;
    // Adding a key again replaces its file, while memory holds both entries until the older one
    // expires.
    const bool written = writeReplacing (getCacheFile (key), jra, image);
    KeyedImageCache::addImageToCache (image, key);
    return written;
}

juce::Image getFromAppDataFile (const juce::String& fileName)
{
    const auto file = appDataFileFor (fileName);
    // A refused name arrives as a default File, which does not exist, so it ends here too.
    if (! file.existsAsFile())
        return {};
    // The shared cache's hash includes the modification time, so a file saved again with a newer
    // time is decoded afresh.
    return KeyedImageCache::getInstance().getFromFile (file);
}

bool saveJpegToAppData (const juce::Image& image, const juce::String& fileName)
{
    const auto file = appDataFileFor (fileName);
    if (file == juce::File() || ! image.isValid())
        return false;

    JpegImageFormat jpeg;
    jpeg.setQuality (appDataJpegQuality);
    return writeReplacing (file, jpeg, image);
}

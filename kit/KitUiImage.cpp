/*
 * Serves an interface image from the shared cache, or on a miss decodes it from the embedded
 * resources and caches it.
 */
#include "kit/KitUiImage.h"

#include "core/imageformats/ImageFormats.h"
#include "core/resources/EmbeddedResources.h"
#include "kit/caches/KeyedImageCache.h"

juce::Image getKitUiImage (const juce::String& name)
{
    if (name.isEmpty())
        return {};

    auto& cache = KeyedImageCache::getInstance();
    const auto key = "ui:" + name;
    if (auto cached = cache.getFromKey (key); cached.isValid())
        return cached;

    const void* data = nullptr;
    int size = 0;
    // A lookup that leaves both values alone counts as no image.
    getUiResource (name, data, size);
    if (data == nullptr || size <= 0)
        return {};

    auto image = imageformats::loadFrom (data, (size_t) size);
    cache.addImageToCache (image, key);
    return image;
}

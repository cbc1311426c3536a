/*
 * Fills the record of one recommended application from a property set and handles its icon.
 * readFromPropertySet comes first, since the black-list, the icon address and the cache file's
 * name all stem from it. loadIcon tries the cached file and then the caller's fetch function;
 * saveIcon writes the icon to the same path, which both get from getCacheFile.
 */
#include "kit/share/SxQeltRecommendedApp.h"

#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/PngImageFormat.h"
#include "platform/FileReplace.h"

namespace
{
bool isUsableIcon (const juce::Image& image)
{
    // Byte limits alone don't bound this: a small compressed file can decode to a very large
    // picture.
    return image.isValid() && image.getWidth() <= SxQeltRecommendedApp::maxIconSide
           && image.getHeight() <= SxQeltRecommendedApp::maxIconSide;
}
} // namespace

void SxQeltRecommendedApp::readFromPropertySet (const SxPropertyValues& set)
{
    bundleId = set.getValue ("bundleID");
    productName = set.getValue ("productName");
    iconUrl = set.getValue ("IconURL");
    iosStoreUrl = set.getValue ("itunesURL");
    androidStoreUrl = set.getValue ("DROIDURL");
    blacklistText = set.getValue ("blacklistString");
    // addTokens appends, so a record that is read again would otherwise keep its old entries.
    blacklist.clear();
    if (blacklistText.isNotEmpty())
    {
        blacklist.addTokens (blacklistText, ",", {});
        blacklist.trim();
    }
}

bool SxQeltRecommendedApp::isBlacklisted (const juce::String& runningBundleId) const
{
    const auto id = runningBundleId.trim();
    // The entry must contain the running identifier, not the reverse: "com.host.app" is matched by
    // the entry "com.host.app2" but not by "com.host". An empty identifier matches as soon as
    // there is one entry.
    for (const auto& entry : blacklist)
        if (id.isEmpty() || entry.contains (id))
            return true;
    return false;
}

bool SxQeltRecommendedApp::isSafeFileName (const juce::String& id)
{
    // The identifier comes from the property set and becomes part of a path, so separators and
    // dots are refused.
    return id.isNotEmpty() && id.length() <= maxIdLength
           && id.containsOnly ("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-");
}

juce::File SxQeltRecommendedApp::getCacheFile (const juce::File& cacheFolder) const
{
    if (! isSafeFileName (bundleId) || cacheFolder == juce::File())
        return {};
    return cacheFolder.getChildFile (bundleId + ".png");
}

void SxQeltRecommendedApp::loadIcon (const juce::String& runningBundleId, const juce::File& cacheFolder,
                                     const Fetch& fetch)
{
    if (isBlacklisted (runningBundleId) || icon.isValid() || iconUrl.isEmpty())
        return;

    if (const auto cached = getCacheFile (cacheFolder); cached.existsAsFile() && cached.getSize() <= (juce::int64) maxIconBytes)
    {
        auto image = imageformats::loadFrom (cached);
        // A cached file that can't be used is no failure: the icon is then fetched, and iconCached
        // stays false so that the loader saves it anew.
        if (isUsableIcon (image))
        {
            icon = image;
            iconCached = true;
            return;
        }
    }

    juce::MemoryBlock body;
    if (fetch == nullptr || ! fetch (iconUrl, maxIconBytes, body))
        return;
    auto image = imageformats::loadFrom (body.getData(), body.getSize());
    if (isUsableIcon (image))
        icon = image;
}

bool SxQeltRecommendedApp::saveIcon (const juce::File& cacheFolder) const
{
    const auto target = getCacheFile (cacheFolder);
    // Tested before the folder is created, so a record without an icon or a usable name leaves no
    // empty folder behind.
    if (! icon.isValid() || target == juce::File())
        return false;
    if (! cacheFolder.isDirectory() && cacheFolder.createDirectory().failed())
        return false;

    PngImageFormat png;
    return platform::replaceFileWithWriter (target, [&] (juce::OutputStream& out) { return png.writeImageToStream (icon, out); })
        .wasOk();
}

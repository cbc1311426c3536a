#pragma once

#include "core/SxPropertyValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** One of the maker's applications recommended to the user, as its entry
    document on the maker's server describes it: identifier, name, icon and
    store addresses, and the identifiers of the applications it must not be
    recommended in (the black-list). */
class SxQeltRecommendedApp : public juce::Button::Listener
{
public:
    SxQeltRecommendedApp() = default;

    void buttonClicked (juce::Button*) override {}

    /** Reads "bundleID", "productName", "IconURL", "itunesURL", "DROIDURL" and
        "blacklistString" (missing keys read as empty); a non-empty black-list
        text is split at commas into trimmed entries. */
    void readFromPropertySet (const SxPropertyValues& set);

    /** True when some black-list entry contains the running application's
        identifier (trimmed). An empty identifier is contained in every entry. */
    bool isBlacklisted (const juce::String& runningBundleId) const;

    /** How loadIcon reaches the server: the bytes at an address (at most
        maxBytes), or false. Runs on the loader's thread. */
    using Fetch = std::function<bool (const juce::String& url, size_t maxBytes, juce::MemoryBlock& body)>;

    /** Nothing when black-listed or when an icon is there already. Otherwise,
        with an icon address: the cached icon when it decodes, else the icon
        fetched from the address (at most maxIconBytes) and decoded through the
        image formats' pixel limit; an icon larger than maxIconSide on a side
        is refused. */
    void loadIcon (const juce::String& runningBundleId, const juce::File& cacheFolder, const Fetch& fetch);

    /** Writes a valid icon to its cache file as PNG through a temporary file
        and a rename; false when there is no icon, the identifier is not a safe
        file name or the write failed. */
    bool saveIcon (const juce::File& cacheFolder) const;

    /** "<bundle id>.png" in the folder, or a null file when the identifier is
        not a safe file name. */
    juce::File getCacheFile (const juce::File& cacheFolder) const;

    /** Only [0-9A-Za-z_-], 1 to 64 characters: never a separator, never "..". */
    static bool isSafeFileName (const juce::String& id);

    juce::String bundleId, productName;
    juce::Image icon;
    juce::String iconUrl, iosStoreUrl, androidStoreUrl;
    juce::String blacklistText;
    juce::StringArray blacklist;
    bool iconCached = false;

    static constexpr size_t maxIconBytes = 512 * 1024;
    static constexpr int maxIconSide = 1024;
    static constexpr int maxIdLength = 64;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxQeltRecommendedApp)
};

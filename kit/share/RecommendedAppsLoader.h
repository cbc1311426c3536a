#pragma once

#include "core/SxPropertyValues.h"
#include "kit/share/SxQeltRecommendedApp.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Where the recommended applications come from and where their icons are kept. */
struct RecommendedAppsSettings
{
    /** The index document's address, https (plain http only to the loopback
        host); empty switches the loader off. */
    juce::String indexUrl;
    /** The running application's identifier, matched against each black-list. */
    juce::String runningBundleId;
    /** Where icons are cached (created when needed). */
    juce::File cacheFolder;

    /** Application data, "Application Support", the application's name, "RecommendedApps". */
    static juce::File defaultCacheFolder();

    /** The address of entry index (from 0): the index address's folder
        followed by "app<index>.xml", so that https://host/apps/index.xml lists
        https://host/apps/app0.xml, app1.xml and so on. Entries are always
        fetched from the index's own host and folder: the server names no
        address the loader follows, except each entry's icon address. An
        address without a path gets "/" first; a query is dropped. */
    static juce::String entryUrl (const juce::String& indexUrl, int index);
};

/** Fetches the index document, then one entry document per recommended
    application, loads each entry's icon (from the cache, else from its
    address), keeps the entries that are not black-listed for the running
    application and caches icons that came from the server.

    Every answer is capped (documents, icons, the number of entries); a
    failure of the index leaves the list empty, a failed entry is skipped.
    Runs on its own thread; the owner joins it (destroying the loader cancels
    a request in flight and waits for the thread). */
class RecommendedAppsLoader final : public juce::Thread
{
public:
    /** finished runs on the loader's thread once the list is complete. */
    RecommendedAppsLoader (RecommendedAppsSettings settings, std::function<void()> finished);
    ~RecommendedAppsLoader() override;

    void run() override;

    /** The whole load, on the calling thread. */
    void loadRecommendedApps();

    /** The loaded entries, handed over once (after the thread has ended). */
    std::vector<std::unique_ptr<SxQeltRecommendedApp>> takeApps();

    /** Makes a request in flight, and those after it, fail soon. */
    void cancel() noexcept { cancelled = true; }

    static constexpr int maxEntries = 32;
    static constexpr size_t maxDocumentBytes = 64 * 1024;
    static constexpr long connectTimeoutMs = 10 * 1000, totalTimeoutMs = 20 * 1000;

private:
    bool fetch (const juce::String& url, size_t maxBytes, juce::MemoryBlock& body);
    /** The property set of an XML property-list document, or false. */
    bool fetchPropertySet (const juce::String& url, SxPropertyValues& set);

    const RecommendedAppsSettings settings;
    const std::function<void()> finished;
    std::atomic<bool> cancelled { false };
    std::vector<std::unique_ptr<SxQeltRecommendedApp>> apps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecommendedAppsLoader)
};

/*
 * Loads recommended applications from a server: an index document gives their number, each entry's
 * address is derived from the index address, and each usable entry becomes a record with its icon.
 * Started as a thread, run does the load and then calls finished; loadRecommendedApps also works
 * directly on the caller's thread. Document and icon requests all go through fetch, which applies
 * the time and size limits and the shared cancelled flag. The list has no lock, so takeApps must
 * wait until the thread has ended.
 */
#include "kit/share/RecommendedAppsLoader.h"

#include "core/AppServices.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "core/net/HttpClient.h"
#include "platform/SpecialFolders.h"

juce::File RecommendedAppsSettings::defaultCacheFolder()
{
    return platform::SpecialFolders::applicationData()
        .getChildFile ("Application Support")
        .getChildFile (AppServices::get().getAppName())
        .getChildFile ("RecommendedApps");
}

juce::String RecommendedAppsSettings::entryUrl (const juce::String& indexUrl, int index)
{
    const auto address = indexUrl.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    const int schemeEnd = address.indexOf ("://");
    if (schemeEnd < 0)
        return {};
    const int pathStart = address.indexOf (schemeEnd + 3, "/");
    const auto folder = pathStart < 0 ? address + "/" : address.substring (0, address.lastIndexOfChar ('/') + 1);
    return folder + "app" + juce::String (index) + ".xml";
}

RecommendedAppsLoader::RecommendedAppsLoader (RecommendedAppsSettings s, std::function<void()> f)
    : juce::Thread ("Recommended Apps"), settings (std::move (s)), finished (std::move (f))
{
}

RecommendedAppsLoader::~RecommendedAppsLoader()
{
    // A request in flight notices the flag within a moment; then the thread is joined.
    cancel();
    // -1 waits without a time limit, so the members the worker uses outlive it.
    stopThread (-1);
}

void RecommendedAppsLoader::run()
{
    loadRecommendedApps();
    // Also called after a failed or cancelled load, so the receiver must cope with an empty or
    // partial list.
    if (finished != nullptr)
        finished();
}

bool RecommendedAppsLoader::fetch (const juce::String& url, size_t maxBytes, juce::MemoryBlock& body)
{
    if (cancelled || url.isEmpty())
        return false;
    net::HttpOptions options;
    options.connectTimeoutMs = connectTimeoutMs;
    options.totalTimeoutMs = totalTimeoutMs;
    options.maxResponseBytes = maxBytes;
    options.cancel = &cancelled;
    const auto response = net::httpGet (url.toStdString(), options);
    if (! response.succeeded())
        return false;
    body.replaceAll (response.body.data(), response.body.size());
    return true;
}

bool RecommendedAppsLoader::fetchPropertySet (const juce::String& url, SxPropertyValues& set)
{
    juce::MemoryBlock body;
    if (! fetch (url, maxDocumentBytes, body))
        return false;
    const auto xml = parseXmlUtf8 (static_cast<const char*> (body.getData()), body.getSize());
    if (xml == nullptr)
        return false;
    SxPropertySet parsed;
    parsed.restoreFromXml (*xml);
    // The caller's set is changed only once the document has parsed; a failure leaves it as it
    // was.
    set.clear();
    set.addAllPropertiesFrom (parsed);
    return true;
}

void RecommendedAppsLoader::loadRecommendedApps()
{
    apps.clear();
    SxPropertyValues index;
    if (settings.indexUrl.isEmpty() || ! fetchPropertySet (settings.indexUrl, index))
        return;

    // The server's number is not taken as it is: 500 becomes 32, -3 becomes 0, and a missing value
    // counts as 0.
    const int count = juce::jlimit (0, maxEntries, index.getIntValue ("amountOfRecommendedApps", 0));
    const SxQeltRecommendedApp::Fetch fetchIcon = [this] (const juce::String& url, size_t maxBytes, juce::MemoryBlock& body) {
        return fetch (url, maxBytes, body);
    };

    for (int i = 0; i < count && ! cancelled; ++i)
    {
        SxPropertyValues entry;
        if (! fetchPropertySet (RecommendedAppsSettings::entryUrl (settings.indexUrl, i), entry))
            continue;
        auto app = std::make_unique<SxQeltRecommendedApp>();
        app->readFromPropertySet (entry);
        // Tested before the icon is loaded, so a black-listed entry costs no icon request.
        if (app->isBlacklisted (settings.runningBundleId))
            continue;
        app->loadIcon (settings.runningBundleId, settings.cacheFolder, fetchIcon);
        // The result is ignored: an entry whose icon is missing or can't be saved is still listed.
        if (! app->iconCached)
            app->saveIcon (settings.cacheFolder);
        apps.push_back (std::move (app));
    }
}

std::vector<std::unique_ptr<SxQeltRecommendedApp>> RecommendedAppsLoader::takeApps()
{
    return std::move (apps);
}

/*
 * Downloads the news list on a worker thread and keeps the items that are not stored yet and get a
 * picture. Each line is reduced to a name, checked, numbered and only then fetched. The results
 * stay in the public members, and the updater is triggered last, whether or not the list arrived.
 */
#include "app/services/news/SxSetupNewsObjects.h"

#include "app/services/ServiceFetch.h"
#include "app/services/ServiceFiles.h"

#include <algorithm>

SxSetupNewsObjects::SxSetupNewsObjects (const juce::String& url, const juce::File& folder, const juce::String& product,
                                        juce::AsyncUpdater& doneUpdater)
    : juce::Thread ({}), listUrl (url), newsFolder (folder), productId (product), done (doneUpdater)
{
}

SxSetupNewsObjects::~SxSetupNewsObjects()
{
    // The flag is shared with the request options and the loop, so both can stop early. The wait
    // has no time limit because run uses this object's members.
    cancel();
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

bool SxSetupNewsObjects::storedFileExists (const juce::File& folder, const juce::String& name)
{
    return servicefiles::isSafeName (name) && folder.getChildFile (name + ".newsObject").existsAsFile();
}

void SxSetupNewsObjects::run()
{
    const auto options = servicefetch::options (&cancelled, servicefetch::largestText);
    const auto list = listUrl.isEmpty() ? net::HttpResponse {} : net::httpGet (listUrl.toStdString(), options);
    if (list.succeeded())
    {
        listFetched = true;
        for (const auto& line : servicefiles::splitListLines (servicefiles::textFromBody (list.body)))
        {
            if (cancelled || threadShouldExit())
                break;
            // The name becomes a file name: a line whose name could reach
            // outside the news folder is not an item.
            const auto name = servicefiles::nameFromUrl (line);
            if (! servicefiles::isSafeName (name))
                continue;
            const int number = servicefiles::leadingNumber (name);
            // Recorded before the stored-file test, so an item that is already stored still counts
            // as listed and is not taken for stale.
            numbers.push_back (number);
            if (storedFileExists (newsFolder, name))
                continue;
            auto item = std::make_unique<SxNewsObject> (line);
            // The result needs no check: after a failed load imageURL is empty, so fetchPicture
            // returns false and the item is dropped.
            item->loadFromServer (options);
            if (! item->fetchPicture (productId, options))
                continue;
            // When an item downloaded earlier already carries this number, the earlier one stays.
            const bool known = std::any_of (downloaded.begin(), downloaded.end(),
                                            [number] (const auto& d) { return d->newsID == number; });
            if (! known)
                downloaded.push_back (std::move (item));
        }
    }
    done.triggerAsyncUpdate();
}

/*
 * Keeps the list of news items, made from files in the news folder and from a background download,
 * and shows it in a popover. startNews() runs the worker, and handleAsyncUpdate() then collects
 * its results on the message thread, drops stale files, rebuilds and sorts the list, saves new
 * items and reports the counts. Which items have been seen is kept in a separate property file
 * under the item's name plus "Viewed". The worker's results are read only after its thread has
 * ended.
 */
#include "app/services/news/SxNewsController.h"

#include "app/services/ServiceFiles.h"
#include "core/SxPropertyValues.h"

#include <algorithm>

SxNewsController::SxNewsController (const juce::String& url, const juce::File& folder, const juce::String& product)
    : newsListUrl (url), newsFolder (folder), productId (product)
{
}

SxNewsController::~SxNewsController()
{
    // The worker triggers this updater: it must be gone before the updater is.
    downloadThread.reset();
    // An update that the worker triggered just before it ended may still be waiting; it must not
    // run on a half-destroyed object.
    cancelPendingUpdate();
    popover.reset();
}

std::vector<juce::File> SxNewsController::listSavedNewsFiles() const
{
    return servicefiles::listFilesSorted (newsFolder, "*.newsObject");
}

void SxNewsController::loadSavedNews()
{
    for (const auto& file : listSavedNewsFiles())
    {
        SxPropertyValues set;
        // An unreadable file is skipped, so one damaged item doesn't hide the others.
        if (! servicefiles::readPropertySetFile (file, set))
            continue;
        auto item = std::make_unique<SxNewsObject> (juce::String());
        item->owner = this;
        item->callback = callback;
        item->loadFromPropertySet (set, productId);
        // A stored item's picture is in its file; nothing is fetched on the message thread.
        item->prepareButton (productId);
        // An item without a button after prepareButton() is left out of the list and deleted at
        // the end of this pass.
        if (item->imageButton != nullptr)
            newsList.push_back (std::move (item));
    }
}

void SxNewsController::startNews()
{
    // One download for the lifetime of the controller, whether it succeeds or not. An empty
    // address returns before `started` is set.
    if (started || newsListUrl.isEmpty())
        return;
    started = true;
    downloadThread = std::make_unique<SxSetupNewsObjects> (newsListUrl, newsFolder, productId, *this);
    downloadThread->startThread();
}

bool SxNewsController::newsFileExists (const juce::String& name) const
{
    return SxSetupNewsObjects::storedFileExists (newsFolder, name);
}

void SxNewsController::saveNewsObject (SxNewsObject& item)
{
    const auto name = item.getNewsName();
    // The name is tested before it is used to look for a file. An existing file is left as it is,
    // so items just loaded from disk aren't written again.
    if (! servicefiles::isSafeName (name) || newsFileExists (name))
        return;
    SxPropertyValues set;
    item.saveToPropertySet (set);
    servicefiles::writePropertySetFile (newsFolder.getChildFile (name + ".newsObject"), set);
}

void SxNewsController::sortNewsList()
{
    // Highest newsID first; items with equal numbers keep the order in which they were added.
    std::stable_sort (newsList.begin(), newsList.end(),
                      [] (const auto& a, const auto& b) { return a->newsID > b->newsID; });
}

void SxNewsController::removeStaleNewsFiles (const std::vector<int>& numbers)
{
    for (const auto& file : servicefiles::listFilesSorted (newsFolder, "*.news*"))
    {
        // With numbers {12, 13}, "12.newsObject" stays and "9.newsObject" is deleted. A name that
        // doesn't start with a digit counts as 0 and goes too, unless 0 is in the list.
        const int number = servicefiles::leadingNumber (file.getFileNameWithoutExtension());
        if (std::find (numbers.begin(), numbers.end(), number) == numbers.end())
            file.deleteFile();
    }
}

void SxNewsController::handleAsyncUpdate()
{
    std::vector<std::unique_ptr<SxNewsObject>> downloaded;
    std::vector<int> numbers;
    bool listFetched = false;
    if (downloadThread != nullptr)
    {
        // The update can arrive while the worker is still finishing, so its vectors are moved out
        // only after the thread has ended.
        downloadThread->waitForThreadToExit (-1);
        downloaded = std::move (downloadThread->downloaded);
        numbers = std::move (downloadThread->numbers);
        listFetched = downloadThread->listFetched;
        downloadThread.reset();
    }

    newsList.clear();
    // Only after a successful fetch: a failed request has no list to compare with, and an empty
    // one would match no stored file, so the whole store would be deleted.
    if (listFetched)
        removeStaleNewsFiles (numbers);
    loadSavedNews();
    for (auto& item : downloaded)
    {
        // Owner and callback are set before prepareButton(), in the same order as for stored
        // items.
        item->owner = this;
        item->callback = callback;
        item->prepareButton (productId);
        if (item->imageButton != nullptr)
            newsList.push_back (std::move (item));
    }
    sortNewsList();
    // Runs over the whole list, but saveNewsObject() writes just the items that have no file yet.
    for (auto& item : newsList)
        saveNewsObject (*item);
    if (callback != nullptr)
        callback->newsCountChanged ((int) newsList.size(), countUnread());
}

bool SxNewsController::isNewsViewed (const SxNewsObject& item) const
{
    SxPropertyValues set;
    if (! servicefiles::readPropertySetFile (getViewedFile(), set))
        return false;
    return set.getBoolValue (item.getNewsName() + "Viewed", false);
}

int SxNewsController::countUnread() const
{
    SxPropertyValues set;
    // The result is ignored on purpose: without a readable file the set is empty and each item
    // counts as unread. The file is read once here, where isNewsViewed() would read it again for
    // each item.
    servicefiles::readPropertySetFile (getViewedFile(), set);
    int unread = 0;
    for (const auto& item : newsList)
        if (! set.getBoolValue (item->getNewsName() + "Viewed", false))
            ++unread;
    return unread;
}

void SxNewsController::markAllNewsViewed()
{
    SxPropertyValues set;
    // The existing marks are loaded first, so those of items not in the current list survive the
    // rewrite.
    servicefiles::readPropertySetFile (getViewedFile(), set);
    for (const auto& item : newsList)
        set.setValue (item->getNewsName() + "Viewed", true);
    servicefiles::writePropertySetFile (getViewedFile(), set);
}

void SxNewsController::showNews (juce::Component& newsButton)
{
    // Sorted before the rows are added, because popoverItemChosen() uses the row's index directly
    // as the index into newsList.
    sortNewsList();
    popover = std::make_unique<SxNewsPopoverComboBox>();
    popover->callback = this;
    for (const auto& item : newsList)
        popover->addItemWithImage ({}, item->image);
    // Opening the popover marks the whole list as viewed, whether or not an item is chosen. The
    // callback hears of it when the popover reports a choice or is dismissed.
    markAllNewsViewed();
    popover->showPopover (&newsButton);
}

void SxNewsController::popoverItemChosen (SxPopoverComboBox*, int index)
{
    // An index outside the list opens nothing, but the count is still reported below.
    if (index >= 0 && index < (int) newsList.size())
    {
        const auto link = newsList[(size_t) index]->navigateToURL;
        if (callback != nullptr && net::isOpenableWebLink (link.toStdString()))
            callback->openNewsLink (link);
    }
    // Unread is 0 without counting, since showNews() has already marked the items as viewed.
    if (callback != nullptr)
        callback->newsCountChanged ((int) newsList.size(), 0);
}

void SxNewsController::popoverDismissed (SxPopoverComboBox*)
{
    if (callback != nullptr)
        callback->newsCountChanged ((int) newsList.size(), 0);
}

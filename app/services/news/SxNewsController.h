#pragma once

#include "app/services/news/SxNewsObject.h"
#include "app/services/news/SxNewsPopoverComboBox.h"
#include "app/services/news/SxSetupNewsObjects.h"
#include "kit/SxCallbacks.h"
#include "kit/selectors/SxPopoverComboBox.h"

#include <memory>
#include <vector>

/** What the news reports to the main component. */
class SxNewsControllerCallback
{
public:
    virtual ~SxNewsControllerCallback() = default;
    /** The news button shows when total is not 0; its badge shows unread. */
    virtual void newsCountChanged (int total, int unread) = 0;
    virtual void openNewsLink (const juce::String& url) = 0;
};

/** The news: once per run a worker fetches the server's list and the new
    items; on the message thread they are merged with the stored ones, stored,
    sorted newest first and counted. The news button opens a popover of the
    pictures; choosing one opens its page.

    Files (in the news folder): "<name>.newsObject" per item and "News.plist"
    with the viewed flags. Stored items whose number left the list are deleted,
    but only after the list was fetched: a failed fetch deletes nothing.

    An empty list address switches the news off: startNews then starts no
    thread. The destructor cancels a running download and waits for it. */
class SxNewsController : public juce::Component,
                         public juce::AsyncUpdater,
                         public SxPopoverComboBoxCallback
{
public:
    SxNewsController (const juce::String& newsListUrl, const juce::File& newsFolder, const juce::String& productId);
    ~SxNewsController() override;

    SxNewsControllerCallback* callback = nullptr;

    /** The stored items' files, sorted by name. */
    virtual std::vector<juce::File> listSavedNewsFiles() const;
    /** Appends every stored item that has a picture to the news list. */
    virtual void loadSavedNews();
    /** Starts the download (once); nothing when the address is empty. */
    virtual void startNews();
    virtual bool newsFileExists (const juce::String& name) const;
    /** Stores the item unless its file exists (or its name is not a safe file name). */
    virtual void saveNewsObject (SxNewsObject& item);
    juce::String getNewsListUrl() const { return newsListUrl; }

    void handleAsyncUpdate() override;
    /** The news button's click: opens the popover of the items' pictures under it. */
    void showNews (juce::Component& newsButton);
    void popoverItemChosen (SxPopoverComboBox* box, int index) override;
    void popoverDismissed (SxPopoverComboBox* box) override;

    bool isNewsViewed (const SxNewsObject& item) const;
    void markAllNewsViewed();
    int countUnread() const;

    const std::vector<std::unique_ptr<SxNewsObject>>& getNewsList() const noexcept { return newsList; }
    SxNewsPopoverComboBox* getPopover() const noexcept { return popover.get(); }
    bool isDownloading() const noexcept { return downloadThread != nullptr; }
    const juce::File& getNewsFolder() const noexcept { return newsFolder; }
    juce::File getViewedFile() const { return newsFolder.getChildFile ("News.plist"); }

private:
    void sortNewsList();
    void removeStaleNewsFiles (const std::vector<int>& numbers);

    const juce::String newsListUrl;
    const juce::File newsFolder;
    const juce::String productId;
    bool started = false;
    std::vector<std::unique_ptr<SxNewsObject>> newsList;
    std::unique_ptr<SxSetupNewsObjects> downloadThread;
    std::unique_ptr<SxNewsPopoverComboBox> popover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNewsController)
};

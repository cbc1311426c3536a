/*
 * Searches for the programs a picture can be sent to on a background thread, and on a menu choice
 * renders the open photograph, saves it as a PNG and starts the chosen program with it. The choice
 * passes from menuItemChosen to startSendToApp, whose activity window calls saveAndLaunch on its
 * worker; a failure comes back as a juce::Result and is shown through the owner. One lock guards
 * the search results, the started programs and the last picture, while the pending render relies
 * on the order of the steps. A timer drops started programs once they have ended.
 */
#include "app/share/SxProShareSendToAppController.h"

#include "app/share/SaveFileActivityWindow.h"
#include "core/imageformats/PngImageFormat.h"
#include "platform/ExclusiveFile.h"
#include "platform/SpecialFolders.h"

#include <algorithm>

namespace
{
const juce::String failureTitle ("Send To");
// The render is written at the program's usual resolution.
constexpr double pictureDpi = 72.0;
} // namespace

void FindVantoroAppsThread::run()
{
    controller.findApps();
}

SxProShareSendToAppController::SxProShareSendToAppController (SendToAppOwner* o, SendToAppSearch s)
    : owner (o), search (std::move (s))
{
    searchThread = std::make_unique<FindVantoroAppsThread> (*this);
    searchThread->startThread();
}

SxProShareSendToAppController::~SxProShareSendToAppController()
{
    KitTimer::stopTimer();
    // The search reads this object: it ends before anything of it goes.
    searchThread.reset();
}

void SxProShareSendToAppController::findApps()
{
    {
        const juce::ScopedLock sl (lock);
        // A list that is not empty is kept as it is, so a restarted search looks in the folder
        // again only if the earlier one found nothing.
        if (! foundApps.empty())
        {
            searchFinished = true;
            return;
        }
    }

    // Found and read without the lock, published at once: the message thread
    // never sees half a list.
    const auto apps = search.run();
    // Both vectors grow together, so one index fits both and getAppIcon can use it. Menu rows
    // index foundApps instead, the list as run() returned it.
    std::vector<juce::File> distinct;
    std::vector<juce::Image> images;
    for (const auto& app : apps)
    {
        if (std::find (distinct.begin(), distinct.end(), app) != distinct.end())
            continue;
        distinct.push_back (app);
        images.push_back (SendToAppSearch::iconFor (app));
    }

    const juce::ScopedLock sl (lock);
    foundApps = apps;
    distinctApps = std::move (distinct);
    icons = std::move (images);
    searchFinished = true;
}

bool SxProShareSendToAppController::isSearchFinished() const
{
    const juce::ScopedLock sl (lock);
    return searchFinished;
}

std::vector<juce::File> SxProShareSendToAppController::getFoundApps() const
{
    const juce::ScopedLock sl (lock);
    return foundApps;
}

juce::Image SxProShareSendToAppController::getAppIcon (const juce::File& app) const
{
    const juce::ScopedLock sl (lock);
    for (size_t i = 0; i < distinctApps.size(); ++i)
        if (distinctApps[i] == app)
            return icons[i];
    return {};
}

void SxProShareSendToAppController::menuItemChosen (int identifier)
{
    if (owner == nullptr)
        return;
    const auto apps = getFoundApps();
    // The offset from the first identifier is the place in foundApps: with three programs, offsets
    // 0 to 2 pass, while 3 and negative ones are ignored.
    const int index = identifier - firstAppIdentifier;
    if (! juce::isPositiveAndBelow (index, (int) apps.size()))
        return;
    const auto photograph = owner->getOpenPhotograph();
    if (photograph == juce::File())
        return;
    startSendToApp (photograph.getFileNameWithoutExtension(), apps[(size_t) index]);
}

void SxProShareSendToAppController::startSendToApp (const juce::String& pictureName, const juce::File& app)
{
    if (owner == nullptr)
        return;
    auto render = owner->renderFullResolution();
    if (render == nullptr)
    {
        owner->showError (failureTitle, "The picture could not be rendered, so nothing was sent to "
                                            + app.getFileNameWithoutExtension() + ".");
        return;
    }

    pendingRender = std::move (render);
    owner->showActivityIndicator ("Saving...");
    owner->showOverlay (this, true);

    juce::Result outcome = juce::Result::ok();
    {
        // The inner scope ends the window before pendingRender is cleared: its destructor waits
        // for the worker, which reads the render. The outcome is copied out first, as it goes with
        // the window.
        SaveFileActivityWindow window (*this, pictureName, app);
        window.runThread();
        outcome = window.getOutcome();
    }

    // Hidden here, on the message thread, once the picture is saved and the program started.
    pendingRender = nullptr;
    owner->hideActivityIndicator();
    owner->hideOverlay (this);
    // After a success one timer watches all started programs, so it is left alone when an earlier
    // send already has it running.
    if (outcome.failed())
        owner->showError (failureTitle, outcome.getErrorMessage());
    else if (! KitTimer::isTimerRunning())
        KitTimer::startTimer (reapIntervalMs);
}

juce::File SxProShareSendToAppController::pictureFolder()
{
    return platform::SpecialFolders::child (platform::SpecialFolders::pictures(), "\\Vantoro\\");
}

juce::Result SxProShareSendToAppController::saveAndLaunch (const juce::String& pictureName, const juce::File& app)
{
    const auto folder = pictureFolder();
    if (! folder.isDirectory())
        if (const auto made = folder.createDirectory(); made.failed())
            return juce::Result::fail ("The folder \"" + folder.getFullPathName() + "\" could not be created: "
                                       + made.getErrorMessage());

    const auto render = pendingRender; // set before the worker started, cleared after it ended
    if (render == nullptr || render->width <= 0 || render->height <= 0)
        return juce::Result::fail ("There is no picture to save.");

    platform::ExclusiveFile picture;
    if (const auto created = picture.createNumbered (folder, pictureName, ".png"); created.failed())
        return created;

    const PngImageFormat png;
    if (! png.writeRgbaBytes (*render, pictureDpi, pictureDpi, picture.stream()))
        return juce::Result::fail ("The picture could not be written to \"" + picture.getFile().getFullPathName() + "\".");
    // Complete and on disk before the other program can open it.
    if (const auto committed = picture.commit(); committed.failed())
        return committed;

    platform::StartedProcess child;
    // By now the picture is committed, so a failed start leaves it in place and the message says
    // where it is.
    if (! child.start (app, { picture.getFile().getFullPathName() }))
        return juce::Result::fail ("The picture was saved as \"" + picture.getFile().getFullPathName() + "\", but "
                                   + app.getFileName() + " could not be started.");

    // Taken only for the hand-over, so neither writing the picture nor starting the program holds
    // up the getters or the timer's clean-up.
    const juce::ScopedLock sl (lock);
    started.push_back (std::move (child));
    lastPicture = picture.getFile();
    return juce::Result::ok();
}

juce::File SxProShareSendToAppController::getLastPicture() const
{
    const juce::ScopedLock sl (lock);
    return lastPicture;
}

void SxProShareSendToAppController::restartSearch()
{
    // The previous search ends before its object goes.
    searchThread.reset();
    {
        const juce::ScopedLock sl (lock);
        // Cleared between the two threads: earlier, the old search could set it again; later, this
        // could wipe out the new search's true.
        searchFinished = false;
    }
    searchThread = std::make_unique<FindVantoroAppsThread> (*this);
    searchThread->startThread();
}

int SxProShareSendToAppController::reapFinishedChildren()
{
    const juce::ScopedLock sl (lock);
    // With three programs started and one ended, the ended one is erased and 2 is returned, so the
    // timer goes on; at 0 timerCallback stops it.
    started.erase (std::remove_if (started.begin(), started.end(), [] (auto& p) { return ! p.isRunning(); }),
                   started.end());
    return (int) started.size();
}

void SxProShareSendToAppController::timerCallback()
{
    if (reapFinishedChildren() == 0)
        KitTimer::stopTimer();
}

/*
 * Picks one notification, gets its picture and shows it in a call-out until it is dismissed.
 * checkNotifications takes a kept notification from disk or starts a worker that fills in the
 * current one. Both ways end in handleAsyncUpdate, which checks the seen flag and builds the
 * panel. A dismissal records the identifier in the seen file, deletes its kept files and takes the
 * panel down. The call-out shows the holder and the holder shows the notification's button,
 * neither owning what it shows, so they are taken apart in that order.
 */
#include "app/services/notifications/SxAdvertisementClass.h"

#include "app/services/ServiceFetch.h"
#include "app/services/ServiceFiles.h"
#include "core/SxPropertyValues.h"
#include "core/SxRectF.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"

SxAdvertisementClass::SxAdvertisementClass (const juce::String& url, const juce::File& f, const juce::String& product)
    : notificationUrl (url), folder (f), productId (product)
{
}

SxAdvertisementClass::~SxAdvertisementClass()
{
    // The worker writes into the current notification and triggers this updater.
    downloadThread.reset();
    // Comes after the thread has ended, since a worker that is finishing could trigger the updater
    // once more.
    cancelPendingUpdate();
    if (callOut != nullptr)
    {
        if (auto* shell = KitShell::get())
            shell->hideOverlay (callOut.get());
        callOut.reset();
    }
    removeNotificationHolder();
}

std::vector<juce::File> SxAdvertisementClass::listRemindFiles() const
{
    return servicefiles::listFilesSorted (getRemindFolder(), "*.qeltNotification");
}

void SxAdvertisementClass::loadRemindNotifications()
{
    // Read afresh at every check: the files of a used notification are gone, so nothing repeats.
    remindList.clear();
    for (const auto& file : listRemindFiles())
    {
        SxPropertyValues set;
        if (! servicefiles::readPropertySetFile (file, set))
            continue;
        auto n = std::make_unique<SxQeltNotification> (juce::String());
        n->owner = this;
        n->callback = callback;
        n->loadFromPropertySet (set);
        remindList.push_back (std::move (n));
    }
}

// A kept notification wins over the download, and at most one of them is taken per check. Without
// an address the method stops after reading the kept ones, so none of them is shown.
void SxAdvertisementClass::checkNotifications()
{
    // One download at a time; a check during it would only replace what it fills in.
    if (downloadThread != nullptr)
        return;
    loadRemindNotifications();
    if (notificationUrl.isEmpty())
        return;

    if (! remindList.empty())
    {
        // The files were listed in name order, so the back is the last by name.
        current = std::move (remindList.back());
        remindList.pop_back();
        if (! current->hasUsableId())
            return; // never shown, and its identifier names no file to read or delete
        const auto remind = getRemindFolder();
        const auto pictureFile = remind.getChildFile (current->notificationID + ".qeltPicture");
        // A picture file above the size limit is not read into memory, but it is still deleted
        // below.
        if (pictureFile.existsAsFile() && pictureFile.getSize() <= (juce::int64) servicefetch::largestPicture)
        {
            juce::MemoryBlock bytes;
            // A picture file that loads replaces whatever picture the property set contained.
            if (pictureFile.loadFileAsData (bytes))
                current->image = servicefiles::decodePictureBytes (
                    std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
        }
        // Both files go whether or not the picture could be decoded, so a kept notification is
        // used up by a single check.
        pictureFile.deleteFile();
        remind.getChildFile (current->notificationID + ".qeltNotification").deleteFile();
        // A kept notification without its picture file is not fetched here, on the message thread.
        current->prepareButton (productId, wasNotificationSeen (current->notificationID));
        // Showing goes through handleAsyncUpdate here too, so both sources pass the same checks.
        if (current->image.isValid())
            triggerAsyncUpdate();
        return;
    }

    current = std::make_unique<SxQeltNotification> (notificationUrl);
    current->owner = this;
    current->callback = callback;
    // The worker holds a reference to the current notification, which must therefore not be
    // replaced while the thread exists. The test at the top of this method ensures that.
    downloadThread = std::make_unique<SxSetupQeltNotifications> (
        *current, productId, [this] (const juce::String& id) { return wasNotificationSeen (id); }, *this);
    downloadThread->startThread();
}

void SxAdvertisementClass::handleAsyncUpdate()
{
    if (downloadThread != nullptr)
    {
        // The update is triggered from the worker, which may still be finishing. Waiting for it
        // makes its results complete before they are read.
        downloadThread->waitForThreadToExit (-1);
        downloadThread.reset();
    }
    if (current == nullptr || ! current->hasUsableId() || wasNotificationSeen (current->notificationID))
        return;
    if (! current->image.isValid())
        return;
    // The seen flag was tested above, hence false. A kept notification may already have its
    // button, and a blacklisted one gets none and is not shown.
    current->prepareButton (productId, false);
    if (current->imageButton != nullptr)
        showNotification (*current);
}

// A picture of 1024 x 512 is fitted to 512 x 256 and gives a holder of 513 x 257. A side of zero
// or less gives an empty rectangle.
juce::Rectangle<int> SxAdvertisementClass::holderSizeFor (int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};
    SxRectF picture (0.0f, 0.0f, (float) w, (float) h);
    picture.fitCentred (SxRectF (0.0f, 0.0f, (float) largestSide, (float) largestSide));
    return { 0, 0, (int) (picture.right - picture.left) + 1, (int) (picture.bottom - picture.top) + 1 };
}

void SxAdvertisementClass::showNotification (SxQeltNotification& n)
{
    // While a call-out is open, a further notification is not put on screen.
    if (n.imageButton == nullptr || callOut != nullptr)
        return;
    holder = std::make_unique<SxComponent>();
    holder->setSize (holderSizeFor (n.image.getWidth(), n.image.getHeight()).getWidth(),
                     holderSizeFor (n.image.getWidth(), n.image.getHeight()).getHeight());
    holder->addAndMakeVisible (n.imageButton.get());
    SxBounds::set (*n.imageButton, "0, 0, left + parent.width, top + parent.height");
    n.imageButton->setBounds (holder->getLocalBounds());

    auto* shell = KitShell::get();
    // Without a set parent the shell's main component is used, and without an area function the
    // call-out points at an empty rectangle.
    juce::Component* parent = anchorParent;
    if (parent == nullptr && shell != nullptr)
        parent = &shell->getMainComponent();
    const auto area = anchorArea != nullptr ? anchorArea() : juce::Rectangle<int>();
    callOut = std::make_unique<SxCallOutBox> (*holder, area, parent, false);
    callOut->owner = this;
    if (shell != nullptr)
        shell->showOverlay (callOut.get(), false);
}

void SxAdvertisementClass::removeNotificationHolder()
{
    if (holder == nullptr)
        return;
    holder->removeAllChildren(); // the notification keeps its button
    holder.reset();
}

// Reached from the panel's button, from the notification's own click and from the call-out
// closing. A second call finds no call-out and no holder, and just records the flag again.
void SxAdvertisementClass::dismissNotification()
{
    markNotificationSeen();
    // The call-out goes first: it shows the holder without owning it.
    if (callOut != nullptr)
    {
        if (auto* shell = KitShell::get())
            shell->hideOverlay (callOut.get());
        callOut.reset();
    }
    removeNotificationHolder();
}

void SxAdvertisementClass::controlChanged (juce::Component* control)
{
    if (control != nullptr && control == callOut.get())
        dismissNotification();
}

// An unusable identifier, an unreadable file and a missing entry all count as not seen.
bool SxAdvertisementClass::wasNotificationSeen (const juce::String& id) const
{
    if (! servicefiles::isSafeName (id))
        return false;
    SxPropertyValues set;
    if (! servicefiles::readPropertySetFile (getSeenFile(), set))
        return false;
    return set.getBoolValue (id, false);
}

void SxAdvertisementClass::markNotificationSeen()
{
    if (current == nullptr || ! current->hasUsableId())
        return;
    const auto& id = current->notificationID;
    const auto remind = getRemindFolder();
    remind.getChildFile (id + ".qeltNotification").deleteFile();
    remind.getChildFile (id + ".qeltPicture").deleteFile();
    SxPropertyValues set;
    // The earlier flags are read first so that writing the set back keeps them. A failed read does
    // not stop the new flag from being written.
    servicefiles::readPropertySetFile (getSeenFile(), set);
    set.setValue (id, true);
    servicefiles::writePropertySetFile (getSeenFile(), set);
}

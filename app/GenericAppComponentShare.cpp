/*
 * Builds the share panel and the search for send-to programs at start-up, fills the panel each
 * time it is shown, and carries out the row the user picks. createSharing has to run first, since
 * without a panel showSharePopover just returns false. Found programs and product links go into
 * the panel, which the popover then presents at the anchor. A picked row comes back as a number to
 * shareItemChosen, which closes the panel and then runs the command. Unattended runs get the panel
 * but no search and no recommended apps, so sendToApp may be null throughout.
 */
#include "app/GenericAppComponentLayers.h"

#include "app/ProductConfig.h"
#include "app/share/SendToAppOwner.h"
#include "app/share/SharePopover.h"
#include "app/share/SxProShareSendToAppController.h"

namespace
{
// The panel's size at creation; the share popover sizes it to its content.
constexpr int sharePanelWidth = 280, sharePanelHeight = 1640;

// Row numbers as shareItemChosen receives them. Three are taken from SharePopover so that both
// sides agree. Send-to rows are 100 plus the index, so the program at index 5 is 105 and there is
// room for 100 programs.
enum ShareType
{
    saveImageType = 0,
    saveProjectType = 1,
    savePresetType = 2,
    infoLinkType = 4,
    productsPageType = 5,
    followUsType = SharePopover::followUsRow,
    newsletterPageType = SharePopover::newsletterPageRow,
    emailSupportType = SharePopover::emailSupportRow,
    newsletterType = 11,
    firstSendToType = 100,
    lastSendToType = 199
};
} // namespace

// Constructor and destructor are defined here because the header only forward-declares the two
// send-to classes, and unique_ptr needs the complete types to delete them.
GenericAppComponentLayers::GenericAppComponentLayers() = default;

GenericAppComponentLayers::~GenericAppComponentLayers()
{
    // The search thread and the panel go before the component they report to.
    sharePopover.reset();
    sharePanel.reset();
    sendToApp.reset();
    // Last, because sendToApp was given a raw pointer to it.
    sendToOwner.reset();
}

void GenericAppComponentLayers::createSharing()
{
    // A batch run or a host's replay has nobody to share with: no search thread.
    const bool unattended = batchMode || threadedRenderSuppressed || handOverActionDataLength != 0;
    // The null tests here and below let a second call keep what already exists.
    if (! unattended && sendToApp == nullptr)
    {
        sendToOwner = std::make_unique<MainComponentSendToOwner> (*this);
        sendToApp = std::make_unique<SxProShareSendToAppController> (sendToOwner.get(), sendToAppSearch());
    }
    if (sharePanel == nullptr)
    {
        sharePanel = std::make_unique<SxProShareController> (this);
        sharePanel->setBounds (0, 0, sharePanelWidth, sharePanelHeight);
        if (! unattended)
            sharePanel->startRecommendedAppsLoader (recommendedAppsSettings());
    }
}

RecommendedAppsSettings GenericAppComponentLayers::recommendedAppsSettings() const
{
    RecommendedAppsSettings settings;
    settings.indexUrl = productconfig::recommendedAppsUrl; // empty: the panel starts no load
    settings.runningBundleId = getBundleId();
    settings.cacheFolder = RecommendedAppsSettings::defaultCacheFolder();
    return settings;
}

SendToAppSearch GenericAppComponentLayers::sendToAppSearch() const
{
    return SendToAppSearch::standard();
}

SharePopover::Links GenericAppComponentLayers::shareLinks() const
{
    return { productconfig::socialPageUrl, productconfig::newsletterPageUrl, productconfig::supportEmail };
}

bool GenericAppComponentLayers::showSharePopover (juce::Component& anchor)
{
    if (sharePanel == nullptr)
        return false;
    // Filled afresh on each showing: the programs found may have changed.
    SharePopover::Contents contents;
    contents.projects = supportsProjects();
    contents.links = shareLinks();
    // Without a controller the list stays empty and the panel shows no programs.
    if (sendToApp != nullptr)
        for (const auto& app : sendToApp->getFoundApps())
            contents.sendTo.emplace_back (app.getFileNameWithoutExtension(), sendToApp->getAppIcon (app));
    SharePopover::fill (*sharePanel, contents);

    // Created once and reused. Its callbacks capture this, so it must not outlive the component.
    if (sharePopover == nullptr)
        sharePopover = std::make_unique<SharePopover> (SharePopover::Host {
            [this] (juce::Component* overlay) { showOverlay (overlay, false); },
            [this] (juce::Component* overlay) { hideOverlay (overlay); },
            [this] { shareDialogClosed(); },
        });
    sharePopover->show (*sharePanel, anchor, *this);
    return true;
}

void GenericAppComponentLayers::shareDialogClosed()
{
    if (sharePanel == nullptr)
        return;
    sharePanel->clearItems();
    // With a call-out open the popover has to close it; otherwise the panel is taken off this
    // component directly.
    if (sharePopover != nullptr && sharePopover->getCallOut() != nullptr)
        sharePopover->close();
    else
        removeChildComponent (sharePanel.get());
}

void GenericAppComponentLayers::shareItemChosen (int type)
{
    // Closed first, so that a dialog or chooser opened by the command does not appear beside the
    // panel.
    shareDialogClosed();
    switch (type)
    {
        case saveImageType: saveImage(); return;
        case saveProjectType: saveProject (false); return;
        case savePresetType: showSavePresetDialog(); return;
        case infoLinkType: openInfoLink(); return;
        case productsPageType: openProductsPage(); return;
        case newsletterType: showNewsletterSignup(); return;
        case followUsType:
        case newsletterPageType:
            // A row whose address ships empty is never offered; nothing opens for it.
            if (const auto url = type == followUsType ? shareLinks().socialPage : shareLinks().newsletterPage; url.isNotEmpty())
                openAdvertisementLink (url);
            return;
        case emailSupportType:
            if (const auto address = shareLinks().supportEmail; address.isNotEmpty())
                openAdvertisementLink (SharePopover::supportMailLink (
                    address, getAppName(), sendToApp != nullptr ? sendToApp->getDefaultName() : juce::String()));
            return;
        default: break;
    }
    // The controller gets the whole number, such as 103, not the index 3. A number that matches no
    // case and lies outside 100 to 199 does nothing.
    if (type >= firstSendToType && type <= lastSendToType && sendToApp != nullptr)
        sendToApp->menuItemChosen (type);
}

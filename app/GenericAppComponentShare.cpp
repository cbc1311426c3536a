#include "app/GenericAppComponentLayers.h"

#include "app/ProductConfig.h"
#include "app/share/SendToAppOwner.h"
#include "app/share/SxProShareSendToAppController.h"

namespace
{
// The panel's size at creation; the share popover sizes it to its content.
constexpr int sharePanelWidth = 280, sharePanelHeight = 1640;

enum ShareType
{
    saveImageType = 0,
    saveProjectType = 1,
    savePresetType = 2,
    infoLinkType = 4,
    productsPageType = 5,
    newsletterType = 11,
    firstSendToType = 100,
    lastSendToType = 199
};
} // namespace

GenericAppComponentLayers::GenericAppComponentLayers() = default;

GenericAppComponentLayers::~GenericAppComponentLayers()
{
    // The search thread and the panel go before the component they report to.
    sharePanel.reset();
    sendToApp.reset();
    sendToOwner.reset();
}

void GenericAppComponentLayers::createSharing()
{
    // A batch run or a host's replay has nobody to share with: no search thread.
    const bool unattended = batchMode || threadedRenderSuppressed || handOverActionDataLength != 0;
    if (! unattended && sendToApp == nullptr)
    {
        sendToOwner = std::make_unique<MainComponentSendToOwner> (*this);
        sendToApp = std::make_unique<SxProShareSendToAppController> (sendToOwner.get());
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

void GenericAppComponentLayers::shareDialogClosed()
{
    if (sharePanel == nullptr)
        return;
    sharePanel->clearItems();
    removeChildComponent (sharePanel.get());
}

void GenericAppComponentLayers::shareItemChosen (int type)
{
    shareDialogClosed();
    switch (type)
    {
        case saveImageType: saveImage(); return;
        case saveProjectType: saveProject (false); return;
        case savePresetType: showSavePresetDialog(); return;
        case infoLinkType: openInfoLink(); return;
        case productsPageType: openProductsPage(); return;
        case newsletterType: showNewsletterSignup(); return;
        default: break;
    }
    if (type >= firstSendToType && type <= lastSendToType && sendToApp != nullptr)
        sendToApp->menuItemChosen (type);
}

/*
 * Holds one notification's data, read from the server or from a kept property set, and makes the
 * picture button from it. The identifier decides whether its owner may use it at all, since it
 * also serves as a file name. The button is made once a valid picture is present, and a click
 * reports the link and then has the owner dismiss the notification.
 */
#include "app/services/notifications/SxQeltNotification.h"

#include "app/services/ServiceFetch.h"
#include "app/services/ServiceFiles.h"
#include "app/services/notifications/SxAdvertisementClass.h"

SxQeltNotification::SxQeltNotification (const juce::String& url) : notificationURL (url) {}

SxQeltNotification::~SxQeltNotification() = default;

bool SxQeltNotification::hasUsableId() const
{
    return servicefiles::isSafeName (notificationID);
}

// A failed fetch returns before any field changes. The server sends the blacklist under
// "blacklist", while stored sets use the key "blacklistString".
bool SxQeltNotification::loadFromServer (const net::HttpOptions& options)
{
    SxPropertyValues set;
    if (! servicefetch::fetchPropertySet (notificationURL, options, set))
        return false;
    notificationID = set.getValue ("notificationID");
    imageURL = set.getValue ("imageURL");
    navigateToURL = set.getValue ("navigateToURL");
    blacklistString = set.getValue ("blacklist");
    if (blacklistString.isNotEmpty())
        blacklist.addArray (servicefiles::splitEntries (blacklistString));
    return true;
}

bool SxQeltNotification::isBlacklisted (const juce::String& productId) const
{
    return servicefiles::containsAnyEntry (productId, blacklist);
}

// A picture that is already there is kept without a request, and an empty picture address fails
// without one.
bool SxQeltNotification::fetchPicture (const net::HttpOptions& options)
{
    if (image.isValid())
        return true;
    if (imageURL.isEmpty())
        return false;
    image = servicefetch::fetchPicture (imageURL, options);
    return image.isValid();
}

// A button made earlier is kept, so a repeated call adds no second listener.
void SxQeltNotification::prepareButton (const juce::String& productId, bool seen)
{
    if (imageButton != nullptr || isBlacklisted (productId) || seen || ! image.isValid())
        return;
    imageButton = std::make_unique<SxImageButton> ("mainImageButton");
    setPlainImages (*imageButton, true, image, image, image);
    imageButton->addListener (this);
}

void SxQeltNotification::loadFromPropertySet (const SxPropertyValues& set)
{
    notificationID = set.getValue ("notificationID");
    // The picture is decoded only when there is an identifier, which is why that is read first.
    if (set.containsKey ("image") && notificationID.isNotEmpty())
        image = servicefiles::decodePicture (set.getValue ("image"));
    blacklistString = set.getValue ("blacklistString");
    notificationURL = set.getValue ("notificationURL");
    imageURL = set.getValue ("imageURL");
    navigateToURL = set.getValue ("navigateToURL");
}

void SxQeltNotification::saveToPropertySet (SxPropertyValues& set) const
{
    set.setValue ("notificationID", notificationID);
    // An empty picture writes no "image" key, so loading such a set leaves the image untouched.
    if (image.getWidth() > 0 && image.getHeight() > 0)
        set.setValue ("image", servicefiles::encodePicture (image));
    set.setValue ("blacklistString", blacklistString);
    set.setValue ("notificationURL", notificationURL);
    set.setValue ("imageURL", imageURL);
    set.setValue ("navigateToURL", navigateToURL);
}

void SxQeltNotification::buttonClicked (juce::Button*)
{
    if (callback != nullptr && net::isOpenableWebLink (navigateToURL.toStdString()))
        callback->openAdvertisementLink (navigateToURL);
    // The dismissal follows even when the link was refused, so the click still marks the
    // notification as seen. The owner keeps this object alive through that call and removes only
    // the panel.
    if (owner != nullptr)
        owner->dismissNotification();
}

/*
 * Fills one news item either from its server address or from a stored property set, decides
 * whether a product may see it, and turns its picture into a clickable button. The texts come
 * first, since shouldShow reads them and both picture paths depend on its answer. prepareButton
 * then needs a valid image, and a click passes the link to the callback.
 */
#include "app/services/news/SxNewsObject.h"

#include "app/services/ServiceFiles.h"
#include "app/services/ServiceFetch.h"
#include "app/services/news/SxNewsController.h"

SxNewsObject::SxNewsObject (const juce::String& url) : newsURL (url) {}

SxNewsObject::~SxNewsObject() = default;

juce::String SxNewsObject::getNewsName() const
{
    return servicefiles::nameFromUrl (newsURL);
}

// newsURL itself is not overwritten, and a failed fetch returns before any field is assigned.
bool SxNewsObject::loadFromServer (const net::HttpOptions& options)
{
    SxPropertyValues set;
    if (! servicefetch::fetchPropertySet (newsURL, options, set))
        return false;
    newsID = set.getIntValue ("newsID", 0);
    imageURL = set.getValue ("imageURL");
    navigateToURL = set.getValue ("navigateToURL");
    blacklistString = set.getValue ("blacklistString");
    whitelistString = set.getValue ("whitelistString");
    blacklist = servicefiles::splitEntries (blacklistString);
    whitelist = servicefiles::splitEntries (whitelistString);
    return true;
}

// The product filter comes before the download, so an item this product may not see costs no
// picture request.
bool SxNewsObject::fetchPicture (const juce::String& productId, const net::HttpOptions& options)
{
    if (! shouldShow (productId))
        return false;
    if (image.isValid())
        return true;
    image = servicefetch::fetchPicture (imageURL, options);
    return image.isValid();
}

// The list is split again from its string at each call, because loadFromPropertySet sets the
// strings and not the arrays.
bool SxNewsObject::isBlacklisted (const juce::String& productId)
{
    blacklist = servicefiles::splitEntries (blacklistString);
    return ! blacklist.isEmpty() && servicefiles::containsAnyEntry (productId, blacklist);
}

// An empty whitelist admits every product, whereas an empty blacklist blocks none. With both
// empty, shouldShow depends on the two addresses alone.
bool SxNewsObject::isWhitelisted (const juce::String& productId)
{
    whitelist = servicefiles::splitEntries (whitelistString);
    return whitelist.isEmpty() || servicefiles::containsAnyEntry (productId, whitelist);
}

bool SxNewsObject::shouldShow (const juce::String& productId)
{
    if (isBlacklisted (productId) || ! isWhitelisted (productId) || newsURL.isEmpty())
        return false;
    return imageURL.isNotEmpty();
}

void SxNewsObject::prepareButton (const juce::String& productId)
{
    if (imageButton != nullptr || ! shouldShow (productId) || ! image.isValid())
        return;
    imageButton = std::make_unique<SxImageButton> ("mainImageButton");
    setPlainImages (*imageButton, true, image, image, image);
    imageButton->addListener (this);
}

void SxNewsObject::loadFromPropertySet (const SxPropertyValues& set, const juce::String& productId)
{
    newsID = set.getIntValue ("newsID", 0);
    blacklistString = set.getValue ("blacklistString");
    whitelistString = set.getValue ("whitelistString");
    newsURL = set.getValue ("newsURL");
    imageURL = set.getValue ("imageURL");
    navigateToURL = set.getValue ("navigateToURL");
    // shouldShow reads the lists, newsURL and imageURL, so this must stay below their assignments.
    if (shouldShow (productId) && set.containsKey ("image") && newsID > 0)
        image = servicefiles::decodePicture (set.getValue ("image"));
}

void SxNewsObject::saveToPropertySet (SxPropertyValues& set) const
{
    set.setValue ("newsID", newsID);
    set.setValue ("blacklistString", blacklistString);
    set.setValue ("whitelistString", whitelistString);
    set.setValue ("newsURL", newsURL);
    set.setValue ("imageURL", imageURL);
    set.setValue ("navigateToURL", navigateToURL);
    // Without a picture the "image" key is left out, and loadFromPropertySet then skips decoding.
    if (image.getWidth() > 0 && image.getHeight() > 0)
        set.setValue ("image", servicefiles::encodePicture (image));
}

void SxNewsObject::buttonClicked (juce::Button*)
{
    // The link comes from the server: only a web page is ever opened.
    if (callback != nullptr && net::isOpenableWebLink (navigateToURL.toStdString()))
        callback->openNewsLink (navigateToURL);
}

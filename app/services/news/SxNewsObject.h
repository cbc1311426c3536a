#pragma once

#include "core/SxPropertyValues.h"
#include "core/net/HttpClient.h"
#include "kit/buttons/SxImageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxNewsController;
class SxNewsControllerCallback;

/** One news item: a picture that links to a web page. Its data comes from
    the server (loadFromServer, fetchPicture: worker thread) or from its stored
    file (loadFromPropertySet: message thread); its button is made on the
    message thread (prepareButton), and an item without one is never listed. */
class SxNewsObject : public juce::Button::Listener
{
public:
    explicit SxNewsObject (const juce::String& newsURL);
    ~SxNewsObject() override;

    SxNewsControllerCallback* callback = nullptr;
    SxNewsController* owner = nullptr;

    juce::String newsURL;
    int newsID = 0;
    juce::Image image;
    juce::String imageURL, navigateToURL;
    juce::StringArray blacklist, whitelist;
    juce::String blacklistString, whitelistString;
    std::unique_ptr<SxImageButton> imageButton;

    /** The name after the address's last '/' up to its last '.'. */
    juce::String getNewsName() const;

    /** Reads the item's data from newsURL; false when the request or the
        answer failed (the fields then stay empty). Any thread. */
    bool loadFromServer (const net::HttpOptions& options);
    /** When the item is to be shown and has no picture yet, downloads and
        decodes imageURL; true when the item then has a picture. Any thread. */
    bool fetchPicture (const juce::String& productId, const net::HttpOptions& options);

    bool isBlacklisted (const juce::String& productId);
    bool isWhitelisted (const juce::String& productId);
    bool shouldShow (const juce::String& productId);

    /** Makes the image button when the item is to be shown and has a picture. Message thread. */
    void prepareButton (const juce::String& productId);

    void loadFromPropertySet (const SxPropertyValues& set, const juce::String& productId);
    void saveToPropertySet (SxPropertyValues& set) const;

    void buttonClicked (juce::Button* button) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNewsObject)
};

#pragma once

#include "core/SxPropertyValues.h"
#include "core/net/HttpClient.h"
#include "kit/buttons/SxImageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxAdvertisementClass;
class SxAdvertisementCallback;

/** One notification: a picture that links to a web page, shown once per
    identifier. Its data comes from the server (worker thread) or from a
    remind file (message thread); its button is made on the message thread. */
class SxQeltNotification : public juce::Button::Listener
{
public:
    explicit SxQeltNotification (const juce::String& notificationURL);
    ~SxQeltNotification() override;

    SxAdvertisementCallback* callback = nullptr;
    SxAdvertisementClass* owner = nullptr;

    juce::String notificationURL, notificationID;
    juce::Image image;
    juce::String imageURL, navigateToURL;
    juce::StringArray blacklist;
    juce::String blacklistString;
    std::unique_ptr<SxImageButton> imageButton;

    /** Whether the identifier may name files and a seen flag: [0-9A-Za-z_-] only. */
    bool hasUsableId() const;

    /** Reads the data from notificationURL; false when the request or the answer failed. Any thread. */
    bool loadFromServer (const net::HttpOptions& options);
    bool isBlacklisted (const juce::String& productId) const;
    /** Downloads and decodes imageURL when there is no picture yet; true when there is one. Any thread. */
    bool fetchPicture (const net::HttpOptions& options);
    /** Makes the image button unless blacklisted, seen, or without a picture. Message thread. */
    void prepareButton (const juce::String& productId, bool seen);

    void loadFromPropertySet (const SxPropertyValues& set);
    void saveToPropertySet (SxPropertyValues& set) const;

    /** The picture was clicked: its page opens (a web page only) and the notification is dismissed. */
    void buttonClicked (juce::Button* button) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxQeltNotification)
};

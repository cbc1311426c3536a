#pragma once

#include "core/SxImageRgbaBytes.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;

/** What "Send To..." needs of the main component: the open photograph, its
    full-resolution render, the busy indicator, the modal overlay and a way to
    tell the user about a failure. Message thread only. */
class SendToAppOwner
{
public:
    virtual ~SendToAppOwner() = default;

    /** The photograph open now, or a null file when none is open. */
    virtual juce::File getOpenPhotograph() = 0;
    /** The whole stack at the photograph's size; null when it could not be made. */
    virtual SxRef<SxImageRgbaBytes> renderFullResolution() = 0;
    virtual void showActivityIndicator (const juce::String& message) = 0;
    virtual void hideActivityIndicator() = 0;
    virtual void showOverlay (juce::Component* overlay, bool alertSound) = 0;
    virtual void hideOverlay (juce::Component* overlay) = 0;
    virtual void showError (const juce::String& title, const juce::String& message) = 0;
};

/** The main component as the owner: the photograph is the "ImagePath" of the
    settings while a working image exists; failures go to a message box. */
class MainComponentSendToOwner final : public SendToAppOwner
{
public:
    explicit MainComponentSendToOwner (GenericAppComponent& c) : component (c) {}

    juce::File getOpenPhotograph() override;
    SxRef<SxImageRgbaBytes> renderFullResolution() override;
    void showActivityIndicator (const juce::String& message) override;
    void hideActivityIndicator() override;
    void showOverlay (juce::Component* overlay, bool alertSound) override;
    void hideOverlay (juce::Component* overlay) override;
    void showError (const juce::String& title, const juce::String& message) override;

private:
    GenericAppComponent& component;

    JUCE_DECLARE_NON_COPYABLE (MainComponentSendToOwner)
};

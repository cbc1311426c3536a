/*
 * Passes the requests of the send-to code on to the main component or, for errors, to a message
 * box.
 */
#include "app/share/SendToAppOwner.h"

#include "app/GenericAppComponent.h"
#include "app/document/ImageOpener.h"
#include "platform/MessageBox.h"

juce::File MainComponentSendToOwner::getOpenPhotograph()
{
    // The path in the settings alone does not prove that a photograph is open, so the working
    // image is asked first.
    if (component.getWorkingImage() == nullptr)
        return {};
    const auto path = component.getUserSettings().getValue (ImageOpener::imagePathKey);
    // An empty or relative path gives a null file, which the caller takes as no open photograph;
    // juce::File expects an absolute path.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

SxRef<SxImageRgbaBytes> MainComponentSendToOwner::renderFullResolution()
{
    return component.renderHiRes (true);
}

void MainComponentSendToOwner::showActivityIndicator (const juce::String& message)
{
    component.showActivityIndicator (message, true, true);
}

void MainComponentSendToOwner::hideActivityIndicator()
{
    component.hideActivityIndicator();
}

void MainComponentSendToOwner::showOverlay (juce::Component* overlay, bool alertSound)
{
    component.showOverlay (overlay, alertSound);
}

void MainComponentSendToOwner::hideOverlay (juce::Component* overlay)
{
    component.hideOverlay (overlay);
}

void MainComponentSendToOwner::showError (const juce::String& title, const juce::String& message)
{
    platform::MessageBox::get().show (platform::MessageBox::Icon::warning, title, message);
}

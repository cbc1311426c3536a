/*
 * Shows a picture hint over the whole main component, at most once per settings key unless forced.
 * show() checks the key, builds and places the overlay, records it as shown and hands it to the
 * shell. The first mouse press takes it off the shell and schedules its deletion, while paint
 * draws from the area that getPictureArea works out afresh for the current size.
 */
#include "kit/dialogs/SxWizardController.h"

#include "kit/KitShell.h"

namespace
{
const juce::Colour veil = juce::Colours::black.withAlpha ((juce::uint8) 195);
const juce::Colour frameColour (150, 150, 150);
constexpr float frameCorner = 7.0f, frameThickness = 5.0f;
} // namespace

juce::String SxWizardController::settingsKey (const juce::String& suffix)
{
    return "SxWizardControllerShouldOpen_" + suffix;
}

SxWizardController::SxWizardController (const juce::Image& pictureToShow)
    : SxComponent (juce::String()), picture (pictureToShow)
{
}

juce::Component::SafePointer<SxWizardController> SxWizardController::show (const juce::Image& pictureToShow,
                                                                           const juce::String& suffix, bool force)
{
    auto* shell = KitShell::get();

    if (shell == nullptr)
        return {};

    auto& settings = shell->getUserSettings();
    const auto key = settingsKey (suffix);

    // A missing key reads as true, so a hint never shown before is due; force skips the stored
    // answer but the key is still written below.
    if (! settings.getBoolValue (key, true) && ! force)
        return {};

    auto overlay = std::unique_ptr<SxWizardController> (new SxWizardController (pictureToShow));
    shell->getMainComponent().addAndMakeVisible (*overlay);
    overlay->setBounds ("0, 0, left + parent.width, top + parent.height");
    overlay->repaint();

    // An empty value reads as false: the hint is not due again.
    settings.setValue (key, juce::String());
    settings.saveIfNeeded();

    // From here the overlay owns itself: the click that dismisses it deletes it.
    juce::Component::SafePointer<SxWizardController> shown (overlay.release());
    shell->showOverlay (shown.getComponent(), false);
    return shown;
}

juce::Rectangle<int> SxWizardController::getPictureArea() const
{
    // For example, an 800 x 600 picture in a 1000 x 700 overlay gives 400 x 300 at x = 500 - 200 =
    // 300, y = 350 - 150 = 200.
    const int pw = picture.getWidth() / 2, ph = picture.getHeight() / 2;
    return { getWidth() / 2 - pw / 2, getHeight() / 2 - ph / 2, pw, ph };
}

void SxWizardController::mouseDown (const juce::MouseEvent&)
{
    // A second press can arrive before the deferred deletion.
    if (dismissed)
        return;

    dismissed = true;

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);

    deleteLater();
}

void SxWizardController::paint (juce::Graphics& g)
{
    g.fillAll (veil);

    const auto area = getPictureArea();

    if (picture.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     0, 0, picture.getWidth(), picture.getHeight());
    }

    g.setColour (frameColour);
    g.setOpacity (1.0f);
    // The stroke is centred on the area's edge, so about 2.5 of its 5 pixels cover the picture's
    // border.
    g.drawRoundedRectangle (area.toFloat(), frameCorner, frameThickness);
}

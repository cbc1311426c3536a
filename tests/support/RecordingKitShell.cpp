#include "RecordingKitShell.h"

namespace testsupport
{
namespace
{
// The application's minimum window size.
constexpr int mainWidth = 1024, mainHeight = 660;

SettingsStore::Options settingsOptions()
{
    SettingsStore::Options options;
    options.millisecondsBeforeSaving = -1; // only explicit saves, as the kit does them
    return options;
}
} // namespace

RecordingKitShell::RecordingKitShell()
    : settings (std::make_unique<SettingsStore> (settingsFolder.file ("Corvella Pro.plist"),
                                                        settingsOptions()))
{
    mainComponent.setSize (mainWidth, mainHeight);

    effectControlComponent.setName ("effectControlComponent");
    effectControlComponent.setComponentID ("effectControlComponent");
    effectControlComponent.setBounds (mainWidth - 256, 0, 256, mainHeight - 160);
    presetControlComponent.setName ("presetControlComponent");
    presetControlComponent.setComponentID ("presetControlComponent");
    presetControlComponent.setBounds (0, mainHeight - 160, mainWidth, 160);
    documentView.setName ("documentView");
    documentView.setBounds (0, 0, mainWidth - 256, mainHeight - 160);

    mainComponent.addAndMakeVisible (documentView);
    mainComponent.addAndMakeVisible (effectControlComponent);
    mainComponent.addAndMakeVisible (presetControlComponent);

    KitShell::install (this);
}

RecordingKitShell::~RecordingKitShell()
{
    KitShell::install (nullptr);

    while (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (0);

    mainComponent.removeAllChildren();
    window.reset();
}

juce::Component& RecordingKitShell::getMainWindow()
{
    return window != nullptr ? static_cast<juce::Component&> (*window) : mainComponent;
}

void RecordingKitShell::showOverlay (juce::Component* overlay, bool alertSwitch)
{
    overlayCalls.push_back ({ "show", overlay, alertSwitch });
    alertSoundEnabled = alertSwitch;

    if (overlay != nullptr)
        overlay->enterModalState (false, nullptr, false);
}

void RecordingKitShell::hideOverlay (juce::Component* overlay)
{
    overlayCalls.push_back ({ "hide", overlay, false });

    if (overlay != nullptr)
        overlay->exitModalState (0);

    alertSoundEnabled = juce::Component::getCurrentlyModalComponent() == nullptr;
}

void RecordingKitShell::showOnDesktop()
{
    if (window == nullptr)
    {
        window = std::make_unique<juce::DocumentWindow> ("Corvella Pro", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (&mainComponent, true);
    }

    window->setVisible (true);
    window->toFront (false);

    // Let the window reach the display and settle: the window manager places and
    // sizes it asynchronously, and mouse events sent earlier can miss their target.
    constexpr int settleChecks = 5, pollMs = 20, maxPolls = 150;
    juce::Rectangle<int> last;
    int stable = 0;

    for (int i = 0; i < maxPolls && stable < settleChecks; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (pollMs);
        // The window manager sometimes answers the first mapping with a default size.
        if (window->getPeer() != nullptr && mainComponent.getLocalBounds() != juce::Rectangle<int> (mainWidth, mainHeight))
            window->setContentComponentSize (mainWidth, mainHeight);

        const auto now = window->getPeer() != nullptr ? mainComponent.getScreenBounds() : juce::Rectangle<int>();
        stable = (now.getWidth() == mainWidth && now.getHeight() == mainHeight && now == last && window->isShowing())
                     ? stable + 1 : 0;
        last = now;
    }
}
} // namespace testsupport

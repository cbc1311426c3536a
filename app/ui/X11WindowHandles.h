#pragma once

// For files that include the framework with its X headers
// (JUCE_GUI_BASICS_INCLUDE_XHEADERS set before juce_gui_basics.h).
#include <juce_gui_basics/juce_gui_basics.h>

namespace x11window
{
/** The framework's display connection and a component's own X window. */
struct Handles
{
    ::Display* display = nullptr;
    ::Window window = 0;
};

/** Empty for a component that is not a window on the desktop, or before the
    framework has opened the display. */
inline Handles of (juce::Component& component)
{
    auto* peer = component.isOnDesktop() ? component.getPeer() : nullptr;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || system == nullptr)
        return {};
    return { system->getDisplay(), (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() };
}
} // namespace x11window

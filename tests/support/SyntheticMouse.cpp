/*
 * Feeds mouse events straight into a component's peer and offers helpers for the message loop
 * around them. The press, drag, move and release calls all go through send, which remembers the
 * last point and advances a private clock, so a gesture depends on the calls before it.
 * PostedCalls and pumpMessages cover work that has to wait for the loop.
 */
#include "SyntheticMouse.h"

namespace testsupport
{
namespace
{
// Spacing of the synthetic events' time stamps, so no two look like a double-click.
constexpr int eventSpacingMs = 40;
} // namespace

SyntheticMouse::SyntheticMouse (juce::Component& t)
    : target (t), time (juce::Time::currentTimeMillis())
{
}

void SyntheticMouse::send (juce::Point<float> where, bool buttonDown)
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr); // the component must be on the desktop
    if (peer == nullptr)
        return;

    last = where;
    time += eventSpacingMs;
    // The point goes from target to screen to peer coordinates at each event, so a target that has
    // moved in between is still hit.
    const auto local = peer->globalToLocal (target.localPointToGlobal (where));
    const auto mods = buttonDown ? heldKeys.withFlags (juce::ModifierKeys::leftButtonModifier) : heldKeys;
    // JUCE takes the keyboard part of an event's modifiers from the global state.
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, time);
}

void SyntheticMouse::press (juce::Point<float> where) { send (where, true); }
void SyntheticMouse::dragTo (juce::Point<float> where) { send (where, true); }
void SyntheticMouse::release() { send (last, false); }
void SyntheticMouse::moveTo (juce::Point<float> where) { send (where, false); }

// An empty list sends just a release at the last point used.
void SyntheticMouse::gesture (std::initializer_list<juce::Point<float>> points)
{
    bool first = true;
    for (auto p : points)
    {
        if (first)
            press (p);
        else
            dragTo (p);
        first = false;
    }
    release();
}

// The presses carry stamps 80 ms apart: 40 ms to the first release and 40 more to the second
// press.
void SyntheticMouse::doubleClick (juce::Point<float> where)
{
    press (where);
    release();
    press (where);
    release();
}

void PostedCalls::post (std::function<void()> call)
{
    // The callback shares ownership of the flag, so it can still read it after the PostedCalls
    // object has gone.
    juce::MessageManager::callAsync ([stillWanted = alive, c = std::move (call)]
    {
        if (*stillWanted)
            c();
    });
}

void pumpMessages (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

juce::Component* findNamed (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        // A child is tested before its own descendants, and root's own name is not considered.
        if (child->getName() == name)
            return child;
        if (auto* found = findNamed (*child, name))
            return found;
    }
    return nullptr;
}
} // namespace testsupport

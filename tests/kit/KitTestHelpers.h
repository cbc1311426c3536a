#pragma once

#include "kit/tabs/SxToolInterfaces.h"
#include "SyntheticMouse.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace kittest
{
using testsupport::findNamed;

/** A solid image of the given size, for tests that must not depend on the product's pictures. */
inline juce::Image solidImage (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

using testsupport::pumpMessages;

/** True when some pixel of the image inside area has colour c (each channel within tolerance). */
inline bool showsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 2)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (near (p.getRed(), c.getRed()) && near (p.getGreen(), c.getGreen()) && near (p.getBlue(), c.getBlue()))
                return true;
        }
    return false;
}

/** A mouse event on component at local position p (for handlers called directly). */
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> p = { 2.0f, 2.0f })
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

/** Presses and releases the left button at a point of component, through its window's peer. */
inline void clickAt (juce::Component& component, juce::Point<float> where)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return;

    const auto t = juce::Time::currentTimeMillis();
    const auto local = peer->globalToLocal (component.localPointToGlobal (where));
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, t);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, t + 30);
}

/** A canvas tool with a plain component as its button and another as its options panel. */
struct FakeTool final : public SxToolBarItem
{
    explicit FakeTool (const juce::String& name) : button (name), options ("toolUIComponent") {}
    bool isActive() const override { return active; }
    void setActive (bool a) override
    {
        active = a;
        if (toolCallback != nullptr)
            toolCallback->toolActivated (this, a);
    }
    juce::Component& getToolComponent() override { return button; }
    juce::Component* getToolUIComponent() override { return &options; }

    bool active = false;
    juce::Component button, options;
};
} // namespace kittest

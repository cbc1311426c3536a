/*
 * Measures a label's own text, and shows short-lived message bubbles over the shell's main
 * component. A bubble is a child of that component but takes the main window's look, and it frees
 * itself after use, so callers get no handle to it.
 */
#include "kit/looks/SxLabel.h"

#include "kit/KitShell.h"

#include <juce_gui_extra/juce_gui_extra.h>

SxLabel::SxLabel (const juce::String& name, const juce::String& text)
{
    setName (name);
    setText (text, juce::dontSendNotification);
}

SxLabel::~SxLabel()
{
    deleteAllChildren();
}

int SxLabel::getTextWidth()
{
    const auto text = getText();
    const auto border = getBorderSize();
    int width = 0;

    if (text.isNotEmpty())
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (getFont(), text, 0.0f, 0.0f);
        width = (int) glyphs.getBoundingBox (0, -1, true).getWidth();
    }

    return width + border.getLeftAndRight();
}

namespace
{
// Bubbles that are still showing; freed when they have faded or at shutdown.
class BubbleMessage final : public juce::BubbleMessageComponent
{
public:
    BubbleMessage() : juce::BubbleMessageComponent (fadeOutMs) {}
    static constexpr int fadeOutMs = 150;
};
} // namespace

void showBubbleMessage (juce::Component* target, juce::AttributedString text, juce::Point<float> offset, int milliseconds)
{
    auto* shell = KitShell::get();

    // Without a target or an installed shell the message is dropped silently.
    if (target == nullptr || shell == nullptr)
        return;

    auto& main = shell->getMainComponent();
    auto* bubble = new BubbleMessage();
    bubble->setLookAndFeel (&shell->getMainWindow().getLookAndFeel());
    main.addChildComponent (bubble);
    text.setColour (juce::Colours::white);

    const auto area = main.getLocalArea (target, target->getLocalBounds()).toFloat() + offset;
    // The bubble deletes itself once it has faded out (or on a click).
    bubble->showAt (area.toNearestInt(), text, milliseconds, true, true);
}

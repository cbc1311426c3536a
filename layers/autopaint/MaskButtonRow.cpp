/*
 * Adds Fill, Clear and Invert buttons to a panel as one row and returns pointers to them. Each is
 * placed from the right edge of the one before, the first from the label named strokesLabel plus
 * the suffix, so table order is screen order.
 */
#include "layers/autopaint/MaskButtonRow.h"

#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/layout/SxBounds.h"

namespace
{
// The rounded mask buttons: outline, pressed outline, fill, pressed fill (RGBA words).
constexpr juce::uint32 maskButtonOutline = 0x454545ffu, maskButtonDownOutline = 0x818181ffu;
constexpr juce::uint32 maskButtonFill = 0x4fc3d4ffu, maskButtonDownFill = 0x3b3b3bffu;
constexpr int maskButtonCorner = 3;
} // namespace

MaskButtons addMaskButtonRow (juce::Component& panel, const juce::String& suffix, juce::Button::Listener* listener)
{
    MaskButtons made;
    // Must list the slots in the same order as the table below, since one index walks through
    // them.
    juce::Button** kept[] = { &made.fill, &made.clear, &made.invert };
    int next = 0;
    juce::String previous = "strokesLabel" + suffix;
    const std::pair<const char*, const char*> buttons[] = {
        { "Fill", "Fill in the stroke mask. Will put paint on the entire image." },
        { "Clear", "Clear the stroke mask. Will clear any paint strokes off the image." },
        { "Invert", "Invert the strokes in the image." },
    };

    for (auto [text, tip] : buttons)
    {
        const auto name = juce::String (text).toLowerCase() + "Button" + suffix;
        auto* button = new SxRoundRectangleButton (name, text, tip, maskButtonCorner, maskButtonOutline,
                                                   maskButtonDownOutline, maskButtonFill, maskButtonDownFill);
        button->setComponentID (name);
        if (listener != nullptr)
            button->addListener (listener);
        panel.addAndMakeVisible (button);
        // With suffix 2, Fill starts 1 after strokesLabel2 and Clear 7 after fillButton2.
        const int gap = previous.startsWith ("strokesLabel") ? 1 : 7;
        SxBounds::set (*button, previous + ".right + " + juce::String (gap) + ", 5, left + 65, top+20");
        previous = name;
        *kept[next++] = button;
    }
    return made;
}

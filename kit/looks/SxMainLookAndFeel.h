#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main component's look: its own tooltips and menu items in the
    framework's colour identifiers, and an alert sound (a click outside a modal
    overlay) only while the installed KitShell's alert switch is on. The
    constructor sets no colour. */
class SxMainLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxMainLookAndFeel() = default;

    void playAlertSound() override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** The tooltip text laid out: 13 px bold, left-justified, balanced lines at most 300 px wide. */
    static juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour);

    /** The tooltip window's size for a layout of that size: 4 px around it, truncated. */
    static juce::Point<int> tooltipSizeFor (float layoutWidth, float layoutHeight);

    static constexpr juce::uint32 tooltipBackground = 0xff424242, tooltipText = 0xffffffff;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainLookAndFeel)
};

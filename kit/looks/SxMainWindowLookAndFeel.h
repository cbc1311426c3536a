#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main window's look: a dark menu bar and dark menus (menus opened from
    the bar take the bar's look) with whitesmoke text, and dark bubbles. The
    constructor sets no colour; the differences are all in the drawing. */
class SxMainWindowLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxMainWindowLookAndFeel() = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent&) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    /** JUCE's Linux beep writes "\a" to standard output; this rings the bell instead. */
    void playAlertSound() override;

    static constexpr juce::uint32 menuBackground = 0xff404040, highlightedItem = 0xff5e5e5e,
                                  menuText = 0xfff5f5f5, barBackground = 0xff282828,
                                  barItemHighlight = 0xff404040, bubbleBody = 0xff3a3a3a,
                                  bubbleOutline = 0xccffffff;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainWindowLookAndFeel)
};

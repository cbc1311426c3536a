/*
 * Draws tooltips and menu items for the main component and decides whether its alert sound is
 * heard. A tooltip takes two calls: one computes its bounds, the other draws its text into a
 * window of that size. Both lay the text out with the same function, so font, wrapping and size
 * agree. Menu items go to the shared item drawing with colours looked up at each call.
 */
#include "kit/looks/SxMainLookAndFeel.h"

#include "kit/KitShell.h"
#include "kit/looks/SxPopupMenuItemDrawing.h"
#include "kit/looks/SystemBeep.h"

namespace
{
constexpr float tooltipFontHeight = 13.0f, tooltipMaxWidth = 300.0f;
constexpr int tooltipPadding = 8, tooltipTextX = 4, tooltipTextY = 3;
} // namespace

void SxMainLookAndFeel::playAlertSound()
{
    if (auto* shell = KitShell::get(); shell != nullptr && shell->isAlertSoundEnabled())
        playSystemBeep();
}

juce::TextLayout SxMainLookAndFeel::layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.append (text, juce::Font (tooltipFontHeight, juce::Font::bold), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, tooltipMaxWidth);
    return layout;
}

// A layout of 100.6 by 15.2 gives a window of 108 by 23.
juce::Point<int> SxMainLookAndFeel::tooltipSizeFor (float layoutWidth, float layoutHeight)
{
    return { (int) (layoutWidth + (float) tooltipPadding), (int) (layoutHeight + (float) tooltipPadding) };
}

// In an area 1000 px wide, a 108 px tooltip for a pointer at x = 800 starts at 800 - 120 = 680,
// while one for a pointer at x = 200 starts at 224. The final constraint moves it back inside the
// area when it would stick out.
juce::Rectangle<int> SxMainLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // White is arbitrary here: only the layout's size is used, and colour does not affect it.
    const auto layout = layoutTooltip (tipText, juce::Colours::white);
    const auto size = tooltipSizeFor (layout.getWidth(), layout.getHeight());
    const int w = size.x, h = size.y;
    // Placed beside the pointer as the framework places its own tooltips.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void SxMainLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colour (tooltipBackground));
    g.setColour (juce::Colour (tooltipText));
    g.drawRect (0, 0, width, height, 1);
    layoutTooltip (text, juce::Colour (tooltipText))
        .draw (g, juce::Rectangle<float> ((float) tooltipTextX, (float) tooltipTextY, (float) width, (float) height));
}

void SxMainLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The first false insets the highlight; the last lets an item's own text colour count until
    // highlighting replaces it. The values are positional, so swapped colours would still compile.
    const SxPopupMenuItemColours colours { false, findColour (juce::PopupMenu::highlightedBackgroundColourId),
                                           findColour (juce::PopupMenu::highlightedTextColourId),
                                           findColour (juce::PopupMenu::textColourId), false };
    drawSxPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText,
                         icon, textColour, getPopupMenuFont(), getTickShape (1.0f), colours);
}

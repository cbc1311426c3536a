/*
 * Draws one popup-menu item in layers: highlight, then icon or tick, text, shortcut and sub-menu
 * arrow; a separator is drawn alone and ends the call. The layout struct turns the item's size and
 * font into positions, and the colours struct carries what differs between the looks. Positions
 * are relative to the item's top-left corner, taken as the origin.
 */
#include "kit/looks/SxPopupMenuItemDrawing.h"

namespace
{
constexpr float fontHeightRatio = 1.3f;    // the text never fills more of the item than this allows
constexpr float arrowFromRight = 0.6f;     // the sub-menu arrow's distance from the right, in item heights
constexpr float arrowToAscent = 0.6f;      // the arrow's height, in font ascents
const juce::Colour separatorDark (0x33000000), separatorLight (0x66ffffff);
} // namespace

// For an item of 200 by 24 the text starts at 30 and may run to 196, the shortcut ends at 192, and
// the font is cut to at most 24 / 1.3, about 18.5. The icon gets 21 by 16 at (4, 4), and the arrow
// starts at 185.6.
SxPopupMenuItemLayout::SxPopupMenuItemLayout (int w, int h, const juce::Font& popupFont)
    : font (popupFont), leftBorder ((h * 5) / 4)
{
    if (font.getHeight() > (float) h / fontHeightRatio)
        font.setHeight ((float) h / fontHeightRatio);

    iconArea = juce::Rectangle<int> (0, 0, w, h).reduced (1).removeFromLeft (((h - 2) * 5) / 4).reduced (3);
    const float ascent = font.getAscent();
    tickArea = { 2.0f, (float) h / 2.0f - ascent / 2.0f, (float) (leftBorder - 4), ascent };
    textArea = { leftBorder, 0, w - leftBorder - 4, h };
    shortcutArea = { leftBorder, 0, w - leftBorder - 8, h };
    // Measured from the font as passed in, so the arrow keeps its size when the text font is
    // shrunk.
    arrowSize = arrowToAscent * popupFont.getAscent();
    arrowX = (float) w - arrowFromRight * (float) h;
}

void drawSxPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                          bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                          const juce::String& shortcutKeyText, const juce::Drawable* icon,
                          const juce::Colour* textColour, const juce::Font& popupFont,
                          const juce::Path& tickShape, const SxPopupMenuItemColours& colours)
{
    const int w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        const float y = (float) h / 2.0f;
        g.setColour (separatorDark);
        g.drawLine (5.5f, y, (float) w - 5.5f, y);
        g.setColour (separatorLight);
        g.drawLine (5.5f, y + 1.0f, (float) w - 5.5f, y + 1.0f);
        return;
    }

    // The look's text colour gives way to the item's own, and that to the highlight text. With
    // textColourOverridesItems set, the first one stays.
    juce::Colour colour = colours.text;
    if (! colours.textColourOverridesItems && textColour != nullptr)
        colour = *textColour;
    if (isHighlighted)
    {
        g.setColour (colours.highlightFill);
        if (colours.fillWholeItem)
            g.fillRect (0, 0, w, h);
        else
            g.fillRect (1, 1, w - 2, h - 2);
        if (! colours.textColourOverridesItems)
            colour = colours.highlightText;
    }
    g.setColour (colour);
    // This changes the alpha of the colour just set, so it must come after setColour. Text, tick,
    // shortcut and arrow fade; the icon is drawn with its own opacity of 1.
    if (! isActive)
        g.setOpacity (0.3f);

    const SxPopupMenuItemLayout layout (w, h, popupFont);

    // An icon takes the tick's place, so a ticked item with an icon shows no tick.
    if (icon != nullptr)
        icon->drawWithin (g, layout.iconArea.toFloat(),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    else if (isTicked)
        g.fillPath (tickShape, tickShape.getTransformToScaleToFit (layout.tickArea, true));

    g.setFont (layout.font);
    g.drawFittedText (text, layout.textArea, juce::Justification::centredLeft, 1, 0.7f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = layout.font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, layout.shortcutArea, juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        const float x = layout.arrowX, s = layout.arrowSize, y = (float) h / 2.0f;
        juce::Path arrow;
        arrow.addTriangle (x, y - s / 2.0f, x, y + s / 2.0f, x + 0.6f * s, y);
        g.fillPath (arrow);
    }
}

/*
 * Draws the kit's combo boxes and their popup menus. For a menu, getIdealPopupMenuItemSize
 * proposes an item's size and drawPopupMenuItem paints into the area it is given; both use the
 * same menu font and the same ratio of item height to font height, so they must change together.
 * With typefaceItems set, an item's text doubles as the name of the typeface it is drawn in. In
 * the closed box, the text font is shrunk to the label's height.
 */
#include "kit/looks/SxComboBoxLookAndFeel.h"

#include "kit/selectors/SxComboBox.h"

namespace
{
constexpr float menuFontHeight = 13.0f;
// Used both ways: a 13-pixel font asks for an item of 16.9, rounded to 17, and an item 17 high
// allows a font of about 13.
constexpr float itemHeightPerFont = 1.3f; // an item is this many font heights high

// The installed fonts, listed once per process (listing them is slow).
const juce::Array<juce::Font>& installedFonts()
{
    // Filled on the first call and then kept, so fonts installed later do not appear until a
    // restart.
    static const juce::Array<juce::Font> fonts = []
    {
        juce::Array<juce::Font> all;
        juce::Font::findFonts (all);
        return all;
    }();
    return fonts;
}
} // namespace

juce::Colour SxComboBoxLookAndFeel::createBaseColour (juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver, bool isDown)
{
    const auto base = colour.withMultipliedSaturation (hasKeyboardFocus ? 1.3f : 0.9f);

    // Tested before the hover state, so a pressed button under the mouse gets the stronger
    // contrast.
    if (isDown)
        return base.contrasting (0.2f);

    return isMouseOver ? base.contrasting (0.1f) : base;
}

juce::Font SxComboBoxLookAndFeel::findTypeface (const juce::String& name)
{
    for (const auto& f : installedFonts())
        if (f.getTypefaceName() == name)
            return f;

    // An unknown name falls back to the default font, so the item's text is still drawn.
    return {};
}

void SxComboBoxLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                                        const juce::Rectangle<float>& body)
{
    constexpr float arrowShare = 0.2f, maxArrowBase = 15.0f, corner = 5.0f;
    juce::Path p;
    // The allowed area is the body joined with the tip, so that the arrow can reach it. The
    // arrow's base is the smallest of three limits: a 100 x 40 body gives 8, from its height.
    p.addBubble (body.reduced (0.5f), body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f)), tip, corner,
                 juce::jmin (maxArrowBase, body.getWidth() * arrowShare, body.getHeight() * arrowShare));
    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (p);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (p, juce::PathStrokeType (2.0f));
}

void SxComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font SxComboBoxLookAndFeel::getPopupMenuFont()
{
    return juce::Font (menuFontHeight);
}

void SxComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                               const juce::String& text, const juce::String&, const juce::Drawable* icon,
                                               const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Puts the dark and light lines on either side of the middle: an area 10 high skips 4
        // rows, then draws rows 4 and 5.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    juce::Colour colour;

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        // An item's own colour counts only while it is not highlighted; otherwise the highlight's
        // text colour applies.
        colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    }

    // This colour also serves the tick, the submenu arrow and the text below.
    g.setColour (isActive ? colour : colour.withMultipliedAlpha (0.3f));

    auto font = getPopupMenuFont();

    if (typefaceItems)
    {
        font = findTypeface (text);
        const float maxHeight = (float) area.getHeight() / itemHeightPerFont;

        // Only ever shrinks the font; a smaller one keeps its size.
        if (font.getHeight() > maxHeight)
            font.setHeight (maxHeight);
    }

    // Cut off even when there is neither icon nor tick, so that the texts of all items line up. An
    // item 17 high leaves r at 15, a column of 18 and an icon area of 12 x 9.
    const auto iconArea = r.removeFromLeft (r.getHeight() * 5 / 4).reduced (3).toFloat();

    if (icon != nullptr)
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // Measured from the menu font rather than the item's typeface, so arrows match between
        // items.
        const float h = getPopupMenuFont().getAscent() * 0.6f;
        const auto arrowArea = r.removeFromRight ((int) h).toFloat();
        const float x = arrowArea.getX(), cy = (float) r.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (x, cy - h * 0.5f, x, cy + h * 0.5f, x + 0.6f * h, cy);
        g.fillPath (arrow);
    }

    r.removeFromRight (3);
    g.setFont (font);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.7f);
}

void SxComboBoxLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const float w = (float) width, h = (float) height;
    // y1 is the flat side and y2 the point: at a height of 20, the up arrow has them at 12 and 6.
    const float y1 = (isScrollUpArrow ? 0.6f : 0.3f) * h, y2 = (isScrollUpArrow ? 0.3f : 0.6f) * h;
    juce::Path arrow;
    arrow.addTriangle (w * 0.5f - 0.3f * h, y1, w * 0.5f + 0.3f * h, y1, w * 0.5f, y2);
    g.setColour (juce::Colour (0, 255, 255));
    g.fillPath (arrow);
}

void SxComboBoxLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardItemHeight,
                                                       int& idealWidth, int& idealHeight)
{
    constexpr int separatorWidth = 50, defaultSeparatorHeight = 10;

    if (isSeparator)
    {
        idealWidth = separatorWidth;
        // A standard height of 20 gives 10; zero or less means that none is set.
        idealHeight = standardItemHeight > 0 ? standardItemHeight / 2 : defaultSeparatorHeight;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardItemHeight > 0 && font.getHeight() > (float) standardItemHeight / itemHeightPerFont)
        font.setHeight ((float) standardItemHeight / itemHeightPerFont);

    idealHeight = standardItemHeight > 0 ? standardItemHeight : juce::roundToInt (font.getHeight() * itemHeightPerFont);
    // The two extra item heights leave room for the icon column and the submenu arrow.
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void SxComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int bx, int by, int bw, int bh, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    // A disabled box shows its background without arrows.
    if (! box.isEnabled())
        return;

    const float x = (float) bx, y = (float) by, w = (float) bw, h = (float) bh;
    juce::Path arrows;
    // The triangles point away from each other, with a tenth of the height between their flat
    // sides.
    arrows.addTriangle (x + 0.5f * w, y + 0.25f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    arrows.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrows);
}

juce::Font SxComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (menuFontHeight);
}

juce::Label* SxComboBoxLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the label.
    return new juce::Label();
}

void SxComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Must come before the font is chosen, because fittedToLabel reads the label's height. The
    // width leaves about a square at the right for the arrows: a 100 x 17 box gets a label of 86 x
    // 15.
    label.setBounds (1, 1, box.getWidth() + 3 - box.getHeight(), box.getHeight() - 2);

    if (auto* kitBox = dynamic_cast<SxComboBox*> (&box); kitBox != nullptr && kitBox->hasItemFont())
        label.setFont (fittedToLabel (kitBox->getItemFont(), label));
    else
        label.setFont (fittedToLabel (getComboBoxFont (box), label));
}

juce::Font SxComboBoxLookAndFeel::fittedToLabel (juce::Font font, const juce::Label& label)
{
    // A small box (the layer row's blend box is 17 high) would cut a taller font.
    const auto room = (float) (label.getHeight() - label.getBorderSize().getTopAndBottom());
    // Without any room the font is left alone, which avoids a zero or negative height.
    if (room > 0.0f && font.getHeight() > room)
        font.setHeight (room);
    return font;
}

/*
 * Draws the program's interface pictures and its icon with JUCE vector calls. paintUiImage finds a
 * painter by name in a fixed table and calls it with an area that starts at 0, 0 and has the
 * picture's size; the painter then picks its variant from parameters such as piece, part, tone and
 * state. Colours come from assetstyle, and helpers such as slice and verticalGradient are shared,
 * while no changing state is kept between calls. A false result means an unknown painter name or a
 * parameter the painter rejects, possibly after it has already drawn something. paintAppIcon works
 * apart from the table and scales everything from one size.
 */
#include "UiPainters.h"

#include "Glyphs.h"

#include <functional>
#include <map>

using namespace assetstyle;

namespace
{
using Rect = juce::Rectangle<float>;
using Painter = std::function<bool (juce::Graphics&, Rect, const AssetParams&)>;

/** A piece of a wider shape: left caps see the shape's left end, right caps its
    right end, middles neither, so pieces drawn from one virtual shape join
    without seams when the widget lines them up. */
Rect slice (const juce::String& piece, Rect area, float overhang)
{
    // The extra width falls outside the picture and is cut off there, taking the unwanted corners
    // with it. With an area from 0 to 40 and an overhang of 36, "left" gives 0 to 76, "right"
    // gives -36 to 40, and anything else, a missing piece included, gives -36 to 76.
    if (piece == "left")
        return area.withRight (area.getRight() + overhang);
    if (piece == "right")
        return area.withLeft (area.getX() - overhang);
    return area.expanded (overhang, 0.0f);
}

void verticalGradient (juce::Graphics& g, Rect area, juce::Colour top, juce::Colour bottom)
{
    // This just sets the brush: the caller must fill before the next setColour replaces it. The
    // gradient runs over the given area, which may differ from the shape being filled.
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
}

juce::Path roundedPath (Rect r, float radius, bool topCorners, bool bottomCorners)
{
    juce::Path p;
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius,
                           topCorners, topCorners, bottomCorners, bottomCorners);
    return p;
}

bool chevronImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    // Any direction other than right, left or down is drawn pointing up. The y axis runs
    // downwards, so a positive angle turns clockwise and a quarter turn makes the right-pointing
    // arrow point down.
    const auto dir = p.get ("dir", "right");
    const float angle = dir == "right" ? 0.0f : dir == "left" ? juce::MathConstants<float>::pi
                      : dir == "down" ? juce::MathConstants<float>::halfPi : -juce::MathConstants<float>::halfPi;
    // A round button face so the arrow reads as clickable on the dark bars.
    auto face = area.withSizeKeepingCentre (area.getHeight() * 0.8f, area.getHeight() * 0.8f);
    g.setColour (p.state() == State::disabled ? panel : panelLight);
    g.fillEllipse (face);
    g.setColour (outline.withAlpha (0.8f));
    g.drawEllipse (face.reduced (1.0f), 2.0f);
    juce::Path arrow;
    const float s = face.getWidth() * 0.16f;
    // The arrow is built around 0, 0 so that it turns about its own centre before being moved onto
    // the face. For a face 50 pixels wide s is 8, giving a tip at (8, 0) and ends at (-8, -16) and
    // (-8, 16); left and right arrows are then nudged 3.2 pixels the way they point.
    arrow.startNewSubPath (-s, -2.0f * s);
    arrow.lineTo (s, 0.0f);
    arrow.lineTo (-s, 2.0f * s);
    g.setColour (iconColour (p.state()));
    g.strokePath (arrow, juce::PathStrokeType (face.getWidth() * 0.09f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::rotation (angle).translated (face.getCentreX() + (dir == "right" ? s * 0.4f : dir == "left" ? -s * 0.4f : 0.0f),
                                                                        face.getCentreY()));
    return true;
}

bool frameImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const auto part = p.get ("part");
    const float radius = 12.0f;
    // An overhang of three radii puts the corners and side lines of the cut ends well outside the
    // picture. Pulling the sides in by 1 keeps the 2-pixel outline whole at the real ends.
    auto shape = slice (p.get ("piece"), area, radius * 3).reduced (1.0f, 0.0f);
    if (part == "top")
    {
        // The path runs past the bottom of the picture, so its lower edge isn't visible and no
        // line appears where the body joins on.
        auto path = roundedPath (shape.withTrimmedTop (1.0f).withHeight (area.getHeight() + radius), radius, true, false);
        // The gradient covers the visible area rather than the longer path, so both end colours
        // are reached inside the picture.
        verticalGradient (g, area, juce::Colour (92, 92, 92), juce::Colour (66, 66, 66));
        g.fillPath (path);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }
    else if (part == "bottom")
    {
        // The mirror of the top part: starting at -radius hides the upper edge. This relies on the
        // area starting at y = 0.
        auto path = roundedPath (shape.withTop (-radius).withTrimmedBottom (1.0f), radius, false, true);
        verticalGradient (g, area, juce::Colour (62, 62, 62), juce::Colour (50, 50, 50));
        g.fillPath (path);
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }
    else
    {
        // A faint fall of light down the body keeps tall panels from looking flat.
        verticalGradient (g, area, panel.brighter (0.06f), panel.darker (0.06f));
        g.fillRect (shape);
        g.setColour (outline);
        // Growing the rectangle by 4 pixels up and down pushes its horizontal lines out of the
        // picture, which leaves side lines on the caps and none on middle pieces.
        g.drawRect (shape.expanded (0.0f, 4.0f), 2.0f);
    }
    return true;
}

bool insetImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const auto part = p.get ("part");
    const juce::Colour well (46, 46, 46);
    verticalGradient (g, area, well.darker (0.08f), well.brighter (0.04f));
    g.fillRect (area);
    // Top and bottom parts lay a second, partly transparent gradient over the well; other parts
    // are finished after the first fill. In a picture 20 pixels high the top shadow fades out at
    // 12, and the bottom light begins at 8.
    if (part == "top")
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.55f), 0.0f,
                                                           juce::Colours::transparentBlack, area.getHeight() * 0.6f));
    else if (part == "bottom")
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::transparentBlack, area.getHeight() * 0.4f,
                                                           juce::Colours::white.withAlpha (0.08f), area.getHeight()));
    else
        return true;
    g.fillRect (area);
    return true;
}

bool shadowStripImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    // The dark edge is at the top unless dir is "up", so a missing dir gives a shadow that falls
    // downwards.
    const bool down = p.get ("dir") != "up";
    auto dark = juce::Colours::black.withAlpha (0.6f);
    g.setGradientFill (juce::ColourGradient::vertical (down ? dark : juce::Colours::transparentBlack, area.getY(),
                                                       down ? juce::Colours::transparentBlack : dark, area.getBottom()));
    g.fillRect (area);
    return true;
}

bool barBackgroundImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const auto tone = p.get ("tone");
    // The style browser's rows sit behind light tabs; the other bars are panel grey.
    const auto top = tone == "row" ? juce::Colour (160, 160, 160) : tone == "multi" ? juce::Colour (150, 150, 150)
                   : tone == "breaker" ? juce::Colour (96, 96, 96) : juce::Colour (72, 72, 72);
    const auto bottom = top.darker (0.35f);
    verticalGradient (g, area, top, bottom);
    g.fillRect (area);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    // Bars higher than 20 pixels get 2-pixel edge lines and lower ones 1-pixel lines, so the edges
    // don't swallow a thin bar.
    g.fillRect (area.withHeight (area.getHeight() > 20.0f ? 2.0f : 1.0f));
    g.setColour (outline.withAlpha (0.9f));
    g.fillRect (area.withTop (area.getBottom() - (area.getHeight() > 20.0f ? 2.0f : 1.0f)));
    return true;
}

bool sliderThumbImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    // The margin leaves room for the shadow. In a 40-pixel square the knob spans 4 to 36, and its
    // shadow, moved down by 1.6, ends at 37.6.
    auto knob = area.reduced (area.getWidth() * 0.1f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (knob.translated (0.0f, area.getHeight() * 0.04f));
    verticalGradient (g, knob, juce::Colour (248, 248, 248), juce::Colour (186, 186, 186));
    g.fillEllipse (knob);
    g.setColour (outline);
    g.drawEllipse (knob, 1.5f);
    g.setColour (accent);
    // Any ring value except 0 draws a ring; without the parameter the knob gets a solid centre
    // dot.
    if (p.getInt ("ring", 0) != 0)
        g.drawEllipse (knob.reduced (knob.getWidth() * 0.22f), knob.getWidth() * 0.1f);
    else
        g.fillEllipse (knob.withSizeKeepingCentre (knob.getWidth() * 0.3f, knob.getWidth() * 0.3f));
    return true;
}

bool segmentImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const auto cap = p.get ("cap");
    const bool active = p.state() == State::active;
    const float radius = area.getHeight() * 0.22f;
    // The side parameter counts just for outer caps. Other segments are cut from the middle of the
    // shape, so neither rounded end shows.
    const auto side = cap == "outer" ? p.get ("side") : juce::String ("middle");
    auto shape = slice (side, area, radius * 3).reduced (side == "middle" ? 0.0f : 1.0f, 3.0f);
    auto path = roundedPath (shape, radius, true, true);
    verticalGradient (g, shape, active ? accent : juce::Colour (98, 98, 98), active ? accentDark : juce::Colour (70, 70, 70));
    g.fillPath (path);
    g.setColour (outline);
    g.strokePath (path, juce::PathStrokeType (2.0f));
    g.setColour (juce::Colours::white.withAlpha (active ? 0.35f : 0.15f));
    // The highlight starts half a radius in and ends half a radius early, to stay clear of the
    // curved corners.
    g.fillRect (shape.getX() + radius * 0.5f, shape.getY() + 2.0f, shape.getWidth() - radius, 2.0f);
    // The outline of a divider segment lies outside the picture on both sides, so the line to its
    // right-hand neighbour has to be drawn separately.
    if (cap == "divider")
    {
        g.setColour (outline);
        g.fillRect (area.getRight() - 2.0f, shape.getY(), 2.0f, shape.getHeight());
    }
    return true;
}

bool cyanSliceImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const bool active = p.state() == State::active;
    const float radius = 10.0f;
    // As in the other sliced shapes, the overhang hides the cut ends. The 4 pixels above and below
    // stay transparent, so the bar looks lower than its picture.
    auto shape = slice (p.get ("piece"), area, radius * 3).reduced (1.0f, 4.0f);
    auto path = roundedPath (shape, radius, true, true);
    verticalGradient (g, shape, active ? accentLight : accent, active ? accent : accentDark);
    g.fillPath (path);
    g.setColour (outline.withAlpha (0.9f));
    g.strokePath (path, juce::PathStrokeType (2.0f));
    return true;
}

bool dialogButtonImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const auto colour = p.get ("colour");
    const bool down = p.state() == State::down;
    // A colour other than blue or grey, or none, gives the dark button.
    juce::Colour top = colour == "blue" ? accent : colour == "grey" ? juce::Colour (120, 120, 120) : juce::Colour (70, 70, 70);
    juce::Colour bottom = colour == "blue" ? accentDark : colour == "grey" ? juce::Colour (84, 84, 84) : juce::Colour (40, 40, 40);
    // Swapping the gradient and moving the face down 2 pixels makes the button look pushed in,
    // with less of the shadow showing under it.
    if (down)
        std::swap (top, bottom);
    // The 2 pixels taken off the bottom are the room the pressed face moves into. In a picture 60
    // pixels high the face spans 3 to 55, or 5 to 57 when down, while the shadow spans 6 to 58 and
    // still shows below either one.
    auto face = area.reduced (3.0f).withTrimmedBottom (2.0f);
    if (down)
        face = face.translated (0.0f, 2.0f);
    const float radius = face.getHeight() * 0.3f;
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (area.reduced (2.0f).withTrimmedTop (4.0f), radius);
    verticalGradient (g, face, top, bottom);
    g.fillRoundedRectangle (face, radius);
    g.setColour (juce::Colours::white.withAlpha (down ? 0.1f : 0.3f));
    g.drawRoundedRectangle (face.reduced (1.5f), radius, 2.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (face, radius, 1.5f);
    return true;
}

bool roundIconImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    auto disc = area.reduced (2.0f);
    g.setColour (panelDark.withAlpha (0.9f));
    g.fillEllipse (disc);
    g.setColour (p.state() == State::active ? accent : iconNormal.withAlpha (0.8f));
    g.drawEllipse (disc.reduced (1.0f), 2.0f);
    // The glyph's result is passed on, so an unknown glyph name fails the whole picture even
    // though the disc is already drawn. The glyph gets the middle 68% of the disc, after 16% is
    // taken off each side.
    return drawGlyph (g, p.get ("glyph"), disc.reduced (disc.getWidth() * 0.16f),
                      p.state() == State::active ? accent : iconHover);
}

bool toolTileImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const bool down = p.state() == State::down;
    auto face = area.reduced (3.0f);
    g.setColour (down ? accent.withAlpha (0.3f) : juce::Colours::white.withAlpha (0.12f));
    g.fillRoundedRectangle (face, 8.0f);
    g.setColour (down ? accent : juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (face, 8.0f, 2.0f);
    return true;
}

bool glyphImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const auto state = p.state();
    // Sizing from the shorter side keeps the icon's box square and inside pictures that aren't.
    const float side = juce::jmin (area.getWidth(), area.getHeight()) * 0.72f;
    auto box = area.withSizeKeepingCentre (side, side);
    if (state == State::cursor)
    {
        // A dark halo keeps the cursor visible over light and dark photographs alike.
        box = area.reduced (2.0f);
        // Four black copies, each moved 2 pixels, form the halo and just fit the margin left
        // above. The white one must come last to lie on top; its result also answers for the
        // copies, which use the same name.
        for (auto offset : { juce::Point (-2.0f, 0.0f), { 2.0f, 0.0f }, { 0.0f, -2.0f }, { 0.0f, 2.0f } })
            drawGlyph (g, p.get ("glyph"), box + offset, juce::Colours::black);
        return drawGlyph (g, p.get ("glyph"), box, juce::Colours::white);
    }
    return drawGlyph (g, p.get ("glyph"), box, iconColour (state));
}

bool toolWellImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    // The strip has a fixed height, from 1 to 59, whatever the picture's height; anything below
    // its light edge stays transparent.
    auto strip = area.withHeight (60.0f).reduced (2.0f, 1.0f); // the tools sit in the top 30 pixels
    g.setColour (juce::Colour (44, 44, 44));
    g.fillRoundedRectangle (strip, 12.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (strip, 12.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawHorizontalLine ((int) strip.getBottom() + 1, strip.getX() + 12.0f, strip.getRight() - 12.0f);
    // Soft spots where the tool buttons sit (their layout's centres, in image pixels).
    static const std::map<int, std::vector<float>> centres { { 1, { 250.0f } }, { 2, { 193.0f, 306.0f } }, { 3, { 132.0f, 234.0f, 340.0f } },
                                                                 { 4, { 90.0f, 196.0f, 304.0f, 412.0f } } };
    // Layouts exist for one to four wells. Another number returns false, which makes
    // renderManifestImage discard the strip drawn so far.
    auto found = centres.find (p.getInt ("wells", 1));
    if (found == centres.end())
        return false;
    const float shift = (float) p.getInt ("shift", 0);
    for (float x : found->second)
    {
        // The shift moves the whole group by the same amount. Each spot is 52 pixels wide around
        // its centre, so the single well at 250 covers 224 to 276 when shift is 0.
        x += shift;
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRoundedRectangle (x - 26.0f, strip.getY() + 5.0f, 52.0f, strip.getHeight() - 10.0f, 9.0f);
    }
    return true;
}

bool dividerImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    // dir names the way the line runs: a vertical divider has its dark and light halves side by
    // side, any other has them one above the other. Dark next to light reads as a groove.
    const bool vertical = p.get ("dir") == "vertical";
    auto first = vertical ? area.withWidth (area.getWidth() / 2) : area.withHeight (area.getHeight() / 2);
    auto second = vertical ? area.withTrimmedLeft (area.getWidth() / 2) : area.withTrimmedTop (area.getHeight() / 2);
    // At 2 pixels or less the halves would be too thin to read as a groove, so such a vertical
    // divider becomes one soft line, opaque in the middle and 20% at its ends.
    if (area.getWidth() <= 2.0f && vertical)
    {
        // A single centre mark: a light line fading out at both ends.
        juce::ColourGradient fade = juce::ColourGradient::vertical (juce::Colour (170, 170, 170).withAlpha (0.2f), area.getY(),
                                                                    juce::Colour (170, 170, 170).withAlpha (0.2f), area.getBottom());
        fade.addColour (0.5, juce::Colour (190, 190, 190));
        g.setGradientFill (fade);
        g.fillRect (area);
        return true;
    }
    g.setColour (outline);
    g.fillRect (first);
    g.setColour (juce::Colour (110, 110, 110));
    g.fillRect (second);
    return true;
}

bool styleTabImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const bool active = p.state() == State::active;
    const bool category = p.get ("tone") == "category";
    // Captions are grey (72) on unselected layer-type tabs and on selected category tabs,
    // white otherwise, so those tabs are light and the others dark.
    const bool light = category ? active : ! active;
    juce::Colour top = light ? juce::Colour (222, 222, 222) : category ? juce::Colour (92, 92, 92) : accent;
    juce::Colour bottom = light ? juce::Colour (186, 186, 186) : category ? juce::Colour (70, 70, 70) : accentDark;
    // Light tabs in the "multi" tone are slightly darker, which sets them apart from the default
    // ones; the selected tab keeps its accent colours.
    if (p.get ("tone") == "multi" && light)
        top = top.darker (0.08f), bottom = bottom.darker (0.08f);
    verticalGradient (g, area, top, bottom);
    g.fillRect (area);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillRect (area.withHeight (2.0f));
    g.setColour (outline.withAlpha (0.8f));
    g.fillRect (area.withTop (area.getBottom() - 2.0f));
    // The separator's dark line uses the colour still set from the bottom edge, so the two fills
    // must stay in this order. In a tab 100 pixels wide the dark line covers 98 to 100 and the
    // light one 96 to 98.
    if (p.get ("piece") == "middle")
    {
        g.fillRect (area.withLeft (area.getRight() - 2.0f).reduced (0.0f, 8.0f));
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRect (area.withLeft (area.getRight() - 4.0f).withWidth (2.0f).reduced (0.0f, 8.0f));
    }
    if (active)
    {
        g.setColour (category ? accentDark : accentLight);
        // The selection bar is 4 pixels high and sits right on the 2-pixel bottom edge: in a tab
        // 60 pixels high it covers 54 to 58.
        g.fillRect (area.withTop (area.getBottom() - 6.0f).reduced (6.0f, 0.0f).withTrimmedBottom (2.0f));
    }
    return true;
}

bool dotImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    auto disc = area.reduced (area.getWidth() * 0.08f);
    // Outlines are centred on their path, so the badge and notify rings are pulled in by half
    // their stroke width to end flush with the disc. States without a case of their own get the
    // plain grey dot.
    switch (p.state())
    {
        case State::active: g.setColour (accent); g.fillEllipse (disc); break;
        case State::grip: g.setColour (juce::Colour (200, 200, 200)); g.fillEllipse (disc); g.setColour (outline); g.drawEllipse (disc, 1.0f); break;
        case State::badge:
            g.setColour (panelDark.withAlpha (0.85f)); g.fillEllipse (disc);
            g.setColour (accentLight); g.drawEllipse (disc.reduced (1.5f), 3.0f); break;
        case State::notify:
            g.setColour (juce::Colour (214, 64, 52)); g.fillEllipse (disc);
            g.setColour (juce::Colours::white); g.drawEllipse (disc.reduced (1.0f), 2.0f); break;
        default: g.setColour (juce::Colour (150, 150, 150).withAlpha (0.8f)); g.fillEllipse (disc); break;
    }
    return true;
}

bool layerRowImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const bool active = p.state() == State::active;
    const bool sub = p.get ("tone") == "sub";
    // Sub-layer names are dark text, layer names white: the rows follow.
    juce::Colour top = sub ? (active ? accentLight : juce::Colour (200, 200, 200)) : (active ? accentDark.brighter (0.25f) : juce::Colour (78, 78, 78));
    verticalGradient (g, area, top, top.darker (0.2f));
    g.fillRect (area);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.fillRect (area.withHeight (2.0f));
    g.setColour (outline);
    g.fillRect (area.withTop (area.getBottom() - 2.0f));
    if (active)
    {
        // The marker is drawn last so that it runs over the top and bottom lines. It is dark on
        // the light sub-layer rows and brighter on layer rows, to stand out from both.
        g.setColour (sub ? accentDark : accent);
        g.fillRect (area.withWidth (6.0f));
    }
    return true;
}

bool nameFieldImage (juce::Graphics& g, Rect area, const AssetParams&)
{
    // The outline's outer half needs this 1-pixel margin, or the picture's edge would cut it off.
    auto field = area.reduced (1.0f);
    g.setColour (juce::Colour (40, 40, 40));
    g.fillRoundedRectangle (field, 6.0f);
    g.setColour (juce::Colour (104, 104, 104));
    g.drawRoundedRectangle (field, 6.0f, 2.0f);
    return true;
}

bool docShadowImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    // Distance from the document's edge (outside it), in image pixels, per piece.
    const auto piece = p.get ("piece");
    const float w = area.getWidth(), h = area.getHeight();
    // Each piece lies outside the document, which begins at the side or corner facing it: "upL"
    // measures to its lower right corner (w, h), "lowR" to its upper left (0, 0), and the four
    // edge pieces measure straight across.
    const std::map<juce::String, std::function<float (float, float)>> distance {
        { "upL", [=] (float x, float y) { return std::hypot (juce::jmax (0.0f, w - x), juce::jmax (0.0f, h - y)); } },
        { "upR", [=] (float x, float y) { return std::hypot (x, juce::jmax (0.0f, h - y)); } },
        { "lowL", [=] (float x, float y) { return std::hypot (juce::jmax (0.0f, w - x), y); } },
        { "lowR", [=] (float x, float y) { return std::hypot (x, y); } },
        { "top", [=] (float, float y) { return h - y; } },
        { "bottom", [=] (float, float y) { return y; } },
        { "left", [=] (float x, float) { return w - x; } },
        { "right", [=] (float x, float) { return x; } },
    };
    auto found = distance.find (piece);
    if (found == distance.end())
        return false;
    // The shadow fades out over this distance: the width for side pieces, the height for top and
    // bottom, the shorter side for corners. Corners and edges should have the same depth, or the
    // fades won't meet where the pieces join.
    const float band = piece == "left" || piece == "right" ? w : piece == "top" || piece == "bottom" ? h : juce::jmin (w, h);
    constexpr float darkest = 0.55f;
    for (int y = 0; y < (int) h; ++y)
        for (int x = 0; x < (int) w; ++x)
        {
            // Measured at pixel centres, t is near 1 beside the document and 0 at the end of the
            // band. Squaring it makes the shadow fall off quickly: for "right" with a width of 20,
            // column 0 has t = 0.975 and alpha 0.52, column 10 has t = 0.475 and alpha 0.12. The
            // limit matters in corners, whose far pixels lie beyond the band.
            const float t = juce::jlimit (0.0f, 1.0f, 1.0f - found->second ((float) x + 0.5f, (float) y + 0.5f) / band);
            g.setColour (juce::Colours::black.withAlpha (darkest * t * t));
            g.fillRect (x, y, 1, 1);
        }
    return true;
}

bool dropTargetImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const auto text = p.get ("text", "full");
    // One unit is a hundredth of the width, so lines, dashes and lettering keep their proportions
    // at any size.
    const float unit = area.getWidth() / 100.0f;
    auto box = area.reduced (4.0f * unit);
    g.setColour (panelDark.withAlpha (0.6f));
    g.fillRoundedRectangle (box, 8.0f * unit);
    juce::Path border;
    border.addRoundedRectangle (box, 8.0f * unit);
    juce::Path dashed;
    const float dashes[] = { 5.0f * unit, 3.5f * unit };
    // The dashed result is already the outline of the dashes, so it is filled rather than stroked.
    // The last argument must match the length of the dashes array, and JUCE expects an even count:
    // a dash, then a gap.
    juce::PathStrokeType (1.6f * unit).createDashedStroke (dashed, border, dashes, 2);
    g.setColour (iconNormal.withAlpha (0.85f));
    g.fillPath (dashed);
    // A tray with an arrow dropping into it.
    auto iconArea = text == "full" ? box.withTrimmedBottom (box.getHeight() * 0.3f) : box;
    juce::Path tray;
    const float cx = iconArea.getCentreX(), cy = iconArea.getCentreY(), s = 14.0f * unit;
    tray.startNewSubPath (cx - s, cy + 0.2f * s);
    tray.lineTo (cx - s, cy + s);
    tray.lineTo (cx + s, cy + s);
    tray.lineTo (cx + s, cy + 0.2f * s);
    // The tray, the arrow's shaft and its head are separate lines in one path, so a single stroke
    // draws them in the same weight.
    tray.startNewSubPath (cx, cy - 1.2f * s);
    tray.lineTo (cx, cy + 0.45f * s);
    tray.startNewSubPath (cx - 0.5f * s, cy - 0.05f * s);
    tray.lineTo (cx, cy + 0.45f * s);
    tray.lineTo (cx + 0.5f * s, cy - 0.05f * s);
    g.setColour (accentLight);
    g.strokePath (tray, juce::PathStrokeType (3.0f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    if (text == "full")
    {
        g.setColour (iconHover);
        g.setFont (uiFont (9.0f * unit, true));
        // Caption positions follow the box height while their sizes follow the width. In a square
        // picture the box is 92 units high, so the second caption starts 0.12 * 92 = 11.04 units
        // below the first and just clears its 11-unit line.
        g.drawFittedText ("Drag a photo here", box.withTop (box.getY() + box.getHeight() * 0.68f).withHeight (11.0f * unit).toNearestInt(),
                          juce::Justification::centred, 1);
        g.setColour (iconNormal.withAlpha (0.75f));
        g.setFont (uiFont (6.0f * unit));
        g.drawFittedText ("or click Open above", box.withTop (box.getY() + box.getHeight() * 0.8f).withHeight (8.0f * unit).toNearestInt(),
                          juce::Justification::centred, 1);
    }
    return true;
}

bool softShadowImage (juce::Graphics& g, Rect area, const AssetParams&)
{
    constexpr int layers = 8; // stacked translucent rounded rectangles approximate a blur
    // Each layer is a pixel smaller on every side, so darkness builds up inwards: one layer gives
    // 9%, and where all eight overlap it reaches 1 - 0.91^8, about 53%.
    for (int i = 0; i < layers; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.09f));
        g.fillRoundedRectangle (area.reduced ((float) i).translated (0.0f, 2.0f), 10.0f);
    }
    return true;
}

bool selectionFrameImage (juce::Graphics& g, Rect area, const AssetParams&)
{
    g.setColour (accent);
    g.drawRoundedRectangle (area.reduced (3.0f), 6.0f, 6.0f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawRoundedRectangle (area.reduced (6.5f), 4.0f, 1.5f);
    return true;
}

bool activityWindowImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const bool small = p.get ("tone") == "small";
    // Half the height as radius turns the small version into a pill. It has no shadow, so its face
    // needs a margin of 1 pixel instead of the 6 that the large one keeps for its shadow layers.
    const float radius = small ? area.getHeight() * 0.5f : 24.0f;
    auto face = area.reduced (small ? 1.0f : 6.0f);
    if (! small)
        for (int i = 0; i < 6; ++i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.07f));
            g.fillRoundedRectangle (area.reduced ((float) i).translated (0.0f, 3.0f), radius + 6.0f);
        }
    verticalGradient (g, face, juce::Colour (58, 58, 58).withAlpha (0.96f), juce::Colour (30, 30, 30).withAlpha (0.96f));
    g.fillRoundedRectangle (face, radius);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawRoundedRectangle (face.reduced (1.0f), radius, 2.0f);
    return true;
}

bool spinnerImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    constexpr int spokes = 16; // one spoke per rotation step of the indicator
    const bool still = p.state() == State::still;
    const auto c = area.getCentre();
    const float outer = area.getWidth() * 0.46f, inner = area.getWidth() * 0.24f;
    for (int i = 0; i < spokes; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / (float) spokes;
        // Brightness climbs with the spoke number, from 0.15 at spoke 0 through 0.43 at spoke 5 to
        // 1 at spoke 15, so the wheel seems to turn clockwise. The still version gives every spoke
        // the same 0.45.
        const float fade = still ? 0.45f : 0.15f + 0.85f * (float) i / (float) (spokes - 1);
        juce::Path spoke;
        // Sine for x and minus cosine for y put spoke 0 at the top and count clockwise. The
        // brightest, spoke 15, therefore sits just left of the top, beside the faintest.
        spoke.startNewSubPath (c.x + inner * std::sin (a), c.y - inner * std::cos (a));
        spoke.lineTo (c.x + outer * std::sin (a), c.y - outer * std::cos (a));
        g.setColour ((i == spokes - 1 && ! still ? accentLight : iconHover).withAlpha (fade));
        g.strokePath (spoke, juce::PathStrokeType (area.getWidth() * 0.055f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    return true;
}

bool rowHighlightImage (juce::Graphics& g, Rect area, const AssetParams&)
{
    // The fill is translucent, so whatever the highlight is laid over still shows through.
    g.setColour (accent.withAlpha (0.28f));
    g.fillRoundedRectangle (area.reduced (2.0f), 8.0f);
    g.setColour (accent.withAlpha (0.9f));
    g.drawRoundedRectangle (area.reduced (2.0f), 8.0f, 2.0f);
    return true;
}

bool checkBoxImage (juce::Graphics& g, Rect area, const AssetParams& p)
{
    const bool active = p.state() == State::active;
    auto box = area.reduced (2.0f);
    g.setColour (active ? accent : juce::Colour (40, 40, 40));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (active ? accentLight : iconNormal);
    g.drawRoundedRectangle (box, 5.0f, 2.0f);
    if (active)
    {
        // The tick's points are fractions of the box. In a picture 40 pixels square it runs from
        // about (10, 20) down to (17, 29) and up to (31, 11); the 3-pixel stroke doesn't scale
        // with it.
        juce::Path tick;
        tick.startNewSubPath (box.getX() + box.getWidth() * 0.22f, box.getCentreY());
        tick.lineTo (box.getX() + box.getWidth() * 0.43f, box.getBottom() - box.getHeight() * 0.25f);
        tick.lineTo (box.getRight() - box.getWidth() * 0.2f, box.getY() + box.getHeight() * 0.25f);
        g.setColour (juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    return true;
}

bool checkerTileImage (juce::Graphics& g, Rect area, const AssetParams&)
{
    // The cell size is a whole number taken from the width, so the picture should be square with a
    // side divisible by 4: 16 gives cells of 4. Four cells a side is an even count, so the pattern
    // carries on unbroken when the tile repeats.
    const int cell = (int) area.getWidth() / 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            g.setColour ((x + y) % 2 == 0 ? juce::Colour (58, 58, 58) : juce::Colour (68, 68, 68));
            g.fillRect (x * cell, y * cell, cell, cell);
        }
    return true;
}

const std::map<juce::String, Painter>& painters()
{
    // Built on the first call and reused afterwards. A painter can be reached from the manifest
    // only once it is listed here, and the names are matched with their exact case.
    static const std::map<juce::String, Painter> table {
        { "chevron", chevronImage }, { "frame", frameImage }, { "inset", insetImage },
        { "shadowStrip", shadowStripImage }, { "barBackground", barBackgroundImage },
        { "sliderThumb", sliderThumbImage }, { "segment", segmentImage }, { "cyanSlice", cyanSliceImage },
        { "dialogButton", dialogButtonImage }, { "roundIcon", roundIconImage }, { "toolTile", toolTileImage },
        { "glyph", glyphImage }, { "toolWell", toolWellImage }, { "divider", dividerImage },
        { "styleTab", styleTabImage }, { "dot", dotImage }, { "layerRow", layerRowImage },
        { "nameField", nameFieldImage }, { "docShadow", docShadowImage }, { "dropTarget", dropTargetImage },
        { "softShadow", softShadowImage }, { "selectionFrame", selectionFrameImage },
        { "activityWindow", activityWindowImage }, { "spinner", spinnerImage }, { "rowHighlight", rowHighlightImage },
        { "checkBox", checkBoxImage }, { "checkerTile", checkerTileImage },
    };
    return table;
}
} // namespace

bool paintUiImage (juce::Graphics& g, int width, int height, const juce::String& painter, const AssetParams& params)
{
    auto found = painters().find (painter);
    // The search result is tested before the call, so an unknown name gives false. The area must
    // start at 0, 0, because several painters use plain pixel positions, such as the loops in
    // docShadowImage.
    return found != painters().end() && found->second (g, Rect ((float) width, (float) height), params);
}

void paintAppIcon (juce::Graphics& g, int size)
{
    const float s = (float) size;
    // Every measure is a fraction of the size, so the icon keeps its look at any scale. At 100
    // pixels the tile spans 6 to 94 and the photograph inside it 20 to 80.
    const Rect tile (s * 0.06f, s * 0.06f, s * 0.88f, s * 0.88f);
    verticalGradient (g, tile, juce::Colour (74, 74, 74), juce::Colour (30, 30, 30));
    g.fillRoundedRectangle (tile, s * 0.18f);

    // A black-and-white photograph: sky, hills and a sun, in greys.
    auto photo = tile.reduced (s * 0.14f);
    g.saveState();
    // The clip keeps the scenery inside the photograph. It has to be lifted again before the
    // sweep, which reaches past the photograph on both sides.
    g.reduceClipRegion (photo.toNearestInt());
    verticalGradient (g, photo, juce::Colour (200, 200, 200), juce::Colour (120, 120, 120));
    g.fillRect (photo);
    g.setColour (juce::Colour (235, 235, 235));
    g.fillEllipse (photo.getX() + photo.getWidth() * 0.62f, photo.getY() + photo.getHeight() * 0.14f, photo.getWidth() * 0.2f, photo.getWidth() * 0.2f);
    juce::Path hills;
    // The outline goes up the left side, along two curves for the ridge and down the right side,
    // so filling it covers everything below the ridge.
    hills.startNewSubPath (photo.getX(), photo.getBottom());
    hills.lineTo (photo.getX(), photo.getY() + photo.getHeight() * 0.62f);
    hills.quadraticTo (photo.getX() + photo.getWidth() * 0.3f, photo.getY() + photo.getHeight() * 0.35f,
                       photo.getX() + photo.getWidth() * 0.55f, photo.getY() + photo.getHeight() * 0.6f);
    hills.quadraticTo (photo.getX() + photo.getWidth() * 0.8f, photo.getY() + photo.getHeight() * 0.45f,
                       photo.getRight(), photo.getY() + photo.getHeight() * 0.58f);
    hills.lineTo (photo.getRight(), photo.getBottom());
    hills.closeSubPath();
    g.setColour (juce::Colour (70, 70, 70));
    g.fillPath (hills);
    g.restoreState();
    g.setColour (juce::Colours::white);
    g.drawRect (photo, s * 0.012f);

    // A sweep of colour across it, as a brush leaves it.
    juce::Path sweep;
    sweep.startNewSubPath (tile.getX() + s * 0.12f, tile.getBottom() - s * 0.16f);
    // The end points are set from the tile, the two control points as fractions of the whole icon.
    // At 100 pixels the stroke runs from (18, 78) to (84, 38).
    sweep.cubicTo (s * 0.35f, s * 0.55f, s * 0.6f, s * 0.9f, tile.getRight() - s * 0.1f, s * 0.38f);
    // Both ends share y = 0, so the colours change from left to right only and don't follow the
    // curve's bends.
    juce::ColourGradient rainbow (juce::Colour (236, 94, 64), tile.getX(), 0.0f, juce::Colour (64, 150, 230), tile.getRight(), 0.0f, false);
    rainbow.addColour (0.35, juce::Colour (246, 196, 64));
    rainbow.addColour (0.65, accent);
    g.setGradientFill (rainbow);
    g.strokePath (sweep, juce::PathStrokeType (s * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

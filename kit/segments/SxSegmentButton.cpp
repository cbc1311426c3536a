/*
 * Paints one segment of a row and picks the button class that suits its position. paintButton()
 * takes its state from selected, the press and the owner, asks getSliceNames() for three pictures
 * and stretches them over the button, or turns to paintStandIn() when a picture is missing. The
 * controller sets owner and selected from outside and must repaint the button after changing them.
 */
#include "kit/segments/SxSegmentButton.h"

#include "kit/looks/KitImages.h"

SxSegmentButton::SxSegmentButton (const juce::String& name, Kind k)
    : juce::Button (name), kind (k)
{
}

SxSegmentButton::~SxSegmentButton()
{
    // The caption was handed over as a raw pointer, and juce::Component does not delete children
    // itself.
    deleteAllChildren();
}

juce::StringArray SxSegmentButton::getSliceNames (int height, bool active) const
{
    // A height of 26 takes the small set, 27 the other. An active left segment 30 high gets
    // "seg_phone_L_left-active", "seg_phone_center_active" and "seg_phone_L_right-active".
    const juce::String set = height < smallHeightLimit ? "seg_small_" : "seg_phone_";
    const juce::String middle = set + (active ? "center_active" : "center");

    // The pictures' names are not uniform: the left kind joins its state with '-'.
    switch (kind)
    {
        case Kind::left:
            return { set + (active ? "L_left-active" : "L_left"), middle, set + (active ? "L_right-active" : "L_right") };
        case Kind::centre:
            return { set + (active ? "C_left_active" : "C_left"), middle, set + (active ? "C_right_active" : "C_right") };
        case Kind::right:
        default:
            return { set + (active ? "R_left_active" : "R_left"), middle, set + (active ? "R_right_active" : "R_right") };
    }
}

void SxSegmentButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    // A button without an owner counts as enabled.
    const bool enabled = owner == nullptr || owner->areSegmentsEnabled();
    // A selected last segment is never dimmed.
    const float opacity = (! enabled && ! (kind == Kind::right && selected)) ? dimmedOpacity : 1.0f;
    // A press looks active at once, before the click has changed the selection.
    const bool active = isButtonDown || selected;

    const auto names = getSliceNames (getHeight(), active);
    const auto leftCap = kitimages::get (names[0]);
    const auto middle = kitimages::get (names[1]);
    const auto rightCap = kitimages::get (names[2]);

    g.setOpacity (opacity);
    // One missing picture is enough to replace all three, so pictures and flat drawing do not mix
    // in one segment.
    if (leftCap.isNull() || middle.isNull() || rightCap.isNull())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.beginTransparencyLayer (opacity);
        paintStandIn (g, active);
        g.endTransparencyLayer();
        return;
    }

    const int w = getWidth(), h = getHeight();
    auto drawWhole = [&] (const juce::Image& image, int x, int width)
    {
        // A button narrower than two caps has no middle: a width of 10 gives 10 - 12 = -2 and is
        // skipped.
        if (width > 0)
            g.drawImage (image, x, 0, width, h, 0, 0, image.getWidth(), image.getHeight(), false);
    };
    // At a width of 50 the middle covers 38 pixels from x = 6, and the right cap starts at 44.
    drawWhole (middle, capWidth, w - 2 * capWidth);
    drawWhole (leftCap, 0, capWidth);
    drawWhole (rightCap, w - capWidth, capWidth);
}

void SxSegmentButton::paintStandIn (juce::Graphics& g, bool active) const
{
    // Flat segment: rounded only on the outer ends of the row, a divider on the right.
    constexpr float corner = 4.0f;
    // The half-pixel inset puts the one-pixel outline on whole pixels: a 50 by 24 button gives 49
    // by 21 from (0.5, 1.5).
    const auto area = getLocalBounds().toFloat().reduced (0.5f, 1.5f);
    const bool roundLeft = kind == Kind::left, roundRight = kind == Kind::right;

    juce::Path shape;
    // The flags run top left, top right, bottom left, bottom right; a centre segment has four
    // square corners.
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                               roundLeft, roundRight, roundLeft, roundRight);

    const auto fill = active ? juce::Colour (78, 191, 208) : juce::Colour (58, 58, 58);
    g.setGradientFill (juce::ColourGradient (fill.brighter (0.15f), 0.0f, area.getY(),
                                             fill.darker (0.2f), 0.0f, area.getBottom(), false));
    g.fillPath (shape);
    g.setColour (juce::Colour (24, 24, 24));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
    if (kind != Kind::right)
        g.drawVerticalLine (getWidth() - 1, area.getY() + 2.0f, area.getBottom() - 2.0f);
}

std::unique_ptr<SxSegmentButton> makeSegmentButton (int index, int count)
{
    const auto name = juce::String (index);
    // Tested before the last position, so a lone segment (index 0 of 1) becomes a left one. With
    // three, the indices give left, centre and right.
    if (index == 0)
        return std::make_unique<SxSegmentLeftButton> (name);
    if (index == count - 1)
        return std::make_unique<SxSegmentRightButton> (name);
    return std::make_unique<SxSegmentCenterButton> (name);
}

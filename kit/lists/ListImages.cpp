/*
 * Finds an interface picture by name in three steps: the kit's store, a cache of pictures drawn
 * earlier, and a table that pairs a name with a pixel size and a drawing function. A table hit is
 * painted once into a transparent image and cached, so later requests share its pixels. The
 * painters take their area as a parameter and derive most positions from it, while line widths and
 * corner radii are fixed pixels. Nothing here locks the cache, and its singleton is the
 * single-threaded kind, so calls must stay on one thread.
 */
#include "kit/lists/ListImages.h"

#include "kit/looks/KitImages.h"

#include <juce_events/juce_events.h>

#include <map>

namespace
{
using juce::Colour;
using Area = juce::Rectangle<float>;

const Colour turquoise (78, 191, 208);

// Every layer has the same faint black, so darkness comes from overlap alone: the rim is covered
// once, at 12 percent, and the middle four times, at 1 - 0.88^4, about 40 percent.
void softShadow (juce::Graphics& g, Area r)
{
    // A few nested translucent rounds read as a soft drop shadow at any scale.
    constexpr int layers = 4;
    for (int i = 0; i < layers; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        // The inset grows by 1.5 percent of the width per layer and applies to all four sides. A
        // 40 pixel picture gets insets of 0, 0.6, 1.2 and 1.8 pixels.
        g.fillRoundedRectangle (r.reduced ((float) i * r.getWidth() * 0.015f), 6.0f);
    }
}

void dialogButton (juce::Graphics& g, Area r, bool down)
{
    const auto base = down ? Colour (0xff1f6f80) : Colour (0xff3c8f9c);
    // Both gradient points have x = 0, so the colour changes only from top to bottom; the closing
    // false asks for a linear gradient, not a radial one.
    g.setGradientFill (juce::ColourGradient (base.brighter (0.25f), 0, r.getY(), base.darker (0.2f), 0, r.getBottom(), false));
    g.fillRoundedRectangle (r.reduced (2.0f), 10.0f);
    g.setColour (base.darker (0.5f));
    // The stroke is centred on the edge, so with a 2 pixel inset and a 2 pixel line it covers 1 to
    // 3 pixels from the border and is not clipped.
    g.drawRoundedRectangle (r.reduced (2.0f), 10.0f, 2.0f);
}

void dropHere (juce::Graphics& g, Area r)
{
    // Covers the whole clip region, not just r; the two agree here because the picture is drawn
    // with its full bounds.
    g.fillAll (Colour (0xff2e2e2e));
    const float dash[] = { 10.0f, 6.0f };
    juce::Path frame;
    frame.addRoundedRectangle (r.reduced (8.0f), 8.0f);
    juce::Path dashed;
    // The dashes are 10 pixels on and 6 off; the last argument counts the entries of dash and has
    // to be even. The result is already the outline of the strokes, so it is filled below, not
    // stroked again.
    juce::PathStrokeType (3.0f).createDashedStroke (dashed, frame, dash, 2);
    g.setColour (Colour (0xff8a8a8a));
    g.fillPath (dashed);
    // A picture sign: a hill and a sun.
    const auto icon = r.withSizeKeepingCentre (r.getWidth() * 0.45f, r.getHeight() * 0.35f);
    juce::Path hill;
    hill.startNewSubPath (icon.getBottomLeft());
    // Fractions of the icon box, with y growing downwards, so 0.35 is the higher peak, 0.7 the
    // valley and 0.5 the lower peak. In a 100 pixel square the box is 45 by 35 from (27.5, 32.5),
    // which puts the first peak at (43.25, 44.75).
    hill.lineTo (icon.getRelativePoint (0.35f, 0.35f));
    hill.lineTo (icon.getRelativePoint (0.6f, 0.7f));
    hill.lineTo (icon.getRelativePoint (0.78f, 0.5f));
    hill.lineTo (icon.getBottomRight());
    hill.closeSubPath();
    g.fillPath (hill);
    g.fillEllipse (Area (icon.getWidth() * 0.16f, icon.getWidth() * 0.16f).withCentre (icon.getRelativePoint (0.8f, 0.15f)));
}

void dot (juce::Graphics& g, Area r, Colour c)
{
    g.setColour (c);
    // The 15 percent inset gives a 15 pixel picture a dot 10.5 pixels across. The ring of the
    // number circle repeats this factor in the table; change both together or the ring leaves the
    // dot's edge.
    g.fillEllipse (r.reduced (r.getWidth() * 0.15f));
}

void arrow (juce::Graphics& g, Area r, bool left, Colour c)
{
    juce::Path p;
    // Taking 30 percent from every side leaves a 24 pixel box in the middle of a 60 pixel picture;
    // the tip lies at half its height.
    const auto b = r.reduced (r.getWidth() * 0.3f, r.getHeight() * 0.3f);
    if (left)
        p.addTriangle (b.getRight(), b.getY(), b.getX(), b.getCentreY(), b.getRight(), b.getBottom());
    else
        p.addTriangle (b.getX(), b.getY(), b.getRight(), b.getCentreY(), b.getX(), b.getBottom());
    g.setColour (c);
    g.fillPath (p);
}

// A table entry: the pixel size of the image to create, and the painter that receives that image's
// full bounds.
struct StandIn
{
    int width, height;
    std::function<void (juce::Graphics&, Area)> draw;
};

const std::map<juce::String, StandIn>& standIns()
{
    // Built on the first call and constant afterwards. Names must match exactly, including case.
    static const std::map<juce::String, StandIn> table {
        { "drag-image-here_smaller", { 100, 100, dropHere } },
        { "shadow-image-list", { 40, 40, softShadow } },
        { "shadow-preset", { 40, 40, softShadow } },
        { "Thumbnail_Number-Circle", { 40, 40, [] (auto& g, Area r) { dot (g, r, Colour (0xd0202020)); g.setColour (Colour (0xffd0d0d0)); g.drawEllipse (r.reduced (r.getWidth() * 0.15f), 2.0f); } } },
        { "ImageListBorder", { 40, 40, [] (auto& g, Area r) { g.setColour (turquoise); g.drawRect (r, 4.0f); } } },
        { "bar_top-shadow", { 20, 16, [] (auto& g, Area r) { g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), 0, 0, juce::Colours::transparentBlack, 0, r.getBottom(), false)); g.fillRect (r); } } },
        { "butn_iphone-dialog", { 184, 62, [] (auto& g, Area r) { dialogButton (g, r, false); } } },
        { "butn_iphone-dialog-down", { 184, 62, [] (auto& g, Area r) { dialogButton (g, r, true); } } },
        { "butn_blu-dialog-r", { 184, 62, [] (auto& g, Area r) { dialogButton (g, r, false); } } },
        { "butn_blu-dialog-r-down", { 184, 62, [] (auto& g, Area r) { dialogButton (g, r, true); } } },
        { "ui_inset-rpanel-bottom", { 20, 54, [] (auto& g, Area r) { g.setColour (Colour (0xff1c1c1c)); g.fillRect (r); } } },
        { "activity-window2", { 472, 338, [] (auto& g, Area r) {
              g.setColour (Colour (0xe8202020)); g.fillRoundedRectangle (r.reduced (4.0f), 24.0f);
              g.setColour (Colour (0xff5a5a5a)); g.drawRoundedRectangle (r.reduced (4.0f), 24.0f, 3.0f); } } },
        { "swipe_dot_normal", { 15, 15, [] (auto& g, Area r) { dot (g, r, Colour (0xff707070)); } } },
        { "swipe_dot_active", { 15, 15, [] (auto& g, Area r) { dot (g, r, Colour (0xfff0f0f0)); } } },
        { "ShareTableButton_Down", { 516, 72, [] (auto& g, Area r) { g.setColour (turquoise.withAlpha (0.45f)); g.fillRect (r); } } },
        { "breaker-bar_share", { 294, 2, [] (auto& g, Area r) { g.setColour (Colour (0xff5a5a5a)); g.fillRect (r); } } },
        { "ui_butn-bar_preset", { 20, 60, [] (auto& g, Area r) { g.setColour (Colour (0xff2c2c2c)); g.fillRect (r); } } },
        { "ui_butn-bar_shadowtop", { 20, 4, [] (auto& g, Area r) { g.setColour (juce::Colours::black.withAlpha (0.5f)); g.fillRect (r); } } },
        { "ui_butn-bar_shadowbottom", { 20, 4, [] (auto& g, Area r) { g.setColour (juce::Colours::black.withAlpha (0.5f)); g.fillRect (r); } } },
        { "tool_arrowL", { 60, 60, [] (auto& g, Area r) { arrow (g, r, true, Colour (0xffb0b0b0)); } } },
        { "tool_arrowL-hover", { 60, 60, [] (auto& g, Area r) { arrow (g, r, true, Colour (0xfff0f0f0)); } } },
        { "tool_arrowL-down", { 60, 60, [] (auto& g, Area r) { arrow (g, r, true, turquoise); } } },
        { "tool_arrowR", { 60, 60, [] (auto& g, Area r) { arrow (g, r, false, Colour (0xffb0b0b0)); } } },
        { "tool_arrowR-hover", { 60, 60, [] (auto& g, Area r) { arrow (g, r, false, Colour (0xfff0f0f0)); } } },
        { "tool_arrowR-down", { 60, 60, [] (auto& g, Area r) { arrow (g, r, false, turquoise); } } },
    };
    return table;
}

// Freed with the framework's other singletons, before its leak checks run.
struct DrawnImages final : public juce::DeletedAtShutdown
{
    // Resets the singleton's static pointer, which would otherwise still point at the deleted
    // object.
    ~DrawnImages() override { clearSingletonInstance(); }
    std::map<juce::String, juce::Image> images;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (DrawnImages)
};

JUCE_IMPLEMENT_SINGLETON (DrawnImages)

std::map<juce::String, juce::Image>& drawn()
{
    return DrawnImages::getInstance()->images;
}
} // namespace

juce::Image getListImage (const juce::String& name)
{
    // Asked on every call, before the cache, so a picture the store can supply wins over one
    // already drawn under the same name.
    if (auto image = kitimages::get (name); image.isValid())
        return image;

    auto& images = drawn();
    if (auto found = images.find (name); found != images.end())
        return found->second;

    const auto& table = standIns();
    const auto entry = table.find (name);
    // An unknown name gives a null image and is not cached, so the next request for it searches
    // again.
    if (entry == table.end())
        return {};

    // The final true clears the pixels to transparent; the painters that leave corners or edges
    // untouched rely on that.
    juce::Image image (juce::Image::ARGB, entry->second.width, entry->second.height, true);
    {
        // The inner scope destroys the graphics context, and so completes the drawing, before the
        // image is cached and handed out.
        juce::Graphics g (image);
        entry->second.draw (g, image.getBounds().toFloat());
    }
    // A juce::Image copy refers to the same pixels, so a caller that paints into the returned
    // image also changes the cached one.
    images[name] = image;
    return image;
}

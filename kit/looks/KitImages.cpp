/*
 * Turns an image name into a juce::Image by trying four sources in a fixed order: a test override,
 * the cache, the embedded table, and last a picture painted in code from standIns. Whatever the
 * last two steps yield goes into the cache, so later lookups of that name skip the work. Overrides
 * are checked first and never copied into the cache, which is why clearing them brings the
 * ordinary images back. Both maps live in one lazily created singleton without a lock, so calls
 * must stay on a single thread.
 */
#include "kit/looks/KitImages.h"

#include "core/resources/EmbeddedResources.h"

#include <map>

namespace
{
// Freed with the framework's other singletons, before its leak checks run.
struct ImageStore final : public juce::DeletedAtShutdown
{
    // Resets the singleton's static pointer, which would otherwise dangle once the framework has
    // deleted this object at shutdown.
    ~ImageStore() override { clearSingletonInstance(); }
    std::map<juce::String, juce::Image> cache, overrides;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ImageStore)
};

JUCE_IMPLEMENT_SINGLETON (ImageStore)

std::map<juce::String, juce::Image>& cache() { return ImageStore::getInstance()->cache; }
std::map<juce::String, juce::Image>& overrides() { return ImageStore::getInstance()->overrides; }

juce::Image decodeEmbedded (const juce::String& name)
{
    // Tries the plain name, then the name with ".png", so "butn_tool" also finds "butn_tool.png".
    // The first non-null entry ends the search, even if its picture turns out to be invalid.
    for (const auto& candidate : { name, name + ".png" })
        if (auto image = getUiImage (candidate); image != nullptr)
            return image->toJuceImage();

    // An invalid image means "not held"; get and isEmbedded both test for it with isValid().
    return {};
}

using juce::Colour;

// Stand-in drawing: a size in pixels (double resolution) and a small painter.
struct StandIn
{
    // Compared in full and case-sensitively with the requested name; no extension is tried here.
    const char* name;
    int width, height;
    // A plain function pointer, so the table's lambdas must not capture anything. Converting to
    // this type also settles what their auto parameters are.
    void (*draw) (juce::Graphics&, juce::Rectangle<float>);
};

void roundedFill (juce::Graphics& g, juce::Rectangle<float> r, Colour fill, Colour line, float corner)
{
    g.setColour (fill);
    // The two-pixel outline is centred on the edge, so an inset of one pixel keeps its outer half
    // inside r.
    g.fillRoundedRectangle (r.reduced (1.0f), corner);
    g.setColour (line);
    g.drawRoundedRectangle (r.reduced (1.0f), corner, 2.0f);
}

void fillWith (juce::Graphics& g, juce::Rectangle<float> r, Colour c) { g.setColour (c); g.fillRect (r); }

void checkBox (juce::Graphics& g, juce::Rectangle<float> r, bool ticked)
{
    // The box is a square as high as r, placed at the origin, so r itself must start at 0, 0. A
    // height of 44 gives an inset of 6.6 and a box of 30.8.
    auto box = juce::Rectangle<float> (r.getHeight(), r.getHeight()).reduced (r.getHeight() * 0.15f);
    roundedFill (g, box, Colour (0xff303030), Colour (0xffd0d0d0), 4.0f);

    if (ticked)
    {
        juce::Path tick;
        // The tick's points are fractions of the box, so it scales with the image.
        tick.startNewSubPath (box.getRelativePoint (0.22f, 0.52f));
        tick.lineTo (box.getRelativePoint (0.42f, 0.74f));
        tick.lineTo (box.getRelativePoint (0.80f, 0.26f));
        g.setColour (Colour (0xff4fc3d4));
        g.strokePath (tick, juce::PathStrokeType (r.getHeight() * 0.1f));
    }
}

void cap (juce::Graphics& g, juce::Rectangle<float> r, Colour c, bool left)
{
    g.setColour (c);
    auto body = r.withTrimmedTop (8.0f).withTrimmedBottom (8.0f);
    // The shape is twice as wide as the image, so its far rounded end is clipped away and the
    // inner edge stays straight to meet the centre piece. With a width of 12, the left cap spans 0
    // to 24 and the right one -12 to 12.
    g.fillRoundedRectangle (left ? body.withWidth (r.getWidth() * 2.0f) : body.withLeft (r.getX() - r.getWidth()), 8.0f);
}

void homeIcon (juce::Graphics& g, juce::Rectangle<float> r, Colour c)
{
    juce::Path house;
    // A 64 x 48 image leaves about 28 x 27 for the house; the roof takes the upper half and the
    // walls the lower.
    auto b = r.reduced (r.getWidth() * 0.28f, r.getHeight() * 0.22f);
    house.addTriangle (b.getX(), b.getCentreY(), b.getCentreX(), b.getY(), b.getRight(), b.getCentreY());
    // The walls are 70 % of the roof's width, with 15 % left free on either side.
    house.addRectangle (b.getX() + b.getWidth() * 0.15f, b.getCentreY(), b.getWidth() * 0.7f, b.getHeight() * 0.5f);
    g.setColour (c);
    g.fillPath (house);
}

// The left, centre and right pieces of a strip share their height and main colour so that they
// join without a step; change them together. Names must stay unique, because the search stops at
// the first match.
const StandIn standIns[] = {
    { "butn_tool", 78, 78, [] (auto& g, auto r) { roundedFill (g, r, Colour (0xff3a3a3a), Colour (0xff5a5a5a), 8.0f); } },
    { "butn_tool-down", 78, 78, [] (auto& g, auto r) { roundedFill (g, r, Colour (0xff1f6f80), Colour (0xff4fc3d4), 8.0f); } },
    { "check_box_square_inactive", 44, 44, [] (auto& g, auto r) { checkBox (g, r, false); } },
    { "check_box_square_active", 44, 44, [] (auto& g, auto r) { checkBox (g, r, true); } },
    { "Button_Cyan_Left", 12, 54, [] (auto& g, auto r) { cap (g, r, Colour (0xff3c8f9c), true); } },
    { "Button_Cyan_Center", 12, 54, [] (auto& g, auto r) { fillWith (g, r.withTrimmedTop (8.0f).withTrimmedBottom (8.0f), Colour (0xff3c8f9c)); } },
    { "Button_Cyan_Right", 12, 54, [] (auto& g, auto r) { cap (g, r, Colour (0xff3c8f9c), false); } },
    { "Button_Cyan_Left_Active", 12, 54, [] (auto& g, auto r) { cap (g, r, Colour (0xff4fc3d4), true); } },
    { "Button_Cyan_Center_Active", 12, 54, [] (auto& g, auto r) { fillWith (g, r.withTrimmedTop (8.0f).withTrimmedBottom (8.0f), Colour (0xff4fc3d4)); } },
    { "Button_Cyan_Right_Active", 12, 54, [] (auto& g, auto r) { cap (g, r, Colour (0xff4fc3d4), false); } },
    { "buttonArrowR", 24, 28, [] (auto& g, auto r) { g.setColour (Colour (0xfff2cf4d)); juce::Path p; p.addTriangle (r.getX() + 6, r.getY() + 6, r.getRight() - 6, r.getCentreY(), r.getX() + 6, r.getBottom() - 6); g.fillPath (p); } },
    { "buttonArrowR-down", 24, 28, [] (auto& g, auto r) { g.setColour (Colour (0xffffffff)); juce::Path p; p.addTriangle (r.getX() + 6, r.getY() + 6, r.getRight() - 6, r.getCentreY(), r.getX() + 6, r.getBottom() - 6); g.fillPath (p); } },
    { "ui_slider_thumb_phone", 38, 38, [] (auto& g, auto r) { g.setColour (Colour (0xfff0f0f0)); g.fillEllipse (r.reduced (3.0f)); g.setColour (Colour (0xff4fc3d4)); g.drawEllipse (r.reduced (4.0f), 3.0f); } },
    { "ui_slider-thumb", 46, 46, [] (auto& g, auto r) { g.setColour (Colour (0xfff0f0f0)); g.fillEllipse (r.reduced (6.0f)); } },
    { "ui_bpanel-left", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff2a2a2a)); } },
    { "ui_bpanel-center", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff2a2a2a)); } },
    { "ui_bpanel-right", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff2a2a2a)); } },
    { "ui_rpanel-top-left", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff474747)); fillWith (g, r.withTrimmedRight (r.getWidth() - 2.0f), Colour (0xff5c5c5c)); } },
    { "ui_rpanel-top-center", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff474747)); fillWith (g, r.withHeight (2.0f), Colour (0xff5c5c5c)); } },
    { "ui_rpanel-top-right", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff474747)); fillWith (g, r.withTrimmedLeft (r.getWidth() - 2.0f), Colour (0xff5c5c5c)); } },
    { "ui_rpanel-bottom-left", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff383838)); } },
    { "ui_rpanel-bottom-center", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff383838)); } },
    { "ui_rpanel-bottom-right", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff383838)); } },
    { "ui_inset-rpanel-top", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff1c1c1c)); } },
    { "ui_inset-rpanel-center", 20, 54, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff1c1c1c)); } },
    { "Notify_Number_Circle", 32, 32, [] (auto& g, auto r) { g.setColour (Colour (0xffd23030)); g.fillEllipse (r); } },
    { "activity-window_small", 300, 40, [] (auto& g, auto r) { roundedFill (g, r, Colour (0xe0202020), Colour (0xff5a5a5a), 10.0f); } },
    { "icon_vert_divider", 4, 46, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff5a5a5a)); } },
    { "icon_tab_home", 64, 48, [] (auto& g, auto r) { homeIcon (g, r, Colour (0xffb0b0b0)); } },
    { "icon_tab_home_down", 64, 48, [] (auto& g, auto r) { homeIcon (g, r, Colour (0xff4fc3d4)); } },
    { "tool_divider_1", 502, 94, [] (auto& g, auto r) { roundedFill (g, r, Colour (0xff262626), Colour (0xff3c3c3c), 10.0f); } },
    { "breaker-bar", 2, 35, [] (auto& g, auto r) { fillWith (g, r, Colour (0xff8a8f92)); } },
    { "butn_blu-dialog-r", 194, 62, [] (auto& g, auto r) { roundedFill (g, r.reduced (2.0f), Colour (0xff2f8fa0), Colour (0xff4fc3d4), 14.0f); } },
    { "butn_blu-dialog-r-down", 194, 62, [] (auto& g, auto r) { roundedFill (g, r.reduced (2.0f), Colour (0xff1f6f80), Colour (0xff4fc3d4), 14.0f); } },
    { "tool_divider_2or4", 502, 94, [] (auto& g, auto r) { roundedFill (g, r, Colour (0xff262626), Colour (0xff3c3c3c), 10.0f); } },
};

juce::Image drawStandIn (const juce::String& name)
{
    for (const auto& s : standIns)
    {
        if (name != s.name)
            continue;

        // The final true clears the pixels to transparent, so whatever a painter leaves untouched
        // stays see-through.
        juce::Image image (juce::Image::ARGB, s.width, s.height, true);
        juce::Graphics g (image);
        s.draw (g, image.getBounds().toFloat());
        return image;
    }

    // A name without a table entry yields an invalid image, which get passes on to its caller.
    return {};
}
} // namespace

namespace kitimages
{
juce::Image get (const juce::String& name)
{
    // Presence decides, not validity: an invalid image set as an override is returned as it is.
    if (auto o = overrides().find (name); o != overrides().end())
        return o->second;

    auto& images = cache();

    if (auto found = images.find (name); found != images.end())
        return found->second;

    auto image = decodeEmbedded (name);

    // This also catches an embedded entry that was found but gave no valid picture.
    if (! image.isValid())
        image = drawStandIn (name);

    // Invalid results are stored too, so an unknown name is searched for only once. Image copies
    // share their pixels, so a caller that wants to draw into the result must duplicate it first.
    images[name] = image;
    return image;
}

bool isEmbedded (const juce::String& name)
{
    // Goes past both the overrides and the cache, so it repeats the lookup on every call.
    return decodeEmbedded (name).isValid();
}

void setForTesting (const juce::String& name, const juce::Image& image)
{
    overrides()[name] = image;
}

void clearForTesting()
{
    // The cache needs no clearing, since no override ever enters it.
    overrides().clear();
}
} // namespace kitimages

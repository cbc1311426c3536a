/*
 * Draws the start-up tip pages in code and saves them as PNG files. writeWizardPages walks the
 * page indices and renderWizardPage builds one picture from back to front: background gradient,
 * art panel, the artwork of that page, then the text column from drawSteps. The artworks share one
 * landscape, drawPhoto, which takes its colours from a Scene, so grey, toned and coloured versions
 * have the same shapes. Page functions receive their Rect by value and may cut slices off it
 * without moving the caller's layout.
 */
#include "WizardPages.h"

#include "AssetStyle.h"
#include "Glyphs.h"
#include "ImageManifest.h"

using namespace assetstyle;

namespace
{
// Twice the shown size on both axes, so every length, font height and line width in these
// functions counts half as much on screen: a 26 high label shows as 13.
constexpr int pageWidth = 1360, pageHeight = 954; // shown at 680 x 477
constexpr int pageCount = 4;
using Rect = juce::Rectangle<float>;

/** Colours of the sample photograph: greys before colouring, real colours after. */
struct Scene
{
    juce::Colour skyTop, skyBottom, sun, farHills, nearHills, figure;
};

// Scene is filled by position, so the colours here must stay in the order of its members. The
// greys also supply the brightness steps for tinted.
const Scene greyScene { juce::Colour (205, 205, 205), juce::Colour (150, 150, 150), juce::Colour (240, 240, 240),
                        juce::Colour (110, 110, 110), juce::Colour (70, 70, 70), juce::Colour (40, 40, 40) };
const Scene colourScene { juce::Colour (92, 150, 214), juce::Colour (236, 196, 150), juce::Colour (255, 226, 140),
                          juce::Colour (96, 130, 110), juce::Colour (70, 112, 58), juce::Colour (176, 54, 48) };

// Keeps the brightness of each grey and takes hue and saturation from the tint, the saturation cut
// to 60 percent. For the tint (170, 120, 70) the saturation is 100 / 170 = 0.59, so the result has
// about 0.35; the sky top, grey 205, becomes a brown whose strongest channel is still about 205.
Scene tinted (juce::Colour tint)
{
    auto t = [tint] (juce::Colour grey) { return tint.withBrightness (grey.getBrightness()).withSaturation (tint.getSaturation() * 0.6f); };
    return { t (greyScene.skyTop), t (greyScene.skyBottom), t (greyScene.sun), t (greyScene.farHills), t (greyScene.nearHills), t (greyScene.figure) };
}

// Nearly all shapes are fractions of r, so two calls with the same rectangle match point for point
// whatever the Scene. pagePaint depends on this.
void drawPhoto (juce::Graphics& g, Rect r, const Scene& s)
{
    // A clip region can only be narrowed, so the state is saved here and restored before the frame
    // is drawn. Without the pair, later drawing would stay confined to this photograph.
    g.saveState();
    g.reduceClipRegion (r.toNearestInt());
    // The gradient ends at 70 percent of the height and holds its last colour below that, where
    // the hills cover most of it.
    g.setGradientFill (juce::ColourGradient::vertical (s.skyTop, r.getY(), s.skyBottom, r.getY() + r.getHeight() * 0.7f));
    g.fillRect (r);
    g.setColour (s.sun);
    // Both diameters come from the width, which keeps the sun round in a picture of any
    // proportions.
    g.fillEllipse (r.getX() + r.getWidth() * 0.66f, r.getY() + r.getHeight() * 0.12f, r.getWidth() * 0.14f, r.getWidth() * 0.14f);
    // Builds one ridge from the left edge to the right and closes it along the bottom. The first
    // sine term runs from 0 to 1 and the second from 0.6 to 1, so the ridge stays between base -
    // peak and base, as fractions of the height from the top. For the far hills at x = 0 that is
    // 0.62 - 0.18 * 0.74 * 0.6 = 0.54.
    auto hills = [&] (float base, float peak, float phase, juce::Colour c) {
        juce::Path p;
        p.startNewSubPath (r.getX(), r.getBottom());
        // The small excess over 1 lets the last step through when adding 0.02 repeatedly lands
        // slightly above 1; otherwise the ridge could stop short of the right edge.
        for (float x = 0.0f; x <= 1.0001f; x += 0.02f)
            p.lineTo (r.getX() + x * r.getWidth(),
                      r.getY() + r.getHeight() * (base - peak * (0.5f + 0.5f * std::sin (x * 7.0f + phase)) * (0.6f + 0.4f * std::sin (x * 3.0f))));
        p.lineTo (r.getRight(), r.getBottom());
        p.closeSubPath();
        g.setColour (c);
        g.fillPath (p);
    };
    // The far ridge goes first so that the near one overlaps it.
    hills (0.62f, 0.18f, 0.5f, s.farHills);
    hills (0.82f, 0.12f, 2.3f, s.nearHills);
    // A walker on the hill, the part a user colours first.
    const float fx = r.getX() + r.getWidth() * 0.3f, fy = r.getY() + r.getHeight() * 0.6f, fs = r.getHeight() * 0.07f;
    g.setColour (s.figure);
    // Head and body are sized from the picture height alone and centred on fx. The head ends at fy
    // - 0.7 fs and the body begins at fy - 0.75 fs, a slight overlap that leaves no gap at the
    // neck.
    g.fillEllipse (fx - fs * 0.35f, fy - fs * 1.4f, fs * 0.7f, fs * 0.7f);
    g.fillRoundedRectangle (fx - fs * 0.4f, fy - fs * 0.75f, fs * 0.8f, fs * 1.6f, fs * 0.3f);
    g.restoreState();
    // The frame comes after the restore, so the rounded clip rectangle cannot shave its edge. A
    // clip set by the caller still applies to it.
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.drawRect (r, 3.0f);
}

// The scale of 1.0 forbids squeezing the letters sideways, so text has to fit by wrapping within
// the given number of lines.
void drawText (juce::Graphics& g, const juce::String& text, Rect area, float height, juce::Colour colour, bool bold = false, int lines = 1)
{
    g.setColour (colour);
    g.setFont (uiFont (height, bold));
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::topLeft, lines, 1.0f);
}

/** The right-hand column: page number, title and three numbered steps with icons. */
void drawSteps (juce::Graphics& g, int index, const juce::String& title, const juce::StringArray& steps, const juce::StringArray& glyphs)
{
    // Shares its top and height with the art panel in renderWizardPage, which ends at x = 700.
    // This column spans 760 to 1300 and leaves a margin of 60 at the right.
    const Rect column (760.0f, 90.0f, 540.0f, 780.0f);
    drawText (g, "TIP " + juce::String (index + 1) + " OF " + juce::String (pageCount), column.withHeight (40.0f), 26.0f, accentLight, true);
    drawText (g, title, column.withTrimmedTop (50.0f).withHeight (150.0f), 60.0f, juce::Colours::white, true, 2);
    // Steps start at y = 330, below the title box that ends at 290. With a pitch of 170 three
    // steps start at 330, 500 and 670; a fourth would start at 840 and its text box would run past
    // the page height of 954.
    float y = column.getY() + 240.0f;
    for (int i = 0; i < steps.size(); ++i)
    {
        const Rect badge (column.getX(), y, 72.0f, 72.0f);
        g.setColour (panelLight);
        g.fillEllipse (badge);
        g.setColour (accent);
        // The outline is centred on its path, so pulling the circle in by half the line width
        // keeps the stroke inside the badge.
        g.drawEllipse (badge.reduced (1.5f), 3.0f);
        // Steps and glyphs are parallel lists, read with the same index, so each call has to pass
        // them in matching order and length.
        drawGlyph (g, glyphs[i], badge.reduced (16.0f), iconHover);
        drawText (g, steps[i], { column.getX() + 96.0f, y + 2.0f, column.getWidth() - 96.0f, 150.0f }, 29.0f, iconNormal, false, 4);
        y += 170.0f;
    }
}

void drawPanel (juce::Graphics& g, Rect area)
{
    // The shadow is the same shape moved down by 8 and painted first; the opaque panel then covers
    // all but its lower rim.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (area.translated (0.0f, 8.0f), 28.0f);
    g.setColour (juce::Colour (56, 56, 56));
    g.fillRoundedRectangle (area, 28.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (area.reduced (1.0f), 28.0f, 2.0f);
}

// The top strip is cut off art itself, so the drop area below is worked out from what remains.
void pageOpen (juce::Graphics& g, Rect art)
{
    // A mock top bar with the Open button lit, and a photo dropped onto the drop area.
    auto bar = art.removeFromTop (90.0f).reduced (30.0f, 18.0f);
    g.setColour (panel);
    g.fillRoundedRectangle (bar, 12.0f);
    const char* icons[] = { "folder", "save", "undo", "redo", "zoomIn" };
    for (int i = 0; i < 5; ++i)
    {
        // Slots are 76 wide at a pitch of 92. The fifth ends at 16 + 4 * 92 + 76 = 460, inside the
        // 580 wide bar.
        Rect slot (bar.getX() + 16.0f + (float) i * 92.0f, bar.getY() + 4.0f, 76.0f, bar.getHeight() - 8.0f);
        if (i == 0)
        {
            g.setColour (accent.withAlpha (0.3f));
            g.fillRoundedRectangle (slot, 8.0f);
            g.setColour (accent);
            g.drawRoundedRectangle (slot, 8.0f, 2.5f);
        }
        drawGlyph (g, icons[i], slot.reduced (12.0f, 6.0f), i == 0 ? juce::Colours::white : iconNormal);
    }
    auto drop = art.reduced (60.0f, 50.0f);
    juce::Path border, dashed;
    border.addRoundedRectangle (drop, 20.0f);
    const float dashes[] = { 18.0f, 12.0f };
    // createDashedStroke turns the border into an outline of separate dashes, 18 long with gaps of
    // 12, so the result is filled and not stroked. The final argument is the length of the dash
    // array.
    juce::PathStrokeType (4.0f).createDashedStroke (dashed, border, dashes, 2);
    g.setColour (iconNormal.withAlpha (0.7f));
    g.fillPath (dashed);
    drawPhoto (g, drop.reduced (70.0f, 60.0f).translated (20.0f, -10.0f), greyScene);
    // Overlaps the lower right corner of the photograph, so it has to be drawn after it.
    drawGlyph (g, "move", { drop.getRight() - 150.0f, drop.getBottom() - 130.0f, 110.0f, 110.0f }, accentLight);
}

// Draws the photograph twice in the same place, first grey and then in colour through a clip
// shaped like a brush stroke.
void pagePaint (juce::Graphics& g, Rect art)
{
    // reduced returns a new rectangle, so this cut leaves art whole. The layer list below
    // therefore measures from the same origin: the photograph takes 400 and the list starts at
    // 430.
    auto photoArea = art.reduced (40.0f).removeFromTop (400.0f);
    drawPhoto (g, photoArea, greyScene);
    // The coloured part shows through where the brush has passed.
    juce::Path stroke;
    stroke.startNewSubPath (photoArea.getX() + 40.0f, photoArea.getBottom() - 90.0f);
    stroke.cubicTo (photoArea.getX() + 180.0f, photoArea.getY() + 120.0f, photoArea.getCentreX(), photoArea.getBottom() - 40.0f,
                    photoArea.getRight() - 60.0f, photoArea.getY() + 90.0f);
    juce::Path brushed;
    // Widens the centre line into a closed shape 130 across with round ends, which can then serve
    // as a clip region.
    juce::PathStrokeType (130.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (brushed, stroke);
    g.saveState();
    g.reduceClipRegion (brushed);
    // Needs exactly the rectangle of the grey drawing, or the coloured patch would not line up
    // with it. The save and restore inside drawPhoto nest within this clip.
    drawPhoto (g, photoArea, colourScene);
    g.restoreState();
    // A layer list beside it.
    auto list = art.reduced (40.0f).withTrimmedTop (430.0f);
    const char* names[] = { "Sky", "Hills", "Background Effect" };
    for (int i = 0; i < 3; ++i)
    {
        auto row = list.removeFromTop (62.0f).reduced (0.0f, 4.0f);
        g.setColour (i == 0 ? accentDark.brighter (0.25f) : juce::Colour (78, 78, 78));
        g.fillRoundedRectangle (row, 8.0f);
        // Cutting the icon square off the row moves the start of the name to the right. The row
        // background is already filled, so it keeps its full width.
        drawGlyph (g, "eye", row.removeFromLeft (70.0f).reduced (14.0f), iconHover);
        drawText (g, names[i], row.reduced (8.0f, 12.0f), 28.0f, juce::Colours::white);
        if (i == 2)
            drawGlyph (g, "lock", row.removeFromRight (60.0f).reduced (12.0f), iconNormal);
    }
}

void pageStyles (juce::Graphics& g, Rect art)
{
    // Matched by index with the captions in names; entry 0 is also the one framed as selected.
    const Scene looks[] = { tinted (juce::Colour (170, 120, 70)), tinted (juce::Colour (80, 120, 190)), greyScene, colourScene };
    const char* names[] = { "Tone Sepia", "Tone Blue", "Blk Wht", "Paint" };
    auto grid = art.reduced (50.0f, 70.0f);
    // Two columns with a gap of 40: the grid is 540 wide, so a cell is 250.
    const float cell = (grid.getWidth() - 40.0f) / 2.0f;
    for (int i = 0; i < 4; ++i)
    {
        // The remainder picks the column and the whole division picks the row. Item 3 is column 1,
        // row 1, which puts it at x = 110 + 290 = 400 and y = 160 + 270 = 430. The 60 taken off
        // the height leaves room for the caption.
        Rect thumb (grid.getX() + (float) (i % 2) * (cell + 40.0f), grid.getY() + (float) (i / 2) * (cell + 20.0f), cell, cell - 60.0f);
        drawPhoto (g, thumb, looks[i]);
        if (i == 0)
        {
            g.setColour (accent);
            g.drawRoundedRectangle (thumb.expanded (10.0f), 10.0f, 6.0f);
        }
        drawText (g, names[i], thumb.withY (thumb.getBottom() + 12.0f).withHeight (40.0f), 26.0f, iconNormal);
    }
}

void pageSave (juce::Graphics& g, Rect art)
{
    auto photo = art.reduced (60.0f).removeFromTop (420.0f);
    drawPhoto (g, photo, colourScene);
    auto chips = art.reduced (60.0f).withTrimmedTop (470.0f).removeFromTop (90.0f);
    const char* formats[] = { "JPEG", "PNG", "TIFF" };
    for (int i = 0; i < 3; ++i)
    {
        // Each chip is sliced off the left of the strip, so after the loop chips holds only the
        // remaining 70 of its 520 width.
        auto chip = chips.removeFromLeft (150.0f).reduced (8.0f, 10.0f);
        g.setColour (i == 0 ? accentDark : panelLight);
        g.fillRoundedRectangle (chip, 14.0f);
        g.setColour (juce::Colours::white);
        g.setFont (uiFont (28.0f, true));
        g.drawText (formats[i], chip, juce::Justification::centred);
    }
    // withSizeKeepingCentre replaces the size, so only the centre of the remaining strip matters
    // and the icon may be wider than the strip.
    drawGlyph (g, "save", chips.reduced (20.0f, 0.0f).withSizeKeepingCentre (80.0f, 80.0f), accentLight);
}
} // namespace

juce::Image renderWizardPage (int index)
{
    // The software image type keeps the pixels in ordinary memory and does not depend on the
    // platform's own image format.
    juce::Image page (juce::Image::ARGB, pageWidth, pageHeight, true, juce::SoftwareImageType());
    juce::Graphics g (page);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (52, 52, 52), 0.0f, juce::Colour (30, 30, 30), (float) pageHeight));
    g.fillAll();
    const Rect art (60.0f, 90.0f, 640.0f, 780.0f);
    drawPanel (g, art);
    switch (index)
    {
        case 0:
            pageOpen (g, art);
            drawSteps (g, index, "Open a photo",
                       { "Click Open in the top bar, or drag a photo onto the window.",
                         "JPEG, PNG and TIFF files open, colour or black and white.",
                         "Your photo opens in black and white, ready for colour." },
                       { "folder", "grid", "blackWhite" });
            break;
        case 1:
            pagePaint (g, art);
            drawSteps (g, index, "Paint colour on layers",
                       { "Add a paint layer with + in the layer list.",
                         "Pick a colour and brush it over the area; the photo's detail stays.",
                         "Give skin, sky and clothes their own layers to change each later." },
                       { "plus", "sliders", "layers" });
            break;
        case 2:
            pageStyles (g, art);
            drawSteps (g, index, "Apply a style",
                       { "Open the Style Browser at the bottom of the window.",
                         "Click a thumbnail to give the whole photo that look.",
                         "Shuffle to try variations; save your own look as a style." },
                       { "arrowRight", "star", "shuffle" });
            break;
        // The default branch serves index 3 and also any index outside 0 to 2, so a new page needs
        // its own case as well as a larger pageCount.
        default:
            pageSave (g, art);
            drawSteps (g, index, "Save your work",
                       { "Click Save to export the coloured photo as JPEG, PNG or TIFF.",
                         "Save a project to keep the layers and continue later.",
                         "Undo and redo step through every change before you save." },
                       { "save", "duplicate", "undo" });
            break;
    }
    return page;
}

// Stops at the first page that cannot be written and leaves earlier pages on disk. error is set
// only when the result is false.
bool writeWizardPages (const juce::File& folder, juce::String& error)
{
    // The result is not examined here; if the folder is missing, the first writePng fails and its
    // path is reported.
    folder.createDirectory();
    for (int i = 0; i < pageCount; ++i)
    {
        // File numbers start at 1 while indices start at 0. The zero is fixed text, so the
        // two-digit form holds up to page 9.
        auto file = folder.getChildFile ("corvellaWizardPage_0" + juce::String (i + 1) + ".png");
        if (! writePng (renderWizardPage (i), file))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    return true;
}

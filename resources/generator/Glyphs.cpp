/*
 * Looks up an icon by name and paints it in one colour, scaled to the area it is given. Icons are
 * described as code: a table maps a name to a function that adds lines and solid areas to an empty
 * Shape on a 24 x 24 grid, with y growing downwards. drawGlyph runs that function anew for a
 * drawing, then scales and centres the two paths in the target area, strokes first and fills on
 * top. Small helpers draw parts such as arrow heads, so a change in a helper shows in all icons
 * that use it.
 */
#include "Glyphs.h"

#include <functional>
#include <map>

namespace
{
constexpr float gridSize = 24.0f;   // icons are designed on a 24 x 24 grid
constexpr float strokeUnits = 1.8f; // line weight in grid units

// Both paths are in grid units and take the same colour. A builder receives them empty and may use
// one or both.
struct Shape
{
    juce::Path stroke; // drawn as rounded lines
    juce::Path fill;   // filled solid
};

// Starts its own sub-path, so the line isn't joined to what the path held before.
void line (juce::Path& p, float x1, float y1, float x2, float y2)
{
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
}

// angle is the direction the arrow points in, in radians: 0 is right, pi left and, as y grows
// downwards, pi / 2 down. In save, tip (12, 15), angle pi / 2 and size 5 give strokes ending near
// (8.8, 11.2) and (15.2, 11.2).
void arrowHead (juce::Path& p, float tipX, float tipY, float angle, float size = 3.5f)
{
    // Two short strokes from the tip, 40 degrees either side of the reversed direction.
    constexpr float spread = 0.7f;
    for (float side : { -spread, spread })
        line (p, tipX, tipY, tipX - size * std::cos (angle + side), tipY - size * std::sin (angle + side));
}

// (dx, dy) is a unit vector towards the tip. The shape is one continuous line, so the tip gets a
// rounded joint. arrowLeft, at (10, 12) with (-1, 0) and size 3.5, runs from (13.5, 17.6) through
// (6.5, 12) to (13.5, 6.4).
void chevron (juce::Path& p, float cx, float cy, float dx, float dy, float size)
{
    p.startNewSubPath (cx - dx * size - dy * size * 1.6f, cy - dy * size - dx * size * 1.6f);
    p.lineTo (cx + dx * size, cy + dy * size);
    p.lineTo (cx - dx * size + dy * size * 1.6f, cy - dy * size + dx * size * 1.6f);
}

void magnifier (Shape& s, bool plus)
{
    s.stroke.addEllipse (3.5f, 3.5f, 13.0f, 13.0f);
    // The handle starts about 6.4 from the lens centre at (10, 10), just inside the rim at 6.5, so
    // the two strokes meet.
    line (s.stroke, 14.5f, 14.5f, 20.5f, 20.5f);
    line (s.stroke, 6.8f, 10.0f, 13.2f, 10.0f);
    if (plus)
        line (s.stroke, 10.0f, 6.8f, 10.0f, 13.2f);
}

// sign chooses the mark at the upper right: 0 draws none, a negative value a minus, and a positive
// one a plus, which is the minus with an upright added.
void ellipseTool (Shape& s, int sign)
{
    s.stroke.addEllipse (3.0f, 6.0f, 15.0f, 12.0f);
    if (sign != 0)
    {
        line (s.stroke, 17.0f, 4.0f, 23.0f, 4.0f);
        if (sign > 0)
            line (s.stroke, 20.0f, 1.0f, 20.0f, 7.0f);
    }
    s.fill.addEllipse (9.5f, 11.0f, 2.0f, 2.0f);
}

void eye (Shape& s)
{
    // A quadratic curve gets halfway to its control point, so the lids reach y = 7.25 and 16.75,
    // and the pupil from 8.5 to 15.5 fits between them.
    s.stroke.startNewSubPath (2.0f, 12.0f);
    s.stroke.quadraticTo (12.0f, 2.5f, 22.0f, 12.0f);
    s.stroke.quadraticTo (12.0f, 21.5f, 2.0f, 12.0f);
    s.fill.addEllipse (8.5f, 8.5f, 7.0f, 7.0f);
}

using Builder = std::function<void (Shape&)>;

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid. Names match by exact case, and a map keeps one entry per name, so a repeated name
// would lose one of its icons.
const std::map<juce::String, Builder>& builders()
{
    static const std::map<juce::String, Builder> table {
        { "folder", [] (Shape& s) {
              s.stroke.startNewSubPath (3.0f, 19.0f);
              s.stroke.lineTo (3.0f, 5.0f); s.stroke.lineTo (9.0f, 5.0f); s.stroke.lineTo (11.0f, 7.5f);
              s.stroke.lineTo (19.0f, 7.5f); s.stroke.lineTo (19.0f, 10.0f);
              // The front flap starts again from the lower left corner, because the back outline
              // has ended at (19, 10).
              s.stroke.startNewSubPath (3.0f, 19.0f);
              s.stroke.lineTo (6.5f, 10.5f); s.stroke.lineTo (22.0f, 10.5f); s.stroke.lineTo (18.5f, 19.0f);
              s.stroke.closeSubPath(); } },
        { "save", [] (Shape& s) {
              s.stroke.startNewSubPath (4.0f, 14.0f); s.stroke.lineTo (4.0f, 20.0f);
              s.stroke.lineTo (20.0f, 20.0f); s.stroke.lineTo (20.0f, 14.0f);
              line (s.stroke, 12.0f, 3.0f, 12.0f, 15.0f);
              arrowHead (s.stroke, 12.0f, 15.0f, juce::MathConstants<float>::halfPi, 5.0f); } },
        { "crop", [] (Shape& s) {
              s.stroke.startNewSubPath (6.0f, 2.0f); s.stroke.lineTo (6.0f, 18.0f); s.stroke.lineTo (22.0f, 18.0f);
              s.stroke.startNewSubPath (2.0f, 6.0f); s.stroke.lineTo (18.0f, 6.0f); s.stroke.lineTo (18.0f, 22.0f); } },
        { "undo", [] (Shape& s) {
              s.stroke.startNewSubPath (5.0f, 9.0f);
              s.stroke.lineTo (15.0f, 9.0f);
              s.stroke.cubicTo (22.0f, 9.0f, 22.0f, 19.0f, 15.0f, 19.0f);
              s.stroke.lineTo (9.0f, 19.0f);
              arrowHead (s.stroke, 5.0f, 9.0f, juce::MathConstants<float>::pi, 4.5f); } },
        { "redo", [] (Shape& s) {
              // Mirror image of undo: x becomes 24 - x and the head turns from pi to 0. Change the
              // two together to keep the pair matched.
              s.stroke.startNewSubPath (19.0f, 9.0f);
              s.stroke.lineTo (9.0f, 9.0f);
              s.stroke.cubicTo (2.0f, 9.0f, 2.0f, 19.0f, 9.0f, 19.0f);
              s.stroke.lineTo (15.0f, 19.0f);
              arrowHead (s.stroke, 19.0f, 9.0f, 0.0f, 4.5f); } },
        { "zoomIn", [] (Shape& s) { magnifier (s, true); } },
        { "zoomOut", [] (Shape& s) { magnifier (s, false); } },
        { "compare", [] (Shape& s) {
              s.stroke.addRoundedRectangle (3.0f, 5.0f, 18.0f, 14.0f, 2.0f);
              line (s.stroke, 12.0f, 2.0f, 12.0f, 22.0f);
              s.fill.addRectangle (12.0f, 5.0f, 9.0f, 14.0f); } },
        { "info", [] (Shape& s) {
              s.stroke.addEllipse (3.0f, 3.0f, 18.0f, 18.0f);
              line (s.stroke, 12.0f, 11.0f, 12.0f, 17.0f);
              s.fill.addEllipse (10.8f, 6.3f, 2.4f, 2.4f); } },
        { "grid", [] (Shape& s) {
              for (float x : { 4.0f, 13.5f })
                  for (float y : { 4.0f, 13.5f })
                      s.stroke.addRoundedRectangle (x, y, 6.5f, 6.5f, 1.2f); } },
        { "news", [] (Shape& s) {
              s.stroke.startNewSubPath (6.0f, 17.0f);
              s.stroke.lineTo (6.0f, 11.0f);
              s.stroke.cubicTo (6.0f, 4.5f, 18.0f, 4.5f, 18.0f, 11.0f);
              s.stroke.lineTo (18.0f, 17.0f); s.stroke.lineTo (20.0f, 18.5f); s.stroke.lineTo (4.0f, 18.5f);
              s.stroke.lineTo (6.0f, 17.0f);
              s.fill.addEllipse (10.0f, 19.5f, 4.0f, 3.0f); } },
        { "dice", [] (Shape& s) {
              s.stroke.addRoundedRectangle (4.0f, 4.0f, 16.0f, 16.0f, 3.0f);
              // The first entry spells out std::pair to give the list its type, and the others
              // convert to it. Subtracting 1.3, half the pip's size, centres a pip on its point.
              for (auto [x, y] : { std::pair { 8.5f, 8.5f }, { 12.0f, 12.0f }, { 15.5f, 15.5f }, { 15.5f, 8.5f }, { 8.5f, 15.5f } })
                  s.fill.addEllipse (x - 1.3f, y - 1.3f, 2.6f, 2.6f); } },
        { "move", [] (Shape& s) {
              const float pi = juce::MathConstants<float>::pi;
              line (s.stroke, 12.0f, 3.0f, 12.0f, 21.0f);
              line (s.stroke, 3.0f, 12.0f, 21.0f, 12.0f);
              arrowHead (s.stroke, 12.0f, 3.0f, -pi / 2, 3.5f);
              arrowHead (s.stroke, 12.0f, 21.0f, pi / 2, 3.5f);
              arrowHead (s.stroke, 3.0f, 12.0f, pi, 3.5f);
              arrowHead (s.stroke, 21.0f, 12.0f, 0.0f, 3.5f); } },
        { "brushReset", [] (Shape& s) {
              // Arc angles run clockwise from 12 o'clock, so a point on the arc is (sin, -cos)
              // from the centre, unlike the angle arrowHead takes. Going from 0.6 to 5.6 leaves a
              // gap of about 73 degrees at the top. The head sits at the arc's end near (6.6,
              // 5.4), pointing up and right.
              s.stroke.addCentredArc (12.0f, 12.0f, 8.5f, 8.5f, 0.0f, 0.6f, 5.6f, true);
              arrowHead (s.stroke, 12.0f + 8.5f * std::sin (5.6f), 12.0f - 8.5f * std::cos (5.6f), -0.9f, 3.5f);
              s.fill.addEllipse (9.0f, 9.0f, 6.0f, 6.0f); } },
        { "shuffle", [] (Shape& s) {
              s.stroke.startNewSubPath (3.0f, 7.0f);
              s.stroke.cubicTo (11.0f, 7.0f, 12.0f, 17.0f, 20.0f, 17.0f);
              s.stroke.startNewSubPath (3.0f, 17.0f);
              s.stroke.cubicTo (11.0f, 17.0f, 12.0f, 7.0f, 20.0f, 7.0f);
              arrowHead (s.stroke, 20.5f, 7.0f, 0.0f, 3.5f);
              arrowHead (s.stroke, 20.5f, 17.0f, 0.0f, 3.5f); } },
        { "savePreset", [] (Shape& s) {
              juce::Path star;
              star.addStar ({ 10.5f, 12.5f }, 5, 3.5f, 8.0f);
              s.stroke.addPath (star);
              line (s.stroke, 19.5f, 2.5f, 19.5f, 9.5f);
              line (s.stroke, 16.0f, 6.0f, 23.0f, 6.0f); } },
        { "trash", [] (Shape& s) {
              line (s.stroke, 4.0f, 6.5f, 20.0f, 6.5f);
              s.stroke.startNewSubPath (9.0f, 6.5f); s.stroke.lineTo (9.5f, 3.5f);
              s.stroke.lineTo (14.5f, 3.5f); s.stroke.lineTo (15.0f, 6.5f);
              s.stroke.startNewSubPath (6.0f, 6.5f); s.stroke.lineTo (7.0f, 20.5f);
              s.stroke.lineTo (17.0f, 20.5f); s.stroke.lineTo (18.0f, 6.5f);
              line (s.stroke, 10.0f, 10.0f, 10.3f, 17.0f);
              line (s.stroke, 14.0f, 10.0f, 13.7f, 17.0f); } },
        { "arrowLeft", [] (Shape& s) { chevron (s.stroke, 10.0f, 12.0f, -1.0f, 0.0f, 3.5f); } },
        { "arrowRight", [] (Shape& s) { chevron (s.stroke, 14.0f, 12.0f, 1.0f, 0.0f, 3.5f); } },
        { "plus", [] (Shape& s) { line (s.stroke, 12.0f, 5.0f, 12.0f, 19.0f); line (s.stroke, 5.0f, 12.0f, 19.0f, 12.0f); } },
        { "minus", [] (Shape& s) { line (s.stroke, 5.0f, 12.0f, 19.0f, 12.0f); } },
        { "duplicate", [] (Shape& s) {
              s.stroke.addRoundedRectangle (8.0f, 8.0f, 12.0f, 12.0f, 2.0f);
              // The rear sheet is an open line that stops short of the front one, so it looks
              // covered without anything being erased.
              s.stroke.startNewSubPath (5.0f, 15.5f); s.stroke.lineTo (4.0f, 15.5f);
              s.stroke.lineTo (4.0f, 4.0f); s.stroke.lineTo (15.5f, 4.0f); s.stroke.lineTo (15.5f, 5.0f); } },
        { "fx", [] (Shape& s) {
              s.stroke.startNewSubPath (11.0f, 5.0f);
              s.stroke.cubicTo (8.0f, 3.5f, 7.0f, 6.0f, 7.0f, 9.0f);
              s.stroke.lineTo (6.0f, 20.0f);
              line (s.stroke, 4.0f, 10.5f, 11.0f, 10.5f);
              line (s.stroke, 12.5f, 10.5f, 19.5f, 19.0f);
              line (s.stroke, 19.5f, 10.5f, 12.5f, 19.0f); } },
        { "ellipse", [] (Shape& s) { ellipseTool (s, 0); } },
        { "ellipseAdd", [] (Shape& s) { ellipseTool (s, 1); } },
        { "ellipseRemove", [] (Shape& s) { ellipseTool (s, -1); } },
        { "home", [] (Shape& s) {
              s.stroke.startNewSubPath (3.0f, 12.0f); s.stroke.lineTo (12.0f, 4.0f); s.stroke.lineTo (21.0f, 12.0f);
              s.stroke.startNewSubPath (6.0f, 10.0f); s.stroke.lineTo (6.0f, 20.0f); s.stroke.lineTo (18.0f, 20.0f);
              s.stroke.lineTo (18.0f, 10.0f);
              s.fill.addRectangle (10.0f, 14.0f, 4.0f, 6.0f); } },
        { "sliders", [] (Shape& s) {
              // The pairs hold y first and then x: the height of the rail, then the knob's centre
              // on it.
              for (auto [y, x] : { std::pair { 6.0f, 15.0f }, { 12.0f, 8.0f }, { 18.0f, 13.0f } })
              {
                  line (s.stroke, 3.0f, y, 21.0f, y);
                  s.fill.addEllipse (x - 2.6f, y - 2.6f, 5.2f, 5.2f);
              } } },
        { "eraser", [] (Shape& s) {
              s.stroke.startNewSubPath (13.0f, 4.0f); s.stroke.lineTo (21.0f, 12.0f); s.stroke.lineTo (13.0f, 20.0f);
              s.stroke.lineTo (8.0f, 20.0f); s.stroke.lineTo (3.5f, 15.5f); s.stroke.closeSubPath();
              line (s.stroke, 13.0f, 20.0f, 21.0f, 20.0f);
              // The solid end shares the corners (3.5, 15.5) and (8, 20) with the outline, so the
              // two must be moved together.
              s.fill.startNewSubPath (3.5f, 15.5f); s.fill.lineTo (8.5f, 10.5f); s.fill.lineTo (14.0f, 16.0f);
              s.fill.lineTo (10.0f, 20.0f); s.fill.lineTo (8.0f, 20.0f); s.fill.closeSubPath(); } },
        { "paintBrush", [] (Shape& s) {
              // A round brush leaning right: handle, ferrule and a filled tip.
              line (s.stroke, 20.5f, 3.5f, 12.5f, 11.5f);
              s.stroke.startNewSubPath (11.0f, 10.0f); s.stroke.lineTo (14.0f, 13.0f);
              s.fill.startNewSubPath (10.5f, 12.0f); s.fill.lineTo (12.0f, 13.5f);
              s.fill.cubicTo (11.5f, 18.0f, 8.0f, 20.5f, 3.5f, 20.5f);
              s.fill.cubicTo (5.5f, 18.5f, 5.0f, 13.5f, 10.5f, 12.0f); s.fill.closeSubPath(); } },
        { "blackWhite", [] (Shape& s) {
              s.stroke.addEllipse (3.5f, 3.5f, 17.0f, 17.0f);
              // Pie angles also run clockwise from 12 o'clock, so 0 to pi fills the right half.
              // The final 0 leaves no hole in the middle.
              s.fill.addPieSegment (3.5f, 3.5f, 17.0f, 17.0f, 0.0f, juce::MathConstants<float>::pi, 0.0f); } },
        { "sun", [] (Shape& s) {
              s.fill.addEllipse (8.0f, 8.0f, 8.0f, 8.0f);
              for (int i = 0; i < 8; ++i)
              {
                  // The rays stand 45 degrees apart and start at radius 6.5, which leaves a gap of
                  // 2.5 around the disc.
                  const float a = juce::MathConstants<float>::twoPi * (float) i / 8.0f;
                  line (s.stroke, 12.0f + 6.5f * std::cos (a), 12.0f + 6.5f * std::sin (a),
                        12.0f + 9.5f * std::cos (a), 12.0f + 9.5f * std::sin (a));
              } } },
        { "film", [] (Shape& s) {
              s.stroke.addRoundedRectangle (3.0f, 5.0f, 18.0f, 14.0f, 1.5f);
              for (float x = 5.0f; x < 20.0f; x += 4.0f)
              {
                  s.fill.addRectangle (x, 6.5f, 2.0f, 2.0f);
                  s.fill.addRectangle (x, 15.5f, 2.0f, 2.0f);
              } } },
        { "layers", [] (Shape& s) {
              for (float y : { 6.0f, 11.0f })
              {
                  // The two diamonds overlap: the first spans y from 4.5 to 13.5, the second from
                  // 9.5 to 18.5.
                  s.stroke.startNewSubPath (3.0f, y + 3.0f); s.stroke.lineTo (12.0f, y - 1.5f);
                  s.stroke.lineTo (21.0f, y + 3.0f); s.stroke.lineTo (12.0f, y + 7.5f); s.stroke.closeSubPath();
              } } },
        { "eye", [] (Shape& s) { eye (s); } },
        { "eyeClosed", [] (Shape& s) {
              s.stroke.startNewSubPath (2.0f, 11.0f);
              s.stroke.quadraticTo (12.0f, 19.5f, 22.0f, 11.0f);
              // The lid dips to y = 15.25 in the middle, and the lashes start just below it. The
              // outer two therefore begin higher, at 14, and lean outwards by 1.2.
              for (float x : { 6.0f, 12.0f, 18.0f })
                  line (s.stroke, x, 15.5f - std::abs (x - 12.0f) * 0.25f, x + (x - 12.0f) * 0.2f, 19.0f); } },
        { "lock", [] (Shape& s) {
              s.fill.addRoundedRectangle (5.0f, 11.0f, 14.0f, 10.0f, 1.5f);
              s.stroke.startNewSubPath (8.0f, 11.0f); s.stroke.lineTo (8.0f, 8.0f);
              s.stroke.cubicTo (8.0f, 2.5f, 16.0f, 2.5f, 16.0f, 8.0f); s.stroke.lineTo (16.0f, 11.0f); } },
        { "eyedropper", [] (Shape& s) {
              // Tip at the lower left, where the cursor's hot spot sits.
              s.stroke.startNewSubPath (1.5f, 22.5f); s.stroke.lineTo (3.5f, 17.0f);
              s.stroke.lineTo (13.0f, 7.5f); s.stroke.lineTo (16.5f, 11.0f); s.stroke.lineTo (7.0f, 20.5f);
              s.stroke.closeSubPath();
              s.fill.addRoundedRectangle (-2.0f, -3.0f, 9.0f, 6.0f, 2.5f);
              // The bulb is laid out flat around the origin, then turned 45 degrees anticlockwise
              // and moved to the upper end of the tube. The transform applies to all of fill, so a
              // solid part added before this line would move with it.
              s.fill.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4).translated (17.5f, 6.5f)); } },
        { "share", [] (Shape& s) {
              for (auto [x, y] : { std::pair { 6.0f, 12.0f }, { 18.0f, 5.5f }, { 18.0f, 18.5f } })
                  s.fill.addEllipse (x - 2.8f, y - 2.8f, 5.6f, 5.6f);
              line (s.stroke, 6.0f, 12.0f, 18.0f, 5.5f);
              line (s.stroke, 6.0f, 12.0f, 18.0f, 18.5f); } },
        { "close", [] (Shape& s) { line (s.stroke, 7.0f, 7.0f, 17.0f, 17.0f); line (s.stroke, 17.0f, 7.0f, 7.0f, 17.0f); } },
        { "star", [] (Shape& s) { s.fill.addStar ({ 12.0f, 12.5f }, 5, 4.2f, 9.5f); } },
        { "brush", [] (Shape& s) {
              // A round brush leaning right: handle, ferrule, then the bristle tip at the lower left.
              s.stroke.startNewSubPath (21.0f, 3.0f); s.stroke.lineTo (12.5f, 11.5f);
              s.fill.startNewSubPath (10.5f, 10.5f); s.fill.lineTo (13.5f, 13.5f);
              s.fill.cubicTo (12.0f, 19.0f, 7.0f, 21.5f, 3.0f, 21.0f);
              s.fill.cubicTo (3.5f, 17.0f, 5.0f, 12.0f, 10.5f, 10.5f); s.fill.closeSubPath(); } },
        { "brushPhoto", [] (Shape& s) {
              // The brush with a small sun beside it: it paints the photograph's own colours back.
              s.stroke.startNewSubPath (21.0f, 3.0f); s.stroke.lineTo (12.5f, 11.5f);
              // The tip repeats the coordinates used in brush, as the handle does, so edit both
              // icons together if they are to stay alike.
              s.fill.startNewSubPath (10.5f, 10.5f); s.fill.lineTo (13.5f, 13.5f);
              s.fill.cubicTo (12.0f, 19.0f, 7.0f, 21.5f, 3.0f, 21.0f);
              s.fill.cubicTo (3.5f, 17.0f, 5.0f, 12.0f, 10.5f, 10.5f); s.fill.closeSubPath();
              s.stroke.addEllipse (15.0f, 15.0f, 6.0f, 6.0f); } },
    };
    return table;
}
} // namespace

// Returns false for an unknown name without touching g, so the caller can tell that nothing was
// drawn. On success g keeps the colour set here.
bool drawGlyph (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    auto found = builders().find (name);
    if (found == builders().end())
        return false;

    Shape shape;
    found->second (shape);

    // The shorter side sets the size, so the icon keeps its proportions and is centred along the
    // longer one. In an area of 60 x 48 at the origin, scale is 2 and the icon shifts 6 to the
    // right.
    const float side = juce::jmin (area.getWidth(), area.getHeight());
    const float scale = side / gridSize;
    const auto toArea = juce::AffineTransform::scale (scale)
                            .translated (area.getCentreX() - side * 0.5f, area.getCentreY() - side * 0.5f);
    g.setColour (colour);
    // strokePath transforms the path before stroking it, so the thickness isn't scaled along and
    // has to be multiplied here: at scale 2 the line is 3.6 wide.
    g.strokePath (shape.stroke,
                  juce::PathStrokeType (strokeUnits * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  toArea);
    // Painted separately from the strokes, so with a translucent colour the places where both
    // overlap come out denser.
    g.fillPath (shape.fill, toArea);
    return true;
}

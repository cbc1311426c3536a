/*
 * Checks where an image button draws its picture, which look it uses for a state and which points
 * count as hits, then how a bar is built from three images. Button installs RecordingLook, which
 * stores the arguments of the draw call instead of drawing, and paint() forces a draw without a
 * window. A test sets the images, paints, and reads the recorded values. The bar test has no such
 * recorder and looks at real pixels.
 */
#include "kit/layout/HorizontalTileComponent.h"
#include "kit/buttons/SxKitImageButton.h"

#include <gtest/gtest.h>

namespace
{
// Records where and how the button asks its look-and-feel to draw.
class RecordingLook final : public juce::LookAndFeel_V4
{
public:
    // Each call overwrites the values of the one before, so a test has to read them straight after
    // the paint it is interested in.
    void drawImageButton (juce::Graphics&, juce::Image*, int x, int y, int w, int h,
                          const juce::Colour& overlay, float opacity, juce::ImageButton&) override
    {
        drawn = { x, y, w, h };
        lastOverlay = overlay;
        lastOpacity = opacity;
        ++draws;
    }
    juce::Rectangle<int> drawn;
    juce::Colour lastOverlay;
    // Lies outside the range of opacities, so a button that was never drawn cannot pass by chance.
    float lastOpacity = -1.0f;
    int draws = 0;
};

juce::Image filled (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

// The look is declared first and so outlives the button. The destructor still detaches it, because
// a look-and-feel must not be destroyed while a component refers to it.
struct Button
{
    Button() { button.setLookAndFeel (&look); button.setSize (60, 60); }
    ~Button() { button.setLookAndFeel (nullptr); }

    // Taking a snapshot paints at once, with no window or message loop; the picture itself is
    // thrown away.
    void paint() { button.createComponentSnapshot (button.getLocalBounds()); }

    // The three states share one image and differ in opacity (1.0, 0.8, 0.6) and overlay, so the
    // recorded values tell which state was drawn. The leading false keeps the button at 60 x 60
    // instead of taking the image's size.
    void setImage (const juce::Image& image, bool rescale, bool keepProportions, float threshold = 0.0f)
    {
        button.setImages (false, rescale, keepProportions,
                          image, 1.0f, {}, image, 0.8f, juce::Colours::white.withAlpha (0.25f),
                          image, 0.6f, juce::Colours::black.withAlpha (0.5f), threshold);
    }

    RecordingLook look;
    SxKitImageButton button { "kitButton" };
};
} // namespace

TEST (SxKitImageButton, PlacesTheImageByItsScalingRules)
{
    struct Case { int iw, ih; bool rescale, keep; juce::Rectangle<int> expected; };
    // In a 60 x 60 button, 40 x 40 is halved to 20 x 20 at (60 - 20) / 2 = 20. Fitting 40 x 20
    // scales it by 1.5 to 60 x 30, leaving 15 above and below.
    const Case cases[] = {
        { 40, 40, false, true, { 20, 20, 20, 20 } },  // unscaled images are drawn at half size
        { 41, 41, false, true, { 20, 20, 20, 20 } },  // half size is truncated
        { 40, 20, true, true, { 0, 15, 60, 30 } },    // fitted, proportions kept
        { 20, 40, true, true, { 15, 0, 30, 60 } },
        { 40, 20, true, false, { 0, 0, 60, 60 } },    // stretched
    };

    for (const auto& c : cases)
    {
        Button b;
        b.setImage (filled (c.iw, c.ih, juce::Colours::orange), c.rescale, c.keep);
        b.paint();
        EXPECT_EQ (b.look.drawn, c.expected) << c.iw << "x" << c.ih << " rescale " << c.rescale;
        EXPECT_EQ (b.button.getImageArea(), c.expected);
    }
}

TEST (SxKitImageButton, RecordsWhatItIsGivenAndDrawsEachStateWithItsLook)
{
    Button b;
    b.setImage (filled (40, 40, juce::Colours::orange), false, true);
    EXPECT_FALSE (b.button.getRescaleImages());
    EXPECT_FLOAT_EQ (b.button.getImageScale(), 0.5f);
    EXPECT_FLOAT_EQ (b.button.getOverLook().opacity, 0.8f);

    b.paint();
    EXPECT_FLOAT_EQ (b.look.lastOpacity, 1.0f);

    b.button.setToggleState (true, juce::dontSendNotification);
    b.paint();
    // A button that is toggled on is drawn with the look of the pressed state, without being
    // pressed.
    EXPECT_FLOAT_EQ (b.look.lastOpacity, 0.6f);
    EXPECT_EQ (b.look.lastOverlay, juce::Colours::black.withAlpha (0.5f));

    // Takes effect at the next paint without setting the images again: the square image now fills
    // the whole button.
    b.button.setRescaleImages (true);
    b.paint();
    EXPECT_EQ (b.look.drawn, juce::Rectangle<int> (0, 0, 60, 60));
}

TEST (SxKitImageButton, SizingToTheImageShowsItAtHalfSizeInTheMiddle)
{
    Button b;
    b.button.setImages (true, false, true, filled (40, 30, juce::Colours::orange), 1.0f, {},
                        {}, 1.0f, {}, {}, 1.0f, {});
    EXPECT_EQ (b.button.getBounds().getWidth(), 40);
    EXPECT_EQ (b.button.getBounds().getHeight(), 30);
    b.paint();
    // The button takes the full 40 x 30 of the image, but the drawing is halved to 20 x 15. The
    // offsets are 10 and 7.5, the latter cut to 7.
    EXPECT_EQ (b.look.drawn, juce::Rectangle<int> (10, 7, 20, 15));
}

TEST (SxKitImageButton, HitTestingByAlphaUsesTheDrawnArea)
{
    Button b;
    auto image = filled (40, 40, juce::Colours::transparentBlack);
    image.clear ({ 0, 0, 20, 40 }, juce::Colours::orange); // left half opaque
    b.setImage (image, false, true, 0.5f);

    // Nothing has been painted yet, so the hit test cannot rely on an earlier draw. The x of 22
    // maps to image column (22 - 20) * 2 = 4, in the opaque half, and 35 maps to column 30, in the
    // clear half.
    EXPECT_TRUE (b.button.hitTest (22, 30));   // opaque half of the 20 x 20 image at (20, 20)
    EXPECT_FALSE (b.button.hitTest (35, 30));  // transparent half
    EXPECT_FALSE (b.button.hitTest (5, 5));    // outside the drawn image

    b.button.setAlpha (0.0f);
    // The same point no longer counts once the component itself is fully transparent.
    EXPECT_FALSE (b.button.hitTest (22, 30));
}

TEST (HorizontalTileComponent, DrawsCapsAtHalfWidthAndStretchesTheMiddle)
{
    HorizontalTileComponent tile;
    tile.leftImage = filled (20, 8, juce::Colours::red);
    tile.centreImage = filled (4, 8, juce::Colours::lime);
    tile.rightImage = filled (20, 8, juce::Colours::blue);
    tile.setSize (200, 10);

    const auto snap = tile.createComponentSnapshot (tile.getLocalBounds());
    // The caps are 20 / 2 = 10 wide, so red covers x 0 to 9, lime 10 to 189 and blue 190 to 199.
    // The cases sit on both sides of each seam.
    struct Case { int x; juce::Colour colour; };
    // Resampling may soften the outermost pixel of the bar; the seams themselves are sharp.
    const Case cases[] = { { 1, juce::Colours::red }, { 9, juce::Colours::red }, { 10, juce::Colours::lime },
                           { 189, juce::Colours::lime }, { 190, juce::Colours::blue }, { 198, juce::Colours::blue } };

    for (const auto& c : cases)
        EXPECT_EQ (snap.getPixelAt (c.x, 5), c.colour) << c.x;

    // Without images the bar paints nothing, so the snapshot stays transparent.
    HorizontalTileComponent empty;
    empty.setSize (50, 10);
    EXPECT_EQ (empty.createComponentSnapshot (empty.getLocalBounds()).getPixelAt (25, 5).getAlpha(), 0);
}

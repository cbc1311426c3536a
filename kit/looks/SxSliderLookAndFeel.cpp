/*
 * Draws linear sliders and their text boxes, and shares one look among the callers of
 * getSliderLookAndFeel. A drawing call clears the background, then either fills a bar or paints
 * track and thumb, both placed by the same geometry calculation so that they stay aligned. Further
 * track and thumb drawings are separate methods that work from the same slider position.
 * SxHueSelectSliderLookAndFeel paints a rainbow track with a pair of triangles as its marker. For
 * horizontal sliders the position is an x coordinate, for vertical ones a y.
 */
#include "kit/looks/SxSliderLookAndFeel.h"

#include "kit/looks/KitImages.h"
#include "kit/looks/SxLabel.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
const juce::Colour filledTrack (79, 195, 212), emptyTrack (168, 173, 176);
const juce::Colour disabledFilledTrack (28, 112, 131), disabledEmptyTrack (115, 120, 122);
constexpr float trackThickness = 2.0f;
constexpr float textBoxFontHeight = 11.0f;
// Above, below, left or right: wherever the bubble fits.
constexpr int anySidePlacement = 1 | 2 | 4 | 8;

bool isBar (juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearBar || s == juce::Slider::LinearBarVertical;
}

// Created at the first request and deleted by the framework at shutdown. The destructor clears the
// instance pointer, which would otherwise go on pointing at freed memory. The single-threaded
// variant takes no lock, so it must be used from one thread, the message thread.
struct SharedSliderLook final : public juce::DeletedAtShutdown
{
    ~SharedSliderLook() override { clearSingletonInstance(); }
    SxSliderLookAndFeel look;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedSliderLook)
};

JUCE_IMPLEMENT_SINGLETON (SharedSliderLook)
} // namespace

// The singleton owns the result: callers must not delete it or keep using it after shutdown.
SxSliderLookAndFeel* getSliderLookAndFeel()
{
    return &SharedSliderLook::getInstance()->look;
}

namespace
{
constexpr juce::uint32 captionOnSelector = 0xff202020;
} // namespace

SxSliderLookAndFeel::SxSliderLookAndFeel()
{
    // The colour selector paints its own light background under its channel
    // captions, wherever it is placed: the captions are dark on it.
    setColour (juce::ColourSelector::labelTextColourId, juce::Colour (captionOnSelector));
}

juce::Image SxSliderLookAndFeel::getThumbImage()
{
    return kitimages::get ("ui_slider_thumb_phone");
}

void SxSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    if (isBar (style))
    {
        const bool enabled = slider.isEnabled();
        // Saturation is scaled twice: an enabled bar ends at 0.9 of the thumb colour's, a disabled
        // one at 0.5 x 0.9 = 0.45.
        auto base = slider.findColour (juce::Slider::thumbColourId).withMultipliedSaturation (enabled ? 1.0f : 0.5f);
        // Hovering counts only on an enabled slider.
        const bool down = slider.isMouseButtonDown() || (enabled && slider.isMouseOverOrDragging());
        base = base.withMultipliedSaturation (0.9f);
        g.setColour (down ? base.contrasting (0.2f) : base);
        g.fillRect ((float) x, (float) y, sliderPos - (float) x, (float) height);
        return;
    }

    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

// Computes colours, opacity and rectangles without drawing, so track and thumb can be painted in
// separate calls. The thumb rectangle is filled in even for styles that draw no thumb.
SxSliderLookAndFeel::TrackGeometry SxSliderLookAndFeel::getTrackGeometry (int x, int y, int width, int height,
                                                                          float sliderPos, juce::Slider& slider)
{
    TrackGeometry t;
    const bool enabled = slider.isEnabled();
    t.radius = (float) (getSliderThumbRadius (slider) - 2);
    t.filledColour = enabled ? filledTrack : disabledFilledTrack;
    t.emptyColour = enabled ? emptyTrack : disabledEmptyTrack;
    t.thumbOpacity = enabled ? 1.0f : 0.5f;
    const float r = t.radius;

    juce::Point<float> centre;

    if (slider.isHorizontal())
    {
        const float top = (float) y + (float) height * 0.5f - trackThickness;
        // With x = 10, width = 100, r = 8 and the thumb at 60, the filled part runs the whole way
        // from 6 to 114, and the empty part starts at 64, to be painted over it.
        t.filled = { (float) x - r * 0.5f, top, (float) width + r, trackThickness };
        t.empty = { sliderPos + r * 0.5f, top, (float) width - (sliderPos - (float) x - r * 0.5f), trackThickness };
        centre = { sliderPos, (float) y + (float) height * 0.5f };
    }
    else
    {
        // A vertical track is one piece, r wide and centred; empty keeps its zero size.
        t.filled = { (float) x + (float) width * 0.5f - r * 0.5f, (float) y - r * 0.5f, r, (float) height + r };
        centre = { (float) x + (float) width * 0.5f, sliderPos };
    }

    const auto image = getThumbImage();
    const int halfW = image.getWidth() / 2, halfH = image.getHeight() / 2;
    // The top-left corner is the centre less half the drawn height, in both directions.
    const float offset = (float) halfH * 0.5f;
    // A 40 by 40 image is drawn 20 by 20; around a centre at (60, 10) its corner is (50, 0). An
    // invalid image has no size and gives an empty rectangle.
    t.thumb = { (int) (centre.x - offset), (int) (centre.y - offset), halfW, halfH };
    return t;
}

void SxSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                      float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto t = getTrackGeometry (x, y, width, height, sliderPos, slider);
    g.setColour (t.filledColour);

    if (! slider.isHorizontal())
    {
        g.fillRoundedRectangle (t.filled, 2.0f);
        return;
    }

    // The filled colour goes under the whole track first; painting the empty part second is what
    // makes the track look divided at the thumb.
    g.fillRoundedRectangle (t.filled, 1.0f);

    if (t.empty.getWidth() > 0.0f)
    {
        g.setColour (t.emptyColour);
        g.fillRoundedRectangle (t.empty, 1.0f);
    }
}

void SxSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Bars and styles with two or three values get no thumb image.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
        return;

    const auto image = getThumbImage();

    if (! image.isValid())
        return;

    const auto t = getTrackGeometry (x, y, width, height, sliderPos, slider);
    // drawImage uses the current opacity, so it is set here rather than inherited from the track's
    // colours.
    g.setOpacity (t.thumbOpacity);
    g.drawImage (image, t.thumb.getX(), t.thumb.getY(), t.thumb.getWidth(), t.thumb.getHeight(),
                 0, 0, image.getWidth(), image.getHeight());
}

juce::Image SxSliderLookAndFeel::getLargeThumbImage()
{
    return kitimages::get ("ui_slider-thumb");
}

namespace
{
// The same centre as in getTrackGeometry, for the thumbs that need no track.
juce::Point<float> thumbCentre (int x, int y, int width, int height, float sliderPos, const juce::Slider& slider)
{
    return slider.isHorizontal() ? juce::Point<float> (sliderPos, (float) y + (float) height * 0.5f)
                                 : juce::Point<float> ((float) x + (float) width * 0.5f, sliderPos);
}

bool drawsThumb (const juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical;
}

void drawThumbImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> bounds, float opacity)
{
    if (! image.isValid())
        return;
    g.setOpacity (opacity);
    g.drawImage (image, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

// A 90 by 90 image gives 30 by 30; with the centre at (60, 20) the corner is (45, 5). The offset
// is half the drawn height in both directions.
juce::Rectangle<int> SxSliderLookAndFeel::getThirdSizeThumbBounds (int x, int y, int width, int height, float sliderPos,
                                                                   juce::Slider& slider)
{
    const auto image = getThumbImage();
    const int w = image.getWidth() / 3, h = image.getHeight() / 3;
    const auto centre = thumbCentre (x, y, width, height, sliderPos, slider);
    const float offset = (float) h * 0.5f;
    return { (int) (centre.x - offset), (int) (centre.y - offset), w, h };
}

void SxSliderLookAndFeel::drawThirdSizeThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              juce::Slider& slider)
{
    if (drawsThumb (slider))
        drawThumbImage (g, getThumbImage(), getThirdSizeThumbBounds (x, y, width, height, sliderPos, slider),
                        slider.isEnabled() ? 1.0f : 0.5f);
}

// The position depends on the thumb radius, not on the image's size: with r = 8 and the centre at
// (60, 20) the corner is (48, 6). Only the drawn size, half the image's, follows the picture.
juce::Rectangle<int> SxSliderLookAndFeel::getLargeImageThumbBounds (int x, int y, int width, int height, float sliderPos,
                                                                    juce::Slider& slider)
{
    constexpr float across = 4.0f, down = 6.0f; // the picture's ring sits off its centre
    const auto image = getLargeThumbImage();
    const float r = (float) (getSliderThumbRadius (slider) - 2);
    const auto centre = thumbCentre (x, y, width, height, sliderPos, slider);
    return { (int) (centre.x - r - across), (int) (centre.y - r - down), image.getWidth() / 2, image.getHeight() / 2 };
}

void SxSliderLookAndFeel::drawLargeImageThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               juce::Slider& slider)
{
    if (drawsThumb (slider))
        drawThumbImage (g, getLargeThumbImage(), getLargeImageThumbBounds (x, y, width, height, sliderPos, slider),
                        slider.isEnabled() ? 1.0f : 0.5f);
}

void SxSliderLookAndFeel::drawGreyGradientTrack (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 juce::Slider& slider)
{
    constexpr float cornerSize = 5.0f, outlineWidth = 0.5f;
    constexpr juce::uint8 outlineAlpha = 0x4c;
    const auto t = getTrackGeometry (x, y, width, height, sliderPos, slider);

    // Each part gets its own top-to-bottom gradient: both x values are 0, so only the height
    // counts. An area without width or height is left out.
    const auto part = [&g] (juce::Rectangle<float> area, juce::uint8 top, juce::uint8 bottom)
    {
        if (area.isEmpty())
            return;
        g.setGradientFill (juce::ColourGradient (juce::Colour (top, top, top), 0.0f, area.getY(),
                                                 juce::Colour (bottom, bottom, bottom), 0.0f, area.getBottom(), false));
        g.fillRoundedRectangle (area, cornerSize);
        g.setColour (juce::Colours::black.withAlpha (outlineAlpha));
        g.drawRoundedRectangle (area, cornerSize, outlineWidth);
    };
    // Grey 200 to 100 over the full length, then 44 to 52 on top from the thumb onwards; a
    // vertical track has only the first.
    part (t.filled, 200, 100);
    if (slider.isHorizontal())
        part (t.empty, 44, 52);
}

// The slider takes ownership of the label. The colours are read here once, both for the label as
// shown and for the editor that opens in it when a value is typed.
juce::Label* SxSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    const bool bar = isBar (slider.getSliderStyle());
    auto* label = new SxSliderLabelComp();
    label->setFont (juce::Font (textBoxFontHeight));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // A bar is drawn beneath its text box, so the label stays transparent to let the fill show
    // through.
    label->setColour (juce::Label::backgroundColourId,
                      bar ? juce::Colours::transparentBlack : slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // While a bar's value is edited, 0.7 alpha keeps some of the fill visible under the text.
    label->setColour (juce::TextEditor::backgroundColourId,
                      slider.findColour (juce::Slider::textBoxBackgroundColourId).withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    return label;
}

int SxSliderLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return anySidePlacement;
}

//==============================================================================
void SxHueSelectSliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float, float, float,
                                                               juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The rectangle passed in is ignored: the band covers the whole slider less 10 px on each
    // side.
    constexpr int inset = 10;
    constexpr int stops = 51; // hue 0 to 1 in steps of 0.02
    const float w = (float) slider.getWidth(), h = (float) slider.getHeight();
    juce::ColourGradient gradient (juce::Colours::red, 0.0f, (float) inset, juce::Colours::red, w, h - (float) inset, false);
    // The loop supplies both end colours, so the two reds the constructor needed go first.
    gradient.clearColours();

    for (int i = 0; i < stops; ++i)
    {
        // With i from 0 to 50, i = 25 puts cyan, hue 0.5, at the middle, and i = 50 returns to red
        // at 1.
        const double hue = i * 0.02;
        gradient.addColour (hue, juce::Colour::fromHSV ((float) hue, 1.0f, 1.0f, 1.0f));
    }

    g.setGradientFill (gradient);
    g.fillRect (slider.getLocalBounds().reduced (inset));
}

void SxHueSelectSliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int, float sliderPos,
                                                          float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    constexpr float side = 8.0f;
    float p, q;

    if (style == juce::Slider::LinearHorizontal)
    {
        // The tip of each triangle lies 8 px right of p, so a position of 60.7 gives p = 52 and
        // tips at 60, cut to whole pixels.
        p = (float) (int) (sliderPos - side);
        q = (float) y;
    }
    else if (style == juce::Slider::LinearVertical)
    {
        p = (float) (int) ((float) x + (float) width * 0.5f);
        q = (float) (int) sliderPos;
    }
    else
    {
        return;
    }

    const float h = (float) slider.getHeight();
    juce::Path triangles;
    // On a horizontal slider one triangle points down from y and the other up from the slider's
    // bottom edge, with their tips facing each other.
    triangles.addTriangle (p, q, p + side, q + side, p + 2.0f * side, q);
    triangles.addTriangle (p, h, p + side, h - side, p + 2.0f * side, h);
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.fillPath (triangles);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.strokePath (triangles, juce::PathStrokeType (1.2f));
}

/*
 * Edits one colour through channel sliders, a saturation and brightness square, a hue strip and
 * swatches. The colour is held twice, as RGB with alpha and as hue, saturation and brightness, and
 * the two views hold references to the latter. Setters change both forms and then call update(),
 * which moves the sliders and markers and, if asked, sends a change message. Drags update the
 * colour silently, and the message follows when the mouse is released. Sliders answer update()
 * later with the same colour, which setCurrentColour() recognises and drops.
 */
#include "kit/pickers/SxColourSelectorBase.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
constexpr int numChannels = 4;
const char* const channelNames[numChannels] = { "red", "green", "blue", "alpha" };

// The layout is fixed for a selector about 240 pixels wide.
constexpr int squareX = 35, squareWidth = 153, squareHeight = 158;
constexpr int stripWidth = 40;
constexpr int colourStripWidth = 30, colourStripInset = 7;
constexpr int sliderRowHeight = 22, swatchRowHeight = 22, swatchHeight = 18, swatchesPerRow = 8;
constexpr int labelGap = 8;
constexpr float labelFontHeight = 11.0f;

const juce::Colour background (52, 52, 52);
const juce::Colour checkerDark (221, 221, 221), checkerLight (255, 255, 255);

/** Where position lies between edge and size - edge, as 0..1 before clamping. A
    part no wider than its two edges has no span: every position counts as its start. */
float fractionAcross (float position, int size, int edge)
{
    const int span = size - 2 * edge;

    if (span <= 0)
        return 0.0f;

    // With size 153 and edge 7 the span is 139, so position 76.5 gives 0.5. Position 0 gives about
    // -0.05, which the owner's setters clamp.
    return (position - (float) edge) / (float) span;
}
} // namespace

//==============================================================================
SxColourSelectorBase::ColourComponentSlider::ColourComponentSlider (const juce::String& name)
    : juce::Slider (name)
{
    setRange (0.0, 255.0, 1.0);
}

juce::String SxColourSelectorBase::ColourComponentSlider::getTextFromValue (double value)
{
    return juce::String (juce::roundToInt (value));
}

// Text that does not start with a number counts as 0, and the slider limits larger entries to its
// range, so 300 becomes 255.
double SxColourSelectorBase::ColourComponentSlider::getValueFromText (const juce::String& text)
{
    return (double) text.trim().getIntValue();
}

//==============================================================================
class SxColourSelectorBase::ColourSpaceView::Marker final : public juce::Component
{
public:
    // Clicks pass through the marker, so a drag can start on top of it and still reach the view.
    Marker() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        // A dark ring with a light one inside it keeps the marker visible on both bright and dark
        // colours.
        g.setColour (juce::Colour::greyLevel (0.1f));
        g.drawEllipse (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 1.0f);
        g.setColour (juce::Colour::greyLevel (0.9f));
        g.drawEllipse (2.0f, 2.0f, (float) getWidth() - 4.0f, (float) getHeight() - 4.0f, 1.0f);
    }
};

// h, s and v refer to the owner's own fields, so the view reads current values without being told
// them, and it must not outlive the owner.
SxColourSelectorBase::ColourSpaceView::ColourSpaceView (SxColourSelectorBase& o, float& hue, float& sat, float& bri, int edgeSize)
    : owner (o), h (hue), s (sat), v (bri), marker (std::make_unique<Marker>()), edge (edgeSize)
{
    addAndMakeVisible (*marker);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

// Defined here, below Marker, because deleting through a unique_ptr needs the complete type.
SxColourSelectorBase::ColourSpaceView::~ColourSpaceView() = default;

juce::Component& SxColourSelectorBase::ColourSpaceView::getMarker() { return *marker; }

// The square's picture depends only on the hue. A change of saturation or brightness therefore
// just moves the marker, and the costly image is dropped only for a new hue.
void SxColourSelectorBase::ColourSpaceView::updateIfNeeded()
{
    if (lastHue != h)
    {
        lastHue = h;
        image = {};
        repaint();
    }

    updateMarker();
}

// The marker is as wide as both edges together, so its centre stays on the coloured square. With
// width 153 and edge 7, saturation 1 puts it at x = 139 and its centre at 146, the square's right
// side. Brightness is turned over because it is highest at the top.
void SxColourSelectorBase::ColourSpaceView::updateMarker()
{
    const int markerSize = 2 * edge;
    marker->setBounds (juce::roundToInt ((float) (getWidth() - markerSize) * s),
                       juce::roundToInt ((float) (getHeight() - markerSize) * (1.0f - v)),
                       markerSize, markerSize);
}

void SxColourSelectorBase::ColourSpaceView::paint (juce::Graphics& g)
{
    if (! image.isValid())
    {
        // Drawn at half size and stretched: the square is smooth, and half the pixels are cheaper.
        const int w = juce::jmax (1, getWidth() / 2), ht = juce::jmax (1, getHeight() / 2);
        image = juce::Image (juce::Image::RGB, w, ht, false);
        // The bitmap access ends with this block, before the image is drawn below.
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < ht; ++y)
        {
            const float brightnessOfRow = 1.0f - (float) y / (float) ht;
            auto* line = data.getLinePointer (y);

            for (int x = 0; x < w; ++x)
            {
                const auto c = juce::Colour (h, (float) x / (float) w, brightnessOfRow, 1.0f);
                // The step between pixels comes from pixelStride, because the image's memory
                // layout may use more than three bytes for each.
                reinterpret_cast<juce::PixelRGB*> (line + x * data.pixelStride)->set (c.getPixelARGB());
            }
        }
    }

    // Drawing an image uses the context's current opacity, so it is set to full here.
    g.setOpacity (1.0f);
    g.drawImage (image, edge, edge, getWidth() - 2 * edge, getHeight() - 2 * edge,
                 0, 0, image.getWidth(), image.getHeight());
}

// The cached image was made for the old size, so it is dropped and the next paint makes a new one.
void SxColourSelectorBase::ColourSpaceView::resized()
{
    image = {};
    updateMarker();
}

void SxColourSelectorBase::ColourSpaceView::mouseDown (const juce::MouseEvent& e)
{
    // A press acts as a drag of no length, so a single click already picks a colour.
    mouseDrag (e);
}

void SxColourSelectorBase::ColourSpaceView::mouseDrag (const juce::MouseEvent& e)
{
    // Positions outside the square are allowed here, as setSV() clamps them; a drag beyond the
    // edge stays at the nearest value.
    owner.setSV (fractionAcross (e.position.x, getWidth(), edge),
                 1.0f - fractionAcross (e.position.y, getHeight(), edge), false);
}

void SxColourSelectorBase::ColourSpaceView::mouseUp (const juce::MouseEvent&)
{
    // Sends the one change message for the whole gesture, even if the colour ended where it began.
    owner.update (true);
}

//==============================================================================
class SxColourSelectorBase::HueSelectorComp::Marker final : public juce::Component
{
public:
    Marker() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        const auto w = (float) getWidth(), ht = (float) getHeight();
        juce::Path p;
        // Two triangles point inwards from the sides, to 30 % and 70 % of the width, and leave the
        // hue between them visible.
        p.addTriangle (1.0f, 1.0f, w * 0.3f, ht * 0.5f, 1.0f, ht - 1.0f);
        p.addTriangle (w - 1.0f, 1.0f, w * 0.7f, ht * 0.5f, w - 1.0f, ht - 1.0f);

        g.setColour (juce::Colours::white.withAlpha (0.75f));
        g.fillPath (p);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.strokePath (p, juce::PathStrokeType (1.2f));
    }
};

SxColourSelectorBase::HueSelectorComp::HueSelectorComp (SxColourSelectorBase& o, float& hue, int edgeSize)
    : owner (o), h (hue), marker (std::make_unique<Marker>()), edge (edgeSize)
{
    addAndMakeVisible (*marker);
}

SxColourSelectorBase::HueSelectorComp::~HueSelectorComp() = default;

juce::Component& SxColourSelectorBase::HueSelectorComp::getMarker() { return *marker; }

// This is the inverse of the mapping in mouseDrag(). With height 158 and edge 7, hue 0.5 gives y =
// 72, and the marker, 14 high, is centred on 79, the middle of the strip.
void SxColourSelectorBase::HueSelectorComp::updateMarker()
{
    marker->setBounds (0, juce::roundToInt ((float) (getHeight() - 2 * edge) * h), getWidth(), 2 * edge);
}

void SxColourSelectorBase::HueSelectorComp::paint (juce::Graphics& g)
{
    juce::ColourGradient cg;
    cg.isRadial = false;
    cg.point1.setXY (0.0f, (float) edge);
    cg.point2.setXY (0.0f, (float) (getHeight() - edge));

    // A stop every 0.02 of the way round the hue circle.
    constexpr int stops = 50;
    // A gradient blends straight between its stops, so many stops are needed to follow the hue
    // circle. The first and last are both red, as hue 0 and hue 1 are the same.
    for (int i = 0; i <= stops; ++i)
    {
        const float position = (float) i / (float) stops;
        cg.addColour (position, juce::Colour (position, 1.0f, 1.0f, 1.0f));
    }

    g.setGradientFill (cg);
    g.fillRect (getLocalBounds().reduced (edge));
}

void SxColourSelectorBase::HueSelectorComp::resized()
{
    updateMarker();
}

void SxColourSelectorBase::HueSelectorComp::mouseDown (const juce::MouseEvent& e)
{
    mouseDrag (e);
}

void SxColourSelectorBase::HueSelectorComp::mouseDrag (const juce::MouseEvent& e)
{
    owner.setHue (fractionAcross (e.position.y, getHeight(), edge), false);
}

void SxColourSelectorBase::HueSelectorComp::mouseUp (const juce::MouseEvent&)
{
    owner.update (true);
}

//==============================================================================
SxColourSelectorBase::SwatchComponent::SwatchComponent (SxColourSelectorBase& o, int i)
    : owner (o), index (i)
{
}

void SxColourSelectorBase::SwatchComponent::paint (juce::Graphics& g)
{
    // The colour is laid over both checker shades, so a translucent swatch lets the pattern show
    // and an opaque one hides it.
    const auto c = owner.getSwatchColour (index);
    g.fillCheckerBoard (getLocalBounds().toFloat(), 6.0f, 6.0f,
                        checkerDark.overlaidWith (c), checkerLight.overlaidWith (c));
}

void SxColourSelectorBase::SwatchComponent::mouseDown (const juce::MouseEvent&)
{
    owner.showSwatchMenu (*this);
}

// The numbers are the item ids given in showSwatchMenu(). A menu dismissed without a choice gives
// 0, which matches neither branch.
void SxColourSelectorBase::SwatchComponent::menuItemChosen (int item)
{
    if (item == 1)
    {
        owner.setCurrentColour (owner.getSwatchColour (index), false);
    }
    else if (item == 2)
    {
        // An equal colour is not stored again, which saves the write and the repaint.
        if (owner.getSwatchColour (index) != owner.getCurrentColour())
        {
            owner.setSwatchColour (index, owner.getCurrentColour());
            repaint();
        }
    }
}

//==============================================================================
SxColourSelectorBase::SxColourSelectorBase (int sectionsToShow, int gap, int gapAroundColourSpace)
    : sections (sectionsToShow), edgeGap (gap)
{
    // Either four sliders exist or none, so testing the first is enough elsewhere. The alpha
    // slider is made even when hidden, because sliderValueChanged() reads all four.
    if ((sections & showSliders) != 0)
    {
        for (int i = 0; i < numChannels; ++i)
        {
            sliders[(size_t) i] = std::make_unique<ColourComponentSlider> (TRANS (channelNames[i]));
            sliders[(size_t) i]->addListener (this);
            addChildComponent (*sliders[(size_t) i]);
        }

        for (int i = 0; i < 3; ++i)
            sliders[(size_t) i]->setVisible (true);

        sliders[3]->setVisible ((sections & showAlphaChannel) != 0);
    }

    if ((sections & showColourspace) != 0)
    {
        // The two views are made together, so update() tests only one of them. They share the same
        // edge, which leaves the square and the strip equally far from their borders.
        colourSpace = std::make_unique<ColourSpaceView> (*this, hue, saturation, brightness, gapAroundColourSpace);
        hueSelector = std::make_unique<HueSelectorComp> (*this, hue, gapAroundColourSpace);
        addAndMakeVisible (*colourSpace);
        addAndMakeVisible (*hueSelector);
    }

    // The markers are placed from hue, saturation and brightness, so these must be filled in
    // before update() runs.
    takeHsbFromColour();
    update (false);
}

SxColourSelectorBase::~SxColourSelectorBase()
{
    // A pending change message must not reach listeners after the selector is gone.
    removeAllChangeListeners();
    // The children go before the owner's fields do, since they hold references to the owner or its
    // values.
    swatchComponents.clear();
    hueSelector.reset();
    colourSpace.reset();

    for (auto& slider : sliders)
        slider.reset();
}

// No swatch colours are stored here: reading gives black for any index, and writing does nothing.
juce::Colour SxColourSelectorBase::getSwatchColour (int) const
{
    return juce::Colours::black;
}

void SxColourSelectorBase::setSwatchColour (int, const juce::Colour&)
{
}

// Gives null for a channel outside 0 to 3, and also when the slider section was not asked for.
juce::Slider* SxColourSelectorBase::getSlider (int channel) const
{
    return juce::isPositiveAndBelow (channel, numChannels) ? sliders[(size_t) channel].get() : nullptr;
}

juce::Component* SxColourSelectorBase::getColourSpace() const { return colourSpace.get(); }
juce::Component* SxColourSelectorBase::getHueSelector() const { return hueSelector.get(); }
juce::Component* SxColourSelectorBase::getSwatch (int index) const { return swatchComponents[index]; }

juce::Colour SxColourSelectorBase::getCurrentColour() const
{
    return (sections & showAlphaChannel) != 0 ? colour : colour.withAlpha ((juce::uint8) 255);
}

// The alpha is forced to 255 before the comparison, so without an alpha section two colours that
// differ only in alpha count as equal. An equal colour returns early without a message, even when
// notify is true.
void SxColourSelectorBase::setCurrentColour (juce::Colour newColour, bool notify)
{
    if ((sections & showAlphaChannel) == 0)
        newColour = newColour.withAlpha ((juce::uint8) 255);

    // This also ends the round trip from the sliders. After a drag to brightness 0 the colour is
    // black, and the sliders send black back; recomputing from it would lose the hue and
    // saturation that the views still show.
    if (newColour == colour)
        return;

    colour = newColour;
    takeHsbFromColour();
    update (notify);
}

void SxColourSelectorBase::setHue (float newHue, bool notify)
{
    newHue = juce::jlimit (0.0f, 1.0f, newHue);

    // The hue is compared, not the colour: on a grey, a new hue gives the same colour, yet the
    // marker must still move.
    if (hue == newHue)
        return;

    hue = newHue;
    // Built from the stored saturation and brightness rather than read back from the rounded
    // channels, so repeated hue changes do not make them drift. The alpha is carried over.
    colour = juce::Colour (hue, saturation, brightness, colour.getFloatAlpha());
    update (notify);
}

// Clamps first, so dragging on beyond a corner of the square gives the same pair again and stops
// at the comparison.
void SxColourSelectorBase::setSV (float newSaturation, float newBrightness, bool notify)
{
    newSaturation = juce::jlimit (0.0f, 1.0f, newSaturation);
    newBrightness = juce::jlimit (0.0f, 1.0f, newBrightness);

    if (saturation == newSaturation && brightness == newBrightness)
        return;

    saturation = newSaturation;
    brightness = newBrightness;
    colour = juce::Colour (hue, saturation, brightness, colour.getFloatAlpha());
    update (notify);
}

// Use this only when the colour came from outside the two views, because it replaces the stored
// hue, and a grey has no hue of its own to give back.
void SxColourSelectorBase::takeHsbFromColour()
{
    colour.getHSB (hue, saturation, brightness);
}

// Brings the controls into line with the colour and with hue, saturation and brightness, which
// must already agree. It changes none of them itself.
void SxColourSelectorBase::update (bool notify)
{
    if (sliders[0] != nullptr)
    {
        // The sliders announce their values later; by then the colour they give is the current one.
        sliders[0]->setValue ((double) colour.getRed(), juce::sendNotificationAsync);
        sliders[1]->setValue ((double) colour.getGreen(), juce::sendNotificationAsync);
        sliders[2]->setValue ((double) colour.getBlue(), juce::sendNotificationAsync);
        sliders[3]->setValue ((double) colour.getAlpha(), juce::sendNotificationAsync);
    }

    if (colourSpace != nullptr)
    {
        colourSpace->updateIfNeeded();
        hueSelector->updateMarker();
    }

    if ((sections & showColourAtTop) != 0)
        repaint (previewArea);

    // The message is delivered later from the message loop, and several sent before then arrive as
    // one.
    if (notify)
        sendChangeMessage();
}

void SxColourSelectorBase::sliderValueChanged (juce::Slider*)
{
    if (sliders[0] == nullptr)
        return;

    // The sliders' range of 0 to 255 makes the casts exact. No change message is sent while a
    // slider moves; that waits for sliderDragEnded().
    setCurrentColour (juce::Colour ((juce::uint8) sliders[0]->getValue(),
                                    (juce::uint8) sliders[1]->getValue(),
                                    (juce::uint8) sliders[2]->getValue(),
                                    (juce::uint8) sliders[3]->getValue()),
                      false);
}

void SxColourSelectorBase::sliderDragEnded (juce::Slider*)
{
    update (true);
}

void SxColourSelectorBase::paint (juce::Graphics& g)
{
    g.fillAll (background);

    if ((sections & showColourAtTop) != 0)
    {
        const auto c = getCurrentColour();
        g.fillCheckerBoard (previewArea.toFloat(), 10.0f, 10.0f,
                            checkerDark.overlaidWith (c), checkerLight.overlaidWith (c));
    }

    if ((sections & showSliders) != 0)
    {
        g.setColour (findColour (juce::ColourSelector::labelTextColourId));
        g.setFont (labelFontHeight);

        // The names are painted by the selector itself, right-aligned and ending 8 pixels before
        // the slider. At width 240 a slider starts at x = 48, so its text has 40 pixels. Hidden
        // sliders get no name.
        for (auto& slider : sliders)
            if (slider != nullptr && slider->isVisible() && slider->getAlpha() > 0.0f)
                g.drawText (slider->getName() + ":", 0, slider->getY(), slider->getX() - labelGap, slider->getHeight(),
                            juce::Justification::centredRight, false);
    }
}

void SxColourSelectorBase::resized()
{
    const int numSliders = (sections & showAlphaChannel) != 0 ? 4 : 3;
    const int numSwatches = getNumSwatches();

    // Adding 7 before the division rounds the row count up: 8 swatches need one row, and 9 need (9
    // + 7) / 8 = 2.
    const int swatchSpace = numSwatches > 0 ? swatchRowHeight * ((numSwatches + 7) / swatchesPerRow) + edgeGap : 0;
    // The sliders may take at most 30 % of the height. At height 300 with an edge gap of 4, four
    // sliders ask for 92 but get 90.
    const int sliderSpace = (sections & showSliders) != 0
                                ? juce::jmin (sliderRowHeight * numSliders + edgeGap, proportionOfHeight (0.3f))
                                : 0;
    const int topSpace = (sections & showColourAtTop) != 0
                             ? juce::jmin (30 + edgeGap * 2, proportionOfHeight (0.2f))
                             : edgeGap;

    previewArea.setBounds (edgeGap, edgeGap, getWidth() - edgeGap * 2, topSpace - edgeGap * 2);

    int y = topSpace;

    if ((sections & showColourspace) != 0)
    {
        colourSpace->setBounds (squareX, 0, squareWidth, squareHeight);
        hueSelector->setBounds (getWidth() - stripWidth, 0, stripWidth, colourSpace->getHeight());
        // With the colour space shown, the preview set above is replaced by a narrow strip to the
        // left of the square.
        previewArea.setBounds (0, colourStripInset, colourStripWidth, colourSpace->getHeight() - 2 * colourStripInset);
        // Sliders and swatches are then placed from the bottom up. At height 300, gap 4, slider
        // space 90 and no swatches, the first slider starts at y = 206.
        y = getHeight() - edgeGap - sliderSpace - swatchSpace;
    }

    if ((sections & showSliders) != 0)
    {
        // The minimum of 4 keeps the height positive after the 2 pixel gap is taken off in a very
        // low selector. A slider space of 90 for four gives rows of 22 and sliders 20 high.
        const int sliderHeight = juce::jmax (4, sliderSpace / numSliders);

        for (auto& slider : sliders)
        {
            slider->setBounds (proportionOfWidth (0.2f), y, proportionOfWidth (0.72f), sliderHeight - 2);
            y += sliderHeight;
        }
    }

    if (numSwatches > 0)
    {
        // Swatches are rebuilt only when their number changes, so an ordinary resize keeps the
        // components and just moves them.
        if (numSwatches != swatchComponents.size())
        {
            swatchComponents.clear();

            for (int i = 0; i < numSwatches; ++i)
                addAndMakeVisible (swatchComponents.add (new SwatchComponent (*this, i)));
        }

        const int startX = 8;
        // At width 240 the step is (240 - 16) / 8 = 28, which leaves each swatch 24 wide after the
        // 2 pixel margins.
        const int step = (getWidth() - startX * 2) / swatchesPerRow;
        int x = startX;
        y += edgeGap;

        for (int i = 0; i < swatchComponents.size(); ++i)
        {
            swatchComponents.getUnchecked (i)->setBounds (x + 2, y + 2, step - 4, swatchHeight);

            // After the eighth swatch of a row (index 7, 15 and so on) the position returns to the
            // left and moves down one row.
            if (((i + 1) % swatchesPerRow) == 0)
            {
                x = startX;
                y += swatchRowHeight;
            }
            else
            {
                x += step;
            }
        }
    }
}

// Returns at once; the choice arrives later in the callback, where the ids 1 and 2 must match
// those in menuItemChosen().
void SxColourSelectorBase::showSwatchMenu (SwatchComponent& swatch)
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Use this swatch as the current colour"));
    m.addSeparator();
    m.addItem (2, TRANS ("Set this swatch to the current colour"));

    juce::Component::SafePointer<SwatchComponent> target (&swatch);
    m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&swatch),
                     [target] (int item)
                     {
                         // The swatches may have been rebuilt while the menu was open.
                         if (target != nullptr)
                             target->menuItemChosen (item);
                     });
}

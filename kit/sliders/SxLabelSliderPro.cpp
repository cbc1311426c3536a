/*
 * Keeps a slider and a whole-number box showing the same value, with an optional brush preview.
 * The inner slider holds the value: drags change it, typed numbers are converted and written to
 * it, and the box text is computed from it. The owner is kept apart from the slider's own
 * listeners and is told through tellOwner when a drag or a number edit ends. The brush slider
 * overrides the same callbacks to show a circle over the main component, and uses a flag to tell
 * typed changes from dragged ones, since the notice of a typed change arrives later.
 */
#include "kit/sliders/SxLabelSliderPro.h"

#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/SxLabel.h"
#include "kit/looks/SxColorComponent.h"

namespace
{
constexpr int captionWidth = 80, captionHeight = 23;
constexpr float captionFontHeight = 12.0f;
const juce::Colour captionColour (250, 250, 250);
const juce::Colour hoverColour (87, 195, 211);
constexpr int previewMargin = 15;
constexpr float previewCircleShare = 0.8f;

// Rounds halves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor (v + 0.5)
// alone would give -2.
int roundHalfAway (double v) { return (int) (v < 0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5)); }

float documentZoom()
{
    auto* shell = KitShell::get();
    const float z = shell != nullptr ? shell->getDocumentZoom() : 1.0f;
    // Zero, negative, infinite and NaN zooms all become 1, so the preview's size is computed from
    // a usable factor.
    return z > 0.0f && std::isfinite (z) ? z : 1.0f;
}
} // namespace

SxLabelSliderPro::SxLabelSliderPro (const juce::String& name, juce::Component* popupParent, const juce::String& captionText)
    : SxSlider (name, popupParent)
{
    setBounds ("0, 0, left + parent.width, top + 34");

    caption = new SxLabel ("SxLabelSliderProLabel", captionText);
    caption->setFont (juce::Font (captionFontHeight, juce::Font::plain));
    caption->setColour (juce::Label::textColourId, captionColour);
    caption->setBounds (0, 0, captionWidth, captionHeight);
    caption->setJustificationType (juce::Justification::centredRight);
    caption->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);

    // In a row 300 wide the caption takes 0 to 80, the slider 80 to 259 and the number box 263 to
    // 299.
    SxBounds::set (*slider, juce::String (captionWidth) + ", -4, parent.width - 41, top + 34");

    numberBox = new EditableNumber ("+0", this);
    addAndMakeVisible (numberBox);
    SxBounds::set (*numberBox, "parent.width - 1 - 36, 2, left + 36, top + 18");

    if (numberBox->background != nullptr)
        numberBox->background->setVisible (false);

    // The mouse events of a child go to that child, not to this row, so the row listens to its
    // children to keep the hover look while the mouse is over them. Each listener added here is
    // removed in the destructor.
    caption->addMouseListener (this, true);
    if (numberBox->editor != nullptr)
        numberBox->editor->addMouseListener (this, true);
    if (numberBox->label != nullptr)
        numberBox->label->addMouseListener (this, true);
    slider->addMouseListener (this, true);

    // Changes are reported throughout a drag, which is what lets the number box follow it. The box
    // also takes the place of the slider's popup.
    slider->setChangeNotificationOnlyOnRelease (false);
    slider->setPopupDisplayEnabled (false, false, nullptr);
}

SxLabelSliderPro::~SxLabelSliderPro()
{
    // The children outlive this part of the object and would otherwise keep a pointer to a
    // listener that is gone.
    caption->removeMouseListener (this);
    slider->removeMouseListener (this);
    if (numberBox->editor != nullptr)
        numberBox->editor->removeMouseListener (this);
    if (numberBox->label != nullptr)
        numberBox->label->removeMouseListener (this);
    // The children go with the base, after SxSlider has let go of the inner slider.
}

void SxLabelSliderPro::mouseMove (const juce::MouseEvent&)
{
    // The hover look starts with the first move, as mouseEnter does nothing. Passing from one
    // child to another may end it in mouseExit, and the next move brings it back.
    caption->setColour (juce::Label::textColourId, hoverColour);
    if (numberBox->background != nullptr)
        numberBox->background->setVisible (true);
}

void SxLabelSliderPro::mouseExit (const juce::MouseEvent&)
{
    if (numberBox->background != nullptr)
        numberBox->background->setVisible (false);
    caption->setColour (juce::Label::textColourId, captionColour);
}

void SxLabelSliderPro::addListener (juce::Slider::Listener* owner) { ownerListener = owner; }

void SxLabelSliderPro::setValue (double value, juce::NotificationType notification)
{
    slider->setValue (value, notification);
    // Needed because a value set with dontSendNotification does not reach sliderValueChanged.
    updateNumberBox();
}

void SxLabelSliderPro::setRange (double minimum, double maximum, double interval)
{
    slider->setRange (minimum, maximum, interval);
    // A maximum of 1 or less switches to percent: 0 to 1 is scaled, 0 to 300 is not.
    // setNumberRange sets the slider's range again, with interval 0.
    setNumberRange (minimum, maximum, maximum <= 1.0);
    updateNumberBox();
}

void SxLabelSliderPro::setNumberRange (double minimum, double maximum, bool shouldScale)
{
    scaled = shouldScale;
    numberMinimum = (int) minimum;
    numberMaximum = (int) maximum;

    // Truncation comes before scaling: 0 to 1.0 gives 0 to 100.
    int lo = numberMinimum, hi = numberMaximum;
    if (scaled)
    {
        lo = roundHalfAway (lo * 100.0);
        hi = roundHalfAway (hi * 100.0);
    }

    slider->setRange (minimum, maximum, 0.0);
    numberBox->setRange (lo, hi);
}

juce::String SxLabelSliderPro::numberText (double value, bool isScaled)
{
    // Scaled values are rounded, so 0.125 shows as 13; unscaled ones lose their fraction in the
    // cast below, so 7.9 shows as 7.
    if (isScaled)
        value = roundHalfAway (value * 100.0);

    // Beyond the int range the text would be meaningless; the box's limits hold anyway.
    return juce::String ((int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                             (double) std::numeric_limits<int>::max(), value));
}

void SxLabelSliderPro::updateNumberBox()
{
    if (slider == nullptr)
        return;

    const auto text = numberText (slider->getValue(), scaled);

    // Both texts are set without a notification, so refreshing the box is not taken for a number
    // typed by the user.
    if (numberBox->label != nullptr)
        numberBox->label->setText (text, juce::dontSendNotification);
    if (numberBox->editor != nullptr)
        numberBox->editor->setText (text, false);
}

void SxLabelSliderPro::update()
{
    SxSlider::update();
    updateNumberBox();
}

void SxLabelSliderPro::sliderValueChanged (juce::Slider*) { updateNumberBox(); }

void SxLabelSliderPro::tellOwner()
{
    // The owner receives the inner slider, not this widget, so it has to compare the pointer with
    // the inner slider.
    if (ownerListener != nullptr)
        ownerListener->sliderValueChanged (slider);
}

void SxLabelSliderPro::sliderDragEnded (juce::Slider*) { tellOwner(); }

void SxLabelSliderPro::numberEntered (const juce::String&, juce::int32 value)
{
    // A scaled 45 becomes 0.45, an unscaled 45 stays 45. The change notice is asynchronous:
    // sliderValueChanged runs after this method has returned, and SxBrushSizeSlider relies on
    // that.
    slider->setValue (scaled ? value / 100.0 : (double) value, juce::sendNotificationAsync);
    update();
}

void SxLabelSliderPro::numberEditEnded (const juce::String& text, juce::int32 value)
{
    numberEntered (text, value);
    tellOwner();
}

//==============================================================================
SxBrushSizeComponent::SxBrushSizeComponent (int brushSize) : SxComponent (juce::String()), size (brushSize)
{
    // Empty until setBrushSize gives it a size and a place.
    setBounds (0, 0, 0, 0);
    // The preview lies under the mouse during a drag, so it must let mouse events through.
    setInterceptsMouseClicks (false, false);

    if (auto* shell = KitShell::get())
        shell->getMainComponent().addAndMakeVisible (this);
}

SxBrushSizeComponent::~SxBrushSizeComponent()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void SxBrushSizeComponent::setBrushSize (int brushSize)
{
    size = brushSize;
    // A brush of 20 at zoom 2 gives a side of 20 * 2 + 15 = 55 and a circle of 20 * 2 * 0.8 - 2 =
    // 30. Without a parent the position falls back to the origin.
    const int side = (int) ((float) brushSize * documentZoom() + (float) previewMargin);
    juce::Point<int> p;

    if (auto* parent = getParentComponent())
        p = parent->getMouseXYRelative();

    setBounds (p.x - side / 2, p.y - side / 2, side, side);
}

float SxBrushSizeComponent::getCircleDiameter() const
{
    return (float) size * documentZoom() * previewCircleShare - 2.0f;
}

void SxBrushSizeComponent::paint (juce::Graphics& g)
{
    const float d = getCircleDiameter();
    g.setColour (juce::Colours::white);
    g.drawEllipse (1.0f, 1.0f, d, d, 1.0f);
}

//==============================================================================
SxBrushSizeSlider::SxBrushSizeSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption)
    : SxLabelSliderPro (name, popupParent, caption)
{
}

SxBrushSizeSlider::~SxBrushSizeSlider() = default;

void SxBrushSizeSlider::sliderValueChanged (juce::Slider*)
{
    // The preview is made on the first change that was not typed and reused until the drag ends. A
    // typed change skips it once, then the flag is cleared for the next change.
    if (! typed)
    {
        const int value = (int) slider->getValue();

        if (preview == nullptr)
            preview = std::make_unique<SxBrushSizeComponent> (value);

        preview->setBrushSize (value);
    }

    typed = false;
    updateNumberBox();
}

void SxBrushSizeSlider::sliderDragEnded (juce::Slider*)
{
    // The preview leaves the screen before the owner starts its work.
    preview.reset();
    tellOwner();
}

void SxBrushSizeSlider::numberEntered (const juce::String& text, juce::int32 value)
{
    SxLabelSliderPro::numberEntered (text, value);
    // Set after the base call, whose change notice is still pending; when it arrives,
    // sliderValueChanged finds the flag and shows no preview.
    typed = true;
}

void SxBrushSizeSlider::numberEditEnded (const juce::String& text, juce::int32 value)
{
    numberEntered (text, value);
    tellOwner();
    // Raised again because a slider change handled during the owner's callback would have cleared
    // it.
    typed = true;
}

/*
 * Turns a mouse position inside a circle into an angle and a distance, and back again. The thumb's
 * top-left corner is the one stored position: angle and distance are computed from it, so a mouse
 * handler moves the thumb first and then writes the bound floats. update() goes the other way,
 * from the floats to the thumb. The control owns the bubble, which exists at most from press to
 * release.
 */
#include "kit/sliders/SxOffsetControl.h"

#include "kit/looks/KitImages.h"

namespace
{
constexpr float popupTextPadding = 18.0f;
constexpr float popupHeightFactor = 1.6f;
constexpr float popupMinimumScale = 0.7f;
constexpr float circleGrey = 0.7f;
constexpr float circleLineWidth = 2.0f;
} // namespace

OffsetControlPopupDisplayComponent::OffsetControlPopupDisplayComponent (SxOffsetControl* c)
    : control (c)
{
    setAlwaysOnTop (true);
}

void OffsetControlPopupDisplayComponent::getContentSize (int& width, int& height)
{
    width = (int) (font.getStringWidthFloat (text) + popupTextPadding);
    height = (int) (font.getHeight() * popupHeightFactor);
}

void OffsetControlPopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, 1, popupMinimumScale);
}

void OffsetControlPopupDisplayComponent::timerCallback()
{
    stopTimer();

    if (control != nullptr)
        control->closePopupLater();
}

//==============================================================================
SxOffsetControl::SxOffsetControl (const juce::String& name)
    : SxComponent (name),
      thumbImage (kitimages::get ("ui_slider_thumb_phone"))
{
}

SxOffsetControl::~SxOffsetControl() = default;

float SxOffsetControl::getThumbSize() const
{
    return (float) thumbImage.getWidth() * 0.5f * thumbScale;
}

juce::Point<float> SxOffsetControl::centre() const
{
    return { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f };
}

// Half a thumb is kept free on either side, so a thumb centred on the circle still fits the width:
// width 54 and thumb 20 give 17.
float SxOffsetControl::radius() const
{
    return ((float) getWidth() - getThumbSize()) / 2.0f;
}

juce::Point<float> SxOffsetControl::getThumbCentre() const
{
    const auto half = getThumbSize() / 2.0f;
    return { thumbX + half, thumbY + half };
}

void SxOffsetControl::setThumbCentre (juce::Point<float> p)
{
    const auto half = getThumbSize() / 2.0f;
    thumbX = p.x - half;
    thumbY = p.y - half;
    repaint();
}

float SxOffsetControl::getAngle() const
{
    const auto d = getThumbCentre() - centre();

    // atan2 (0, 0) is 0 already; said here because the centre has no direction.
    if (d.x == 0.0f && d.y == 0.0f)
        return 0.0f;

    return std::atan2 (d.y, d.x);
}

float SxOffsetControl::getDistance() const
{
    const auto r = radius();

    // A control no wider than its thumb has no room to move: distance 0, not a division by zero.
    if (r <= 0.0f)
        return 0.0f;

    return getThumbCentre().getDistanceFrom (centre()) / r;
}

// Pulls p back along its line from the centre when it lies outside the circle; with fixedRadius a
// point inside is pushed out to the circle too. With centre (27, 27) and radius 17, a press at
// (61, 27) has length 34, is scaled by 0.5 and lands at (44, 27).
void SxOffsetControl::followMouse (juce::Point<float> p)
{
    const auto m = centre();
    const auto r = juce::jmax (0.0f, radius());
    auto t = p;
    const auto length = t.getDistanceFrom (m);

    if (fixedRadius || length > r)
    {
        // The exact centre has no direction: the thumb goes to angle 0 (to the right).
        t = length > 0.0f ? m + (t - m) * (r / length) : m + juce::Point<float> (r, 0.0f);
    }

    setThumbCentre (t);
}

void SxOffsetControl::writeBoundValues()
{
    if (boundAngle != nullptr)
        *boundAngle = getAngle();

    if (boundDistance != nullptr)
        *boundDistance = getDistance();
}

juce::String SxOffsetControl::degreesText (float angle)
{
    constexpr double fullCircle = 360.0;
    // The quarter turn moves zero from the right to the top, and 0.5 is added before the cut to
    // int: angle 0 becomes 90.5, then 90. Directions up and to the left can give a negative
    // number, which gets 360 added.
    auto degrees = (int) ((angle + juce::MathConstants<double>::halfPi) / juce::MathConstants<double>::twoPi * fullCircle + 0.5);

    if (degrees < 0)
        degrees += (int) fullCircle;

    return juce::String (degrees);
}

void SxOffsetControl::refreshPopup()
{
    if (popup == nullptr || ! fixedRadius)
        return;

    popup->text = degreesText (getAngle());
    popup->setPosition (this);
    popup->repaint();
}

void SxOffsetControl::mouseDown (const juce::MouseEvent& e)
{
    followMouse (e.position);

    if (showPopup)
    {
        popup = std::make_unique<OffsetControlPopupDisplayComponent> (this);

        // A parent makes the bubble a child component; without one, or once that parent is
        // deleted, it becomes a desktop window that lets clicks through.
        if (popupParent != nullptr)
            popupParent->addAndMakeVisible (popup.get(), -1);
        else
            popup->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);

        popup->setVisible (true);
    }

    writeBoundValues();
}

void SxOffsetControl::mouseDrag (const juce::MouseEvent& e)
{
    followMouse (e.position);
    writeBoundValues();
    refreshPopup();
    repaint();
}

void SxOffsetControl::mouseUp (const juce::MouseEvent&)
{
    // The floats are final before the owner hears of the release, so its callback can read them.
    writeBoundValues();

    if (owner != nullptr)
        owner->controlChanged (this);

    popup.reset();
    repaint();
}

// Reached from the bubble's own timerCallback(), where deleting the bubble at once would destroy
// the object still running. The message runs later, and the SafePointer turns null if the control
// has gone by then.
void SxOffsetControl::closePopupLater()
{
    juce::Component::SafePointer<SxOffsetControl> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (auto* c = self.getComponent())
            c->popup.reset();
    });
}

void SxOffsetControl::update()
{
    const auto a = boundAngle != nullptr ? *boundAngle : 0.0f;
    // With fixedRadius the bound distance is ignored and the thumb goes on the circle; without it,
    // an unbound distance puts the thumb at the centre.
    const auto d = fixedRadius ? 1.0f : (boundDistance != nullptr ? *boundDistance : 0.0f);
    const auto r = radius();
    setThumbCentre (centre() + juce::Point<float> (std::cos (a), std::sin (a)) * (r * d));
    refreshPopup();
    repaint();
}

void SxOffsetControl::paint (juce::Graphics& g)
{
    const auto s = getThumbSize();
    g.setOpacity (1.0f);
    g.setColour (juce::Colour::fromFloatRGBA (circleGrey, circleGrey, circleGrey, 1.0f));
    juce::Path circle;
    circle.addEllipse (s / 2.0f, s / 2.0f, (float) getWidth() - s, (float) getHeight() - s);
    g.strokePath (circle, juce::PathStrokeType (circleLineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.drawImage (thumbImage, juce::Rectangle<float> (thumbX, thumbY, s, s));
}

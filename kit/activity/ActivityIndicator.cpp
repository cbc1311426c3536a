/*
 * Shows a busy sign by turning the whole component and not its drawing. Each timer tick sets a
 * rotation from the step counter, while paint draws the same upright picture, or a drawn
 * substitute if the image is missing. The still flag freezes the ticks and also selects what is
 * painted.
 */
#include "kit/activity/ActivityIndicator.h"

#include "kit/looks/KitImages.h"

ActivityIndicator::ActivityIndicator()
    : spinnerImage (kitimages::get (spinnerImageName)),
      stillImage (kitimages::get (stillImageName))
{
}

ActivityIndicator::~ActivityIndicator()
{
    stopTimer();
}

void ActivityIndicator::startSpinning()
{
    // The old rotation stays until the first tick, 50 ms later, applies step 0.
    step = 0;
    startTimer (tickMs);
}

void ActivityIndicator::stopSpinning()
{
    stopTimer();
}

void ActivityIndicator::setStill (bool shouldBeStill)
{
    still = shouldBeStill;
    repaint();
}

void ActivityIndicator::timerCallback()
{
    // The timer keeps running, so isSpinning stays true and clearing the flag resumes at the same
    // step.
    if (still)
        return;

    // The transform works in the parent's coordinates, hence getBounds and not getLocalBounds.
    const auto centre = getBounds().toFloat().getCentre();
    // Step 4 of 16 gives a quarter turn.
    const float angle = (float) step * juce::MathConstants<float>::twoPi / (float) stepsPerTurn;
    setTransform (juce::AffineTransform::rotation (angle, centre.x, centre.y));
    step = (step + 1) % stepsPerTurn;
}

void ActivityIndicator::paint (juce::Graphics& g)
{
    const auto& image = still ? stillImage : spinnerImage;
    if (image.isValid())
    {
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        return;
    }
    paintStandIn (g);
}

void ActivityIndicator::paintStandIn (juce::Graphics& g) const
{
    const auto area = getLocalBounds().toFloat().reduced (4.0f);
    const auto centre = area.getCentre();
    const float outer = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    // Sides of 8 pixels or less leave nothing after the 4 pixel margin.
    if (outer <= 0.0f)
        return;

    if (still)
    {
        g.setColour (juce::Colour (250, 250, 250).withAlpha (0.6f));
        g.drawEllipse (area.withSizeKeepingCentre (outer * 1.6f, outer * 1.6f), outer * 0.12f);
        return;
    }

    // Twelve ticks fading round the circle; the whole component turns, so the fade moves.
    constexpr int ticks = 12;
    const float inner = outer * 0.55f, thickness = outer * 0.14f;
    for (int i = 0; i < ticks; ++i)
    {
        const float a = (float) i * juce::MathConstants<float>::twoPi / (float) ticks;
        juce::Path tick;
        // Built upright around the origin, from 0.55 of the radius to its full length, then
        // rotated and moved to the centre.
        tick.addRoundedRectangle (-thickness * 0.5f, -outer, thickness, outer - inner, thickness * 0.5f);
        // Opacity rises from 0.15 at the first tick to 1.0 at the twelfth.
        g.setColour (juce::Colour (250, 250, 250).withAlpha (0.15f + 0.85f * (float) i / (float) (ticks - 1)));
        g.fillPath (tick, juce::AffineTransform::rotation (a).translated (centre));
    }
}

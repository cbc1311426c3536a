/*
 * Turns the panel's size into paths once per size change, so that painting only has to fill and
 * stroke them. The constructor and resized() both go through rebuildShapes(), and paint() relies
 * on the paths it left behind. The layers go down from the back: shadow, body, bottom strip, title
 * band, outline.
 */
#include "kit/panels/SxRoundedComponent.h"

namespace
{
constexpr float cornerRadius = 10.0f;
constexpr int shadowRoom = 30;   // the body leaves this much room for the shadow on every side
constexpr int plainMargin = 2;   // ... or this much without a shadow
constexpr int titleBandHeight = 25;
constexpr int stripInset = 25;
constexpr int shadowRadius = 25;
} // namespace

SxRoundedComponent::SxRoundedComponent (const juce::String& name, float corner, bool titleBand, bool topOnly,
                                        bool shadow, bool bottomStrip)
    : SxComponent (name), cornerSize ((int) corner), withTitleBand (titleBand), topRoundedOnly (topOnly),
      withBottomStrip (bottomStrip), withShadow (shadow)
{
    rebuildShapes();
}

// Call this again after changing square or bottomStripHeight, which painting does not read. With a
// shadow at 400 x 300 the body is 340 x 240 at (30, 30), and a strip 30 high starts at 300 - 30 -
// 30 = 240, so it ends on the body's lower edge.
void SxRoundedComponent::rebuildShapes()
{
    repaint();
    bodyPath.clear();
    titleBandPath.clear();
    bottomStripPath.clear();

    const auto body = getLocalBounds().reduced (withShadow ? shadowRoom : plainMargin).toFloat();
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (square)
        bodyPath.addRectangle (body);
    else if (topRoundedOnly)
        bodyPath.addRoundedRectangle (body.getX(), body.getY(), body.getWidth(), body.getHeight(),
                                      cornerRadius, cornerRadius, true, true, false, false);
    else
        bodyPath.addRoundedRectangle (body, cornerRadius);

    titleBandPath.addRoundedRectangle (0.0f, 0.0f, w, (float) titleBandHeight, cornerRadius, cornerRadius,
                                       true, true, false, false);
    bottomStripPath.addRectangle ((float) stripInset, h - (float) shadowRoom - (float) bottomStripHeight,
                                  w - 2.0f * stripInset, (float) bottomStripHeight);

    // An image needs a size, so none is made while the bounds are empty. The body path must be
    // complete by now, as the shadow is cast from it.
    if (withShadow && ! getLocalBounds().isEmpty() && shadowImage.isNull())
    {
        juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g (image);
        juce::DropShadow (juce::Colours::black, shadowRadius, {}).drawForPath (g, bodyPath);
        shadowImage = image;
    }
}

void SxRoundedComponent::resized()
{
    rebuildShapes();
}

void SxRoundedComponent::paint (juce::Graphics& g)
{
    constexpr float bodyGrey = 0.21f, stripGrey = 0.24f, outlineAlpha = 0.8f;

    if (withShadow && shadowImage.isValid())
        g.drawImage (shadowImage, getLocalBounds().toFloat());

    g.setColour (juce::Colour::greyLevel (bodyGrey));
    g.fillPath (bodyPath);

    if (withBottomStrip)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The strip's inset of 25 is less than the shadowed body's 30, so its ends are clipped to
        // the body. The saved state lifts the clip before the band and outline are drawn.
        g.reduceClipRegion (bodyPath);
        g.setColour (juce::Colour::greyLevel (stripGrey));
        g.fillPath (bottomStripPath);
    }

    if (withTitleBand)
    {
        g.setColour (juce::Colour (77, 77, 77));
        g.fillPath (titleBandPath);
    }

    g.setColour (juce::Colours::white.withAlpha (outlineAlpha));
    g.strokePath (bodyPath, juce::PathStrokeType (strokeThickness));
}

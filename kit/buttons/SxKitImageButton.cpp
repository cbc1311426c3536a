/*
 * Draws an image button and tests clicks against the same rectangle it draws in. setImages records
 * the scaling flags, looks and alpha threshold here, then passes everything on to the framework,
 * which holds the images. Painting and the alpha hit test both take the image from getStateImage
 * and its position from getImageArea, which calls the virtual placeImage. A subclass that
 * overrides placeImage therefore moves the picture and its clickable area together.
 */
#include "kit/buttons/SxKitImageButton.h"

SxKitImageButton::SxKitImageButton (const juce::String& name)
    : juce::ImageButton (name)
{
}

SxKitImageButton::~SxKitImageButton() = default;

void SxKitImageButton::setImages (bool resizeButtonNowToFitThisImage, bool rescaleImagesWhenButtonSizeChanges,
                                  bool preserveImageProportions,
                                  const juce::Image& normalImage, float imageOpacityWhenNormal, juce::Colour overlayColourWhenNormal,
                                  const juce::Image& overImage, float imageOpacityWhenOver, juce::Colour overlayColourWhenOver,
                                  const juce::Image& downImage, float imageOpacityWhenDown, juce::Colour overlayColourWhenDown,
                                  float hitTestAlphaThreshold)
{
    rescaleImages = rescaleImagesWhenButtonSizeChanges;
    preserveProportions = preserveImageProportions;
    normalLook = { imageOpacityWhenNormal, overlayColourWhenNormal };
    overLook = { imageOpacityWhenOver, overlayColourWhenOver };
    downLook = { imageOpacityWhenDown, overlayColourWhenDown };
    // Scales 0 to 1 onto the 0 to 255 range of pixel alpha, so 0.2 becomes 51; values outside are
    // clamped. At 255 no pixel passes, because hitTest asks for an alpha strictly above the
    // threshold.
    alphaThreshold = (juce::uint8) juce::jlimit (0, 0xff, juce::roundToInt (255.0f * hitTestAlphaThreshold));

    // The framework keeps the images (and sizes the button to the full image when asked).
    juce::ImageButton::setImages (resizeButtonNowToFitThisImage, rescaleImagesWhenButtonSizeChanges,
                                  preserveImageProportions,
                                  normalImage, imageOpacityWhenNormal, overlayColourWhenNormal,
                                  overImage, imageOpacityWhenOver, overlayColourWhenOver,
                                  downImage, imageOpacityWhenDown, overlayColourWhenDown,
                                  hitTestAlphaThreshold);
}

void SxKitImageButton::setRescaleImages (bool shouldRescale)
{
    // The framework's own flag is left alone; placeImage reads this one.
    rescaleImages = shouldRescale;
    repaint();
}

juce::Rectangle<int> SxKitImageButton::placeImage (int iw, int ih) const
{
    int w = getWidth(), h = getHeight();

    if (! rescaleImages)
    {
        // A 100 x 60 image becomes 50 x 30 and sits at (15, 5) in an 80 x 40 button. If it is
        // larger than the button, the offsets turn negative and it stays centred.
        const int dw = (int) ((float) iw * imageScale);
        const int dh = (int) ((float) ih * imageScale);
        return { (w - dw) / 2, (h - dh) / 2, dw, dh };
    }

    // Besides the plain stretch, this keeps zero widths out of the divisions below.
    if (! preserveProportions || iw <= 0 || ih <= 0 || w <= 0)
        return { 0, 0, w, h };

    const float imageRatio = (float) ih / (float) iw;
    const float buttonRatio = (float) h / (float) w;
    int newW = w, newH = h;

    // The tighter side decides. A 200 x 100 image in a 100 x 100 button has ratio 0.5 against 1,
    // so it keeps width 100, gets height 50 and starts at y = 25.
    if (imageRatio > buttonRatio)
        newW = juce::roundToInt ((float) h / imageRatio);
    else
        newH = juce::roundToInt ((float) w * imageRatio);

    return { (w - newW) / 2, (h - newH) / 2, newW, newH };
}

juce::Image SxKitImageButton::getStateImage() const
{
    // The framework falls back to the over image, then the normal one, when no down image was set;
    // lookFor still picks the down look in that case.
    if (isDown() || getToggleState())
        return getDownImage();

    return isOver() ? getOverImage() : getNormalImage();
}

juce::Rectangle<int> SxKitImageButton::getImageArea()
{
    const auto image = getStateImage();
    // Worked out afresh on each call, so a resize or a change of state needs no separate update.
    imageArea = image.isValid() ? placeImage (image.getWidth(), image.getHeight()) : juce::Rectangle<int>();
    return imageArea;
}

const SxKitImageButton::StateLook& SxKitImageButton::lookFor (bool isMouseOver, bool isButtonDown) const
{
    if (isButtonDown || getToggleState())
        return downLook;

    return isMouseOver ? overLook : normalLook;
}

void SxKitImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // A disabled button gets the normal look, unless it is toggled on: lookFor then still returns
    // the down look.
    if (! isEnabled())
        isMouseOver = isButtonDown = false;

    auto image = getStateImage();

    if (! image.isValid())
        return;

    const auto area = getImageArea();
    const auto& look = lookFor (isMouseOver, isButtonDown);
    getLookAndFeel().drawImageButton (g, &image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      look.overlay, look.opacity, *this);
}

bool SxKitImageButton::hitTest (int x, int y)
{
    // Opacity 0 means not hit; the framework's test honours setInterceptsMouseClicks.
    if (getAlpha() <= 0.0f || ! juce::Component::hitTest (x, y))
        return false;

    if (alphaThreshold == 0)
        return true;

    const auto image = getStateImage();

    if (image.isNull())
        return true;

    const auto area = getImageArea();

    // An empty area contains no point, so the divisions below cannot be by zero.
    if (! area.contains (x, y))
        return false;

    // Maps the point back to an image pixel: with the area at x = 10, 50 wide, and an image 200
    // wide, x = 35 reads column 100.
    return alphaThreshold < image.getPixelAt (((x - area.getX()) * image.getWidth()) / area.getWidth(),
                                              ((y - area.getY()) * image.getHeight()) / area.getHeight()).getAlpha();
}

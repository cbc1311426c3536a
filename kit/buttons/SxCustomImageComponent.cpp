/*
 * Builds a 60-pixel row with a caption, a picture button and a close button, and keeps its display
 * in step with what listeners hear. Clicks and drops both end in loadImage, which decodes the
 * file, reduces it, hands it to setImage for the thumbnail and only then calls the listeners.
 * setImage and setMask change the display silently, while clearImage also notifies. They all reach
 * the screen through showPicture, which sets hasImage, the button's picture and the close button's
 * visibility together.
 */
#include "kit/buttons/SxCustomImageComponent.h"

#include "core/ImageFileLoading.h"
#include "imaging/SxImageGeometry.h"
#include "kit/dialogs/ImageFileChooser.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxBorderComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxKitLabels.h"

namespace
{
constexpr int rowHeight = 60;
constexpr juce::uint8 borderGrey = 150;
constexpr int boxAverage = 3, bilinear = 1;
// Opacity of the image button at rest, for a loaded picture as well as for the placeholder;
// setPicture uses 1 for the over and down states.
constexpr float placeholderOpacity = 0.9f;

// No hit threshold is passed, so the whole button takes clicks, including transparent pixels and
// the margins left by kept proportions.
void setPicture (SxImageButton& button, const juce::Image& picture, float normal)
{
    button.setImages (false, true, true, picture, normal, {}, picture, 1.0f, {}, picture, 1.0f, {});
}

/** The source region that, scaled to a square, covers it: the centred square of the shorter side. */
SxRectF centredSquare (int width, int height)
{
    // A 400 x 300 picture gives side 300, left 50 and top 0, hence right 349 and bottom 299: the
    // far edges name the last column and row. For 301 x 200 the floor turns 50.5 into 50, so the
    // odd column is cut at the right.
    const auto side = (float) juce::jmin (width, height);
    const auto left = std::floor (((float) width - side) / 2.0f), top = std::floor (((float) height - side) / 2.0f);
    return { left, top, left + side - 1.0f, top + side - 1.0f };
}
} // namespace

SxCustomImageComponent::SxCustomImageComponent (const juce::String& name, const juce::String& caption)
    : SxComponent (name),
      chooseFile ([] { return chooseImageFile(); })
{
    SxBounds::set (*this, "0, 0, left + parent.width, top + " + juce::String (rowHeight));
    setSize (getWidth(), rowHeight);

    label.reset (makeKitCaptionLabel ("SxLabelColorPickerLabel", caption, juce::Justification::right));
    addAndMakeVisible (label.get());
    // In a row 300 wide the caption spans 80 to 230 and the image button 245 to 295.
    SxBounds::set (*label, "parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23");

    imageButton = std::make_unique<SxImageButton> ("SxCustomImageComponentButton");
    // Set directly because showPicture also touches closeButton, which does not exist yet.
    setPicture (*imageButton, kitimages::get ("box_big_drag_here"), placeholderOpacity);
    addAndMakeVisible (imageButton.get());
    SxBounds::set (*imageButton, "parent.width - 50 - 5, 10, left + 50, top + 50");
    imageButton->addListener (this);

    closeButton = std::make_unique<SxImageButton> ("SxCustomImageComponentCloseButton");
    setPicture (*closeButton, kitimages::get ("butn_close"), 1.0f);
    // Added hidden; showPicture makes it visible once there is a picture to remove.
    addChildComponent (closeButton.get());
    SxBounds::set (*closeButton, "0, 0, left + 23, top + 23");
    closeButton->addListener (this);

    auto* border = new SxBorderComponent (juce::Colour (borderGrey, borderGrey, borderGrey));
    // The border covers the whole row, so it must let clicks through to the image button beneath
    // it.
    border->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (border);
    SxBounds::set (*border, "0, 0, left + parent.width, top + parent.height");

    // The close button stays above the border so that it can be clicked.
    closeButton->toFront (false);
}

// Defined here because the header only forward-declares SxImageButton, and the unique_ptr members
// need the complete type to delete it.
SxCustomImageComponent::~SxCustomImageComponent() = default;

void SxCustomImageComponent::showPicture (const juce::Image& picture)
{
    hasImage = picture.isValid();

    if (hasImage)
        setPicture (*imageButton, picture, placeholderOpacity);
    else
        setPicture (*imageButton, kitimages::get ("box_big_drag_here"), placeholderOpacity);

    closeButton->setVisible (hasImage);
    repaint();
}

void SxCustomImageComponent::setImage (const SxImageRgbaBytes* image)
{
    if (image == nullptr || image->width <= 0 || image->height <= 0)
    {
        showPicture ({});
        return;
    }

    SxImageRgbaBytes thumbnail (thumbnailSize, thumbnailSize);
    drawScaled (thumbnail, *image, centredSquare (image->width, image->height),
                SxRectF::wholeImage (thumbnailSize, thumbnailSize), boxAverage);
    showPicture (thumbnail.toJuceImage());
}

void SxCustomImageComponent::setMask (const SxImageAlphaByte* mask)
{
    if (mask == nullptr || mask->width <= 0 || mask->height <= 0)
    {
        showPicture ({});
        return;
    }

    SxImageAlphaByte small (thumbnailSize, thumbnailSize);
    auto source = centredSquare (mask->width, mask->height);
    auto destination = SxRectF::wholeImage (thumbnailSize, thumbnailSize);
    small.copyScaled (*mask, source, destination, boxAverage);
    SxImageRgbaBytes grey (thumbnailSize, thumbnailSize);
    setFromAlpha (grey, small);
    showPicture (grey.toJuceImage());
}

void SxCustomImageComponent::clearImage()
{
    showPicture ({});
    listeners.call ([] (Listener& l) { l.imageLoaded (nullptr, {}); });
}

void SxCustomImageComponent::chooseImage()
{
    // With no chooser set, the call ends like a cancelled choice.
    const auto path = chooseFile != nullptr ? chooseFile() : juce::String();

    if (path.isEmpty())
    {
        listeners.call ([] (Listener& l) { l.imageChoiceCancelled(); });
        return;
    }

    loadImage (juce::File (path), true);
}

void SxCustomImageComponent::setImageFile (const juce::String& path, bool notify)
{
    // juce::File expects an absolute path, so other text becomes an empty File, which never exists
    // and leads to clearImage. notify governs loading only: clearImage calls the listeners either
    // way.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    if (file.existsAsFile())
        loadImage (file, notify);
    else
        clearImage();
}

bool SxCustomImageComponent::loadImage (const juce::File& file, bool notify)
{
    auto decoded = loadImageFile (file.getFullPathName());

    if (decoded == nullptr || decoded->width <= 0 || decoded->height <= 0)
        return false;

    // The largest size of the picture's proportions that fits the limit.
    SxRectF fitted (0.0f, 0.0f, (float) decoded->width, (float) decoded->height);
    fitted.fitCentred (SxRectF (0.0f, 0.0f, (float) loadedImageLimit, (float) loadedImageLimit));
    // The conversion to int truncates, so a very long, thin picture could end with a side of 0; at
    // least one pixel is kept.
    const auto w = juce::jmax (1, (int) (fitted.right - fitted.left));
    const auto h = juce::jmax (1, (int) (fitted.bottom - fitted.top));
    SxImageRgbaBytes reduced (w, h);
    drawScaled (reduced, *decoded, SxRectF::wholeImage (decoded->width, decoded->height),
                SxRectF::wholeImage (w, h), bilinear);

    // The thumbnail is made before the listeners run, so pixels they change in reduced do not
    // alter it, and a listener that sets another picture has the last word.
    setImage (&reduced);

    if (notify)
    {
        const auto path = file.getFullPathName();
        listeners.call ([&] (Listener& l) { l.imageLoaded (l.wantsImage() ? &reduced : nullptr, path); });
    }

    return true;
}

void SxCustomImageComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        // Listeners hear imageClosed while hasImage is still true, then imageLoaded with a null
        // image from clearImage.
        listeners.call ([] (Listener& l) { l.imageClosed(); });
        clearImage();
    }
    else if (button == imageButton.get())
    {
        chooseImage();
    }
}

bool SxCustomImageComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return hasImageFileExtension (files);
}

void SxCustomImageComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first of several dropped files is loaded.
    if (! files.isEmpty())
        loadImage (juce::File (files[0]), true);
}

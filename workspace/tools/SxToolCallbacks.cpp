/*
 * Looks up a colour in the working image, reached through the current view and its layer callback,
 * and returns 0 when a link or the pixels are missing.
 */
#include "workspace/tools/SxToolCallbacks.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/stack/LayerCallbacks.h"
#include "workspace/view/GenericAppDocument.h"

juce::uint32 SxEyeDropperToolCallback::getColourAt (SxTool*, juce::Point<float>& imagePoint)
{
    auto* view = GenericAppDocument::instance;
    auto* app = view != nullptr ? view->layerCallback : nullptr;
    auto* image = app != nullptr ? app->getWorkingImage() : nullptr;

    if (image == nullptr || ! image->hasPixels())
        return 0;

    // The clamp writes to the caller's own point.
    imagePoint.x = juce::jlimit (0.0f, (float) image->width, imagePoint.x);
    imagePoint.y = juce::jlimit (0.0f, (float) image->height, imagePoint.y);
    return image->getPixel ((int) imagePoint.x, (int) imagePoint.y);
}

#include "workspace/tools/SxToolCallbacks.h"

#include "core/SxImageRgbaBytes.h"
#include "workspace/view/CanvasHost.h"

juce::uint32 SxEyeDropperToolCallback::getColourAt (SxTool*, juce::Point<float>& imagePoint)
{
    auto* host = CanvasHost::get();
    auto* image = host != nullptr ? host->getWorkingImage() : nullptr;

    if (image == nullptr || ! image->hasPixels())
        return 0;

    imagePoint.x = juce::jlimit (0.0f, (float) image->width, imagePoint.x);
    imagePoint.y = juce::jlimit (0.0f, (float) image->height, imagePoint.y);
    return image->getPixel ((int) imagePoint.x, (int) imagePoint.y);
}

/*
 * Answers the eye dropper's default colour lookup through whichever LayerWidgets is installed.
 */
#include "layers/tools/SxToolCallbacks.h"

#include "layers/tools/LayerWidgets.h"

juce::uint32 SxEyeDropperToolCallback::getColourAt (SxTool*, juce::Point<float>& imagePoint)
{
    auto* widgets = LayerWidgets::installed();
    return widgets != nullptr ? widgets->workingColourAt (imagePoint) : 0;
}

/*
 * Makes the inherited three tools with a different paint image and tooltip; recording, panel and
 * the tools' removal stay with the base class.
 */
#include "layers/paint/CorvellaColorizeBrushPointListAddon.h"

CorvellaColorizeBrushPointListAddon::CorvellaColorizeBrushPointListAddon (Layer* ownerLayer, int maskMode)
    : CorvellaBrushPointListAddon (ownerLayer, maskMode)
{
}

CorvellaColorizeBrushPointListAddon::~CorvellaColorizeBrushPointListAddon() = default;

void CorvellaColorizeBrushPointListAddon::createTools()
{
    createToolsWith ("tool_colorize-brush", "Paint using the original color : keyboard ( B )");
}

/*
 * Keeps the one process-wide pointer through which layers reach the workspace's widgets.
 */
#include "layers/tools/LayerWidgets.h"

namespace
{
LayerWidgets* installedWidgets = nullptr;
} // namespace

LayerWidgets* LayerWidgets::installed() noexcept { return installedWidgets; }

void LayerWidgets::install (LayerWidgets* widgets) noexcept { installedWidgets = widgets; }

/*
 * Keeps the one installed host as a plain, unowned pointer.
 */
#include "workspace/view/CanvasHost.h"

namespace
{
CanvasHost* installedHost = nullptr;
}

CanvasHost* CanvasHost::get() { return installedHost; }
void CanvasHost::install (CanvasHost* host) { installedHost = host; }

/*
 * Keeps one process-wide shell pointer without owning it; null until installed.
 */
#include "layers/stack/LayerShell.h"

namespace
{
LayerShell* installedShell = nullptr;
} // namespace

LayerShell* LayerShell::get()
{
    return installedShell;
}

void LayerShell::install (LayerShell* shell)
{
    installedShell = shell;
}

/*
 * Holds the one installed shell pointer and never deletes it.
 */
#include "kit/KitShell.h"

namespace
{
KitShell* installedShell = nullptr;
} // namespace

KitShell* KitShell::get()
{
    return installedShell;
}

void KitShell::install (KitShell* shell)
{
    installedShell = shell;
}

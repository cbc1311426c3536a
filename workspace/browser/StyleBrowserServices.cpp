/*
 * Keeps one shared services pointer, null until install sets it; it is not owned here.
 */
#include "workspace/browser/StyleBrowserServices.h"

namespace
{
StyleBrowserServices* installedServices = nullptr;
} // namespace

StyleBrowserServices* StyleBrowserServices::get()
{
    return installedServices;
}

void StyleBrowserServices::install (StyleBrowserServices* services)
{
    installedServices = services;
}

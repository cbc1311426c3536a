/*
 * Trims the address and hands it to a replaceable launcher, refusing blank ones.
 */
#include "app/ui/LinkOpener.h"

LinkOpener::LinkOpener()
    : launch ([] (const juce::URL& url) { return url.launchInDefaultBrowser(); })
{
}

bool LinkOpener::open (const juce::String& url) const
{
    if (url.trim().isEmpty() || launch == nullptr)
        return false;
    return launch (juce::URL (url.trim()));
}

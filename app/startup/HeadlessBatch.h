#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class GenericAppComponent;

/** A batch run (-r) with no display: the message manager without the
    framework's application or a window. The main component is made and
    initialised as for a window, but never shown, so the render, the styles and
    the save run without an X connection. Returns the batch's exit status.

    makeComponent gives the product's main component. */
int runHeadlessBatch (const juce::String& commandLine,
                      const std::function<std::unique_ptr<GenericAppComponent>()>& makeComponent);

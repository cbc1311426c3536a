#include "app/startup/HeadlessBatch.h"

#include "app/GenericAppComponent.h"

#include <cstdlib>

namespace
{
// Components that show themselves make the framework set up its desktop,
// which looks for an X server, falling back to ":0" when DISPLAY is empty.
// A name without a colon names no server, so the look ends before any
// connection is tried: a batch run never reaches a display someone else owns.
const char* const noDisplayName = "none";
} // namespace

int runHeadlessBatch (const juce::String& commandLine,
                      const std::function<std::unique_ptr<GenericAppComponent>()>& makeComponent)
{
    ::setenv ("DISPLAY", noDisplayName, 1);
    // Only the message manager: timers, posted calls and the activity loops of
    // the render need it; nothing here opens a display.
    const juce::ScopedJuceInitialiser_GUI framework;
    auto component = makeComponent();
    component->setStartCommandLine (commandLine);
    component->initialise();
    component->handleCommandLine (commandLine);
    return component->runBatchRender();
}

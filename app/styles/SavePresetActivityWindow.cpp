/*
 * Runs the style write on the panel's worker thread by calling back into the StyleSaver that
 * opened it.
 */
#include "app/styles/SavePresetActivityWindow.h"

#include "app/styles/StyleSaver.h"
#include "platform/CrashHandler.h"

SavePresetActivityWindow::SavePresetActivityWindow (StyleSaver& ownerToUse, const juce::String& nameToUse, stylefiles::StyleKind kindToUse)
    : ThreadedActivityWindow ("Saving Preset...", stopTimeoutMs), kind (kindToUse), name (nameToUse), owner (ownerToUse)
{
}

SavePresetActivityWindow::~SavePresetActivityWindow()
{
    // The worker reads members of this class, so it has to finish before they are destroyed.
    waitForWorker();
}

void SavePresetActivityWindow::run()
{
    const platform::CrashHandler::ThreadStack crashStack;
    owner.savePresetFile (name, kind);
}

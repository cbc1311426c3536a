#pragma once

#include "core/SxImageRgbaBytes.h"
#include "workspace/browser/StyleFiles.h"

#include <functional>

class LayerManager;
class KitMultiTimer;
class PresetManager;
class StyleBrowserCallbacks;

/** What saving a style needs of the main component. */
class StyleSaverHost
{
public:
    virtual ~StyleSaverHost() = default;

    virtual LayerManager* getStyleLayerManager() = 0;
    virtual PresetManager* getStylePresetManager() = 0;
    virtual KitMultiTimer& getDeferredWork() = 0;
    /** Stops and deletes the preview renderer (message thread). */
    virtual void stopStylePreviews() = 0;
    /** Ends a threaded render of the stack (message thread): the save renders
        the same layers, and two renders of one stack must never run at once. */
    virtual void stopStackRender() = 0;
    /** With layer selection the write runs on a worker behind the modal
        "Saving Preset..." panel; otherwise here, on the message thread. */
    virtual bool usesLayerSelection() const = 0;
    /** Lets the current canvas tool restore its pointer after a native box. */
    virtual void viewChangedAfterPrompt() {}
};

/** Saving the whole stack as an effect style (".pre") or the selected layers
    as a layer style (".prel") from the naming dialog's name: the replace
    prompt, the write on a worker and the browser's refresh afterwards.

    The file work and the render run on the worker; what touches components
    (the browser's previews list, the timers, a failure message) is posted to
    the message thread. */
class StyleSaver
{
public:
    explicit StyleSaver (StyleSaverHost& host);
    ~StyleSaver();

    /** The dialog's name was confirmed (message thread). Asks before replacing
        a style of either kind with that name; a declined prompt starts the
        timer that opens the same dialog again. */
    void nameEntered (const juce::String& name, stylefiles::StyleKind kind);

    /** Writes the style (the worker's job). True when the file was written. */
    bool savePresetFile (const juce::String& name, stylefiles::StyleKind kind);

    /** Stacks rendered for saved styles, on any thread: a save that cannot be
        written renders none. */
    static int stackRendersForStyles() noexcept;

    /** The folder styles are written to. */
    juce::File getFolder() const;

    static juce::String replacePromptText (const juce::String& name)
    {
        return "You already have a preset named \"" + name + "\". Would you like to replace it?";
    }

    // Identifiers from DeferredWork's list. A refused name asks again once the
    // closing dialog's slide (400 ms) is over; the browser is rebuilt after the
    // same slide; new previews wait until the user has stopped saving (2 s).
    static constexpr int reopenEffectDialogTimer = 512, reopenLayerDialogTimer = 513, reopenDelayMs = 400;
    static constexpr int rebuildBrowserTimer = 500, rebuildDelayMs = 400;
    static constexpr int previewTimer = 3005, previewDelayMs = 2000;

private:
    StyleSaverHost& host;
    std::shared_ptr<bool> alive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleSaver)
};

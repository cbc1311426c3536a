/*
 * Turns a name typed in the naming dialog into a preset file on disk. nameEntered checks the name,
 * asks before replacing a preset, stops the running renders and then starts the write, either
 * through a modal window with its own thread or directly. savePresetFile renders the stack, writes
 * it and posts the outcome to the message thread, where the browser is refreshed or the error is
 * shown. A refused name or a declined prompt starts a timer instead of writing.
 */
#include "app/styles/StyleSaver.h"

#include "app/styles/SavePresetActivityWindow.h"
#include "core/AppServices.h"
#include "kit/KitClock.h"
#include "layers/stack/LayerManager.h"
#include "platform/MessageBox.h"
#include "workspace/browser/PresetManager.h"
#include "workspace/browser/StyleFileWriter.h"

#include <atomic>

namespace
{
// Atomic because a save can raise the count on a worker while another thread reads it.
std::atomic<int> stackRenders { 0 };
} // namespace

int StyleSaver::stackRendersForStyles() noexcept
{
    return stackRenders.load();
}

// The saver holds the only lasting reference to this flag, so a weak pointer to it expires when
// the saver is destroyed.
StyleSaver::StyleSaver (StyleSaverHost& hostToUse) : host (hostToUse), alive (std::make_shared<bool> (true)) {}

StyleSaver::~StyleSaver() = default;

juce::File StyleSaver::getFolder() const
{
    if (auto* browser = host.getStylePresetManager())
        return browser->getEffectPresetFolder();
    return AppServices::get().getAppDataFolder().getChildFile ("EffectPresets");
}

void StyleSaver::nameEntered (const juce::String& name, stylefiles::StyleKind kind)
{
    if (name.isEmpty())
        return;

    const int reopenTimer = kind == stylefiles::StyleKind::layer ? reopenLayerDialogTimer : reopenEffectDialogTimer;
    if (! stylefiles::isAcceptableStyleName (name))
    {
        platform::MessageBox::get().show (platform::MessageBox::Icon::warning, "Save Preset",
                                          "A preset name cannot contain folder separators, \"..\" or control characters.");
        host.getDeferredWork().startTimer (reopenTimer, reopenDelayMs);
        return;
    }

    if (stylefiles::findSameNamedStyle (getFolder(), name).exists())
    {
        const bool replace = platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning,
                                                                      "Replace Preset?", replacePromptText (name));
        host.viewChangedAfterPrompt();
        if (! replace)
        {
            host.getDeferredWork().startTimer (reopenTimer, reopenDelayMs);
            return;
        }
    }

    // Stopped here rather than on the worker: the renderer belongs to the message thread.
    host.stopStylePreviews();
    // Both stops come before the write on either path below, since savePresetFile renders the same
    // stack.
    host.stopStackRender();
    if (host.usesLayerSelection())
    {
        // Its worker renders the stack from the copies taken here, on the message thread.
        auto* manager = host.getStyleLayerManager();
        if (manager != nullptr)
            manager->takeRenderSettings();
        {
            // The inner scope destroys the window before settleRenderSettings runs, so the copied
            // settings stay in place for as long as the window exists.
            SavePresetActivityWindow window (*this, name, kind);
            window.runThread();
        }
        if (manager != nullptr)
            manager->settleRenderSettings();
    }
    else
        savePresetFile (name, kind);
}

bool StyleSaver::savePresetFile (const juce::String& name, stylefiles::StyleKind kind)
{
    auto* manager = host.getStyleLayerManager();
    if (manager == nullptr)
        return false;

    // A folder that cannot be written, or a full disk, is answered before the stack is rendered.
    stylefiles::PendingStyleWrite pending (getFolder(), name, kind);
    stylefiles::WriteResult result;
    if (const auto* failure = pending.getFailure())
        result = *failure;
    else
    {
        // A layer style and an effect style fill the set through different calls, but both are
        // written with a render of the stack.
        SxPropertySet set;
        if (kind == stylefiles::StyleKind::layer)
            manager->saveToPreset (set);
        else
            manager->saveDocument (set, nullptr);

        ++stackRenders;
        auto render = manager->render (nullptr, false, false);
        result = pending.write (set, render.get());
    }

    // The posted message can run after the saver is gone, so it checks this pointer before it
    // touches any member.
    std::weak_ptr<bool> stillAlive = alive;
    juce::MessageManager::callAsync ([this, stillAlive, result] {
        if (stillAlive.expired())
            return;
        if (! result.ok)
        {
            platform::MessageBox::get().show (platform::MessageBox::Icon::error, "Save Preset", result.error);
            return;
        }
        auto& timers = host.getDeferredWork();
        timers.startTimer (rebuildBrowserTimer, rebuildDelayMs);
        // Cached previews of the file just written are dropped because they show its old content.
        // Counting down keeps the remaining indices valid after a removal.
        if (auto* browser = host.getStylePresetManager())
            if (auto* list = browser->getImageList())
                for (int i = list->renderedPreviews.size(); --i >= 0;)
                    if (list->renderedPreviews[i]->presetFile == result.file)
                        list->renderedPreviews.remove (i);
        timers.startTimer (previewTimer, previewDelayMs);
    });
    // The caller gets the result at once; the error box or the refresh follows later on the
    // message thread.
    return result.ok;
}

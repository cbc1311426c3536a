/*
 * Declares the busy panel whose worker thread saves one style under a given name and kind.
 */
#pragma once

#include "app/render/ThreadedActivityWindow.h"
#include "workspace/browser/StyleFiles.h"

class StyleSaver;

/** Writes a style on a worker behind the "Saving Preset..." panel. */
class SavePresetActivityWindow final : public ThreadedActivityWindow
{
public:
    SavePresetActivityWindow (StyleSaver& owner, const juce::String& name, stylefiles::StyleKind kind);
    ~SavePresetActivityWindow() override;

    void run() override;

    static constexpr int stopTimeoutMs = 10000;

private:
    /* Kind and name are fixed at construction, so the worker reads them without a lock. */
    const stylefiles::StyleKind kind;
    const juce::String name;
    /* Called from the worker, so it must outlive this window. */
    StyleSaver& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetActivityWindow)
};

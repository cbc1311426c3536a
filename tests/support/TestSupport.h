#pragma once

#include "core/AppServices.h"
#include "core/SxImageRgbaBytes.h"
#include "platform/MessageBox.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testsupport
{
/** A fresh folder under the system's temporary folder, deleted with the object. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const juce::File& path() const noexcept { return folder; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

/** Writes image as a PNG file, replacing what was there; true on success. */
bool writePng (const juce::Image& image, const juce::File& file);

/** Keeps a picture of a window for the contact sheet:
    <build>/screenshots/<name>.png (the folder is created). */
bool saveScreenshot (const juce::Image& image, const juce::String& name);
/** The same for a component as it paints itself now. */
bool saveScreenshot (juce::Component& component, const juce::String& name);

/** The seed-corpus folder of the fuzz target (created), in the build tree:
    <build>/fuzz-seeds/<target>. */
juce::File fuzzSeedFolder (const juce::String& target);

/** Sets an environment variable for the object's lifetime, then restores it. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const juce::String& value);
    ~ScopedEnvironment();

private:
    std::string name, previous;
    bool hadPrevious = false;
    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};

/** Application services whose folder is a temporary one; installed while it lives. */
class FakeAppServices final : public AppServices
{
public:
    FakeAppServices();
    ~FakeAppServices() override;
    juce::String getAppName() const override { return "Corvella Pro"; }
    juce::String getAppNameCopy() const override { return "CorvellaPro"; }
    juce::File getAppDataFolder() const override;

    TempFolder root;
};

/** Records message boxes instead of showing them; installed while it lives.
    Questions are recorded too and answered from a script, front first (OK and
    Cancel questions from answers, Yes/No/Cancel ones from choices); when a
    script runs out the answer is Cancel. */
class RecordingMessageBox final : public platform::MessageBox
{
public:
    struct Shown { Icon icon; juce::String title, message; };
    RecordingMessageBox() { install (this); }
    ~RecordingMessageBox() override { install (nullptr); }
    void show (Icon icon, const juce::String& title, const juce::String& message) override
    {
        shown.push_back ({ icon, title, message });
    }
    bool askOkCancel (Icon icon, const juce::String& title, const juce::String& message) override
    {
        shown.push_back ({ icon, title, message });
        if (answers.empty())
            return false;
        const bool ok = answers.front();
        answers.erase (answers.begin());
        return ok;
    }
    Answer askYesNoCancel (Icon icon, const juce::String& title, const juce::String& message) override
    {
        shown.push_back ({ icon, title, message });
        if (choices.empty())
            return Answer::cancel;
        const auto answer = choices.front();
        choices.erase (choices.begin());
        return answer;
    }
    std::vector<Shown> shown;
    std::vector<bool> answers;
    std::vector<Answer> choices;
};

/** True when both images have the same size and every pixel's bytes agree. */
bool samePixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
} // namespace testsupport

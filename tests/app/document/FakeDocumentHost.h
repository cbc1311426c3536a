/*
 * Stands in for the main component so that opening and saving can run without a window. Calls that
 * act append an entry to one shared log, while the public fields serve both as the script for the
 * answers and as the place where results are read back. A test sets the fields, runs the opener or
 * saver, then compares the log or looks up single entries with called(). The settings are a real
 * store on a file in the temporary folder.
 */
#pragma once

#include "app/document/DocumentHost.h"
#include "app/document/OpenedPicture.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace documenttest
{
/** The main component as opening and saving see it: settings in a temporary
    file, images kept, every call recorded in order, dialogs answered from a script. */
class FakeDocumentHost final : public DocumentHost
{
public:
    FakeDocumentHost()
    {
        SettingsStore::Options options;
        options.millisecondsBeforeSaving = -1;
        settings = std::make_unique<SettingsStore> (folder.file ("settings.xml"), options);
    }

    SettingsStore& getUserSettings() override { return *settings; }
    // The entry leaves out the text; tests read that from title.
    void setWindowTitle (const juce::String& t) override { title = t; log.push_back ("title"); }

    // Queries like this one leave no entry, so an exact comparison of the log is not disturbed by
    // how often they are made.
    SxRectF getWorkingImageBounds() const override { return workingBounds; }
    bool usesAreaAveraging() const override { return true; }
    bool shouldDownscaleImage() const override { return downscale; }
    int getMaxImageSize() const override { return maxImageSize; }
    bool asksToSaveChanges() const override { return asksToSave; }
    int getHostKind() const override { return hostKind; }
    juce::String getProjectExtension() const override { return "cvp"; }

    void stopRenderThread() override { log.push_back ("stopRenderThread"); }
    SxRef<SxImageRgbaBytes> renderHiRes() override
    {
        log.push_back ("renderHiRes");
        // A clone lets a save change its pixels, such as turning transparency white, without
        // touching the scripted render. A null render plays a failed one.
        return render != nullptr ? render->clone() : SxRef<SxImageRgbaBytes>();
    }
    void runInActivityWindow (const juce::String& message, const std::function<void()>& job) override
    {
        log.push_back ("activity " + message.toStdString());
        // The job runs at once on the calling thread, after the entry is logged, so its results
        // are complete when this returns.
        job();
    }

    SxImageRgbaBytes* getOriginalImage() override { return original.get(); }
    void setImages (SxRef<SxImageRgbaBytes> o, SxRef<SxImageRgbaBytes> w) override
    {
        original = std::move (o);
        working = std::move (w);
        log.push_back ("setImages");
    }
    void discardRenderedPreviews() override { log.push_back ("discardRenderedPreviews"); }
    void showNewDocument() override { log.push_back ("showNewDocument"); }
    void startDefaultStack() override { log.push_back ("startDefaultStack"); }
    void restartEffectHistory() override { log.push_back ("restartEffectHistory"); }
    void newDocumentShown() override { log.push_back ("newDocumentShown"); }
    void fitInWindowLater() override { log.push_back ("fitInWindowLater"); }

    SaveChangesAnswer askToSaveChanges() override { log.push_back ("askToSaveChanges"); return saveAnswer; }
    bool saveProjectBeforeOpening() override { log.push_back ("saveProject"); return projectSaves; }
    void saveSettingsNow() override { log.push_back ("saveSettingsNow"); }
    juce::String chooseImageToSave (const juce::File& s) override
    {
        log.push_back ("chooseImageToSave");
        suggested = s;
        return chooserAnswer;
    }
    bool confirm (const juce::String& t, const juce::String& m) override
    {
        // The title is part of the entry, so a lookup needs all of it, as in "confirm Replace
        // File?". The message goes to lastMessage, which showError() overwrites too.
        log.push_back ("confirm " + t.toStdString());
        lastMessage = m;
        return confirmAnswer;
    }
    void showError (const juce::String& t, const juce::String& m) override
    {
        log.push_back ("error " + t.toStdString());
        lastMessage = m;
    }
    void quitApplication() override { log.push_back ("quit"); }
    juce::Result handBackToFilterHost() override
    {
        log.push_back ("handBack");
        return handBackResult;
    }

    // Matches a whole entry, not a part of it, and tells neither order nor count. Tests that need
    // those work on log directly.
    bool called (const std::string& what) const { return std::find (log.begin(), log.end(), what) != log.end(); }

    // Has to stay above settings: the constructor places the store's file in this folder, and
    // members are destroyed in reverse order, so the store goes before the folder does.
    testsupport::TempFolder folder;
    std::unique_ptr<SettingsStore> settings;
    std::vector<std::string> log;
    juce::String title, chooserAnswer, lastMessage;
    juce::File suggested;
    SxRef<SxImageRgbaBytes> original, working, render;

    SxRectF workingBounds { 0.0f, 0.0f, 1350.0f, 1350.0f };
    // The defaults refuse: a replace question gets no, and the save question below gets cancel. A
    // test has to opt in before anything is overwritten or dropped.
    bool downscale = false, asksToSave = true, projectSaves = true, confirmAnswer = false;
    int maxImageSize = 4096, hostKind = 0;
    SaveChangesAnswer saveAnswer = SaveChangesAnswer::cancel;
    juce::Result handBackResult = juce::Result::ok();
};
} // namespace documenttest

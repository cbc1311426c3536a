#pragma once

#include "app/share/SendToAppOwner.h"
#include "app/share/SendToAppSearch.h"
#include "kit/KitClock.h"
#include "kit/SxComponent.h"
#include "platform/Processes.h"

#include <memory>
#include <vector>

class SxProShareSendToAppController;

/** Runs one search for the maker's other programs. */
class FindVantoroAppsThread final : public juce::Thread
{
public:
    explicit FindVantoroAppsThread (SxProShareSendToAppController& c) : juce::Thread ({}), controller (c) {}
    ~FindVantoroAppsThread() override { stopThread (-1); }

    void run() override;

private:
    SxProShareSendToAppController& controller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FindVantoroAppsThread)
};

/** "Send To...": finds the maker's other programs at start-up (on its own
    thread) and, when the user picks one, saves the full-resolution result as a
    new PNG in the Pictures folder's "Vantoro" folder and starts that program
    with the picture's path.

    The picture gets a name nobody else has (photo.png, photo(1).png, ...)
    created exclusively, and is complete and synced before the program starts.
    The program is started directly with the path as its one argument (no
    shell, so blanks and quotes in the path arrive as they are); the controller
    keeps the started processes and collects each one when it ends. A picture
    that cannot be written, or a program that cannot be started, is shown to
    the user. A component without visible content: it is only made modal while
    the picture is saved. Message thread, except where noted. */
class SxProShareSendToAppController : public SxComponent,
                                      private KitTimer
{
public:
    /** Starts the search at once. The owner (not owned) may be null: then
        nothing is ever sent. */
    SxProShareSendToAppController (SendToAppOwner* owner, SendToAppSearch search = SendToAppSearch::standard());
    /** Stops and joins the search thread. Programs still running are left
        running (they are the user's now). */
    ~SxProShareSendToAppController() override;

    /** The search; runs on the search thread. Nothing when programs were found before. */
    void findApps();

    /** True once a search has ended (tests and the panel's builder wait for it). */
    bool isSearchFinished() const;

    /** The programs found, in the order of their row identifiers (100 + index). */
    std::vector<juce::File> getFoundApps() const;

    /** The icon found for a program, or a null image. */
    juce::Image getAppIcon (const juce::File& app) const;

    /** A "Send To..." row was chosen: identifiers from 100 select the found
        programs; anything else, or no open photograph, does nothing. */
    void menuItemChosen (int identifier);

    /** Renders, saves behind the "Saving..." panel, starts the program and
        reports a failure. */
    void startSendToApp (const juce::String& pictureName, const juce::File& app);

    /** Saves the render as a new picture and starts the program with it; runs
        on the activity window's worker. */
    juce::Result saveAndLaunch (const juce::String& pictureName, const juce::File& app);

    /** Nothing to add to the support message. */
    juce::String getDefaultName() const { return {}; }

    /** Starts a new search after the previous one has ended (nothing calls it). */
    void restartSearch();

    /** Collects the started programs that have ended; returns how many still run. */
    int reapFinishedChildren();

    /** The folder pictures are saved in: Pictures/Vantoro. */
    static juce::File pictureFolder();

    /** The picture written by the last send (null before one succeeded). */
    juce::File getLastPicture() const;

    static constexpr int firstAppIdentifier = 100;
    static constexpr int saveStopTimeoutMs = 10000;
    /** Finished helper processes are collected once a second: soon enough that
        none lingers, seldom enough to cost nothing. */
    static constexpr int reapIntervalMs = 1000;

private:
    void timerCallback() override;

    SendToAppOwner* owner;
    const SendToAppSearch search;
    std::unique_ptr<FindVantoroAppsThread> searchThread;

    mutable juce::CriticalSection lock; // guards what the search thread and the worker write
    std::vector<juce::File> foundApps;
    std::vector<juce::File> distinctApps;
    std::vector<juce::Image> icons; // parallel to distinctApps
    bool searchFinished = false;

    SxRef<SxImageRgbaBytes> pendingRender; // read by the worker while the window runs
    std::vector<platform::StartedProcess> started;
    juce::File lastPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxProShareSendToAppController)
};

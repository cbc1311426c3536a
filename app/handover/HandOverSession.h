#pragma once

#include "app/handover/HandOverLoad.h"
#include "core/SxPropertySet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

class DeferredWork;
class GenericAppDocument;
class Layer;
class LayerCallback;
class LayerGroups;
class LayerManager;

/** One filter-plug-in run on the application's side: the check after start-up,
    the request's load (the host's picture becomes the original and its
    selection the host mask), the interactive edit or the replay of recorded
    settings, and the one reply.

    A replay never waits for a person and shows nothing; an interactive edit
    never replays. Whatever ends the run early ends it with a status and a
    line on standard error, never with a message box nobody would answer.
    Message thread only. */
class HandOverSession
{
public:
    /** The run's state. The main component keeps it (its start-up, its
        renders and its unattended checks read it); the session fills it in as
        the request loads and ends the run through it. */
    struct RunState
    {
        std::optional<platform::HandOverFiles>& files;
        /** The request's name, as the plug-in wrote it. */
        std::string& name;
        /** Non-zero: the host replays recorded settings. */
        int& actionDataLength;
        /** The host's selection at the photograph's size, and the one scaled to
            the working image (dropped when a new selection comes). */
        SxRef<SxImageAlphaByte>& hostSelectionMask;
        SxRef<SxImageAlphaByte>& workingMask;
        bool& threadedRenderSuppressed;
        int& exitStatus;
        juce::String& exitReason;
    };

    /** What the session needs of the main component: its picture and stack,
        the layer groups, and the steps of the run it may override. */
    struct Host
    {
        /** The main component: the tips are offered only while it lives. */
        juce::Component& window;
        /** What the replayed layers report to. */
        LayerCallback& layerCallback;
        LayerGroups& layerGroups;
        DeferredWork& deferredWork;

        std::function<bool (int kind)> isHostMode;
        std::function<bool()> usesHandOverFiles, usesLayerSelection;
        std::function<juce::String()> getAppName;
        std::function<GenericAppDocument*()> getDocument;
        std::function<LayerManager*()> getLayerManager;
        std::function<SxImageRgbaBytes*()> getOriginalImage;
        std::function<void (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working)> setImages;
        std::function<void (bool markFresh)> resetProjectForNewImage;
        std::function<void()> stopRenderThread, releasePanelsFromStack, releasePrototypesFromStack, saveImage,
            showStartupTips;
        std::function<juce::Array<Layer*>()> getCurrentLayerPrototypes;
        std::function<Layer*()> getFirstUserLayer;
        std::function<void (int index, bool invalidateBelow)> selectCategory;
        std::function<SxPropertySet (const juce::File&)> readPropertySetFile;
        /** The full-size render (null when it failed). */
        std::function<SxRef<SxImageRgbaBytes>()> renderHiRes;

        /** The main component's own steps of the run, which come back here unless overridden. */
        std::function<juce::Result (const juce::File& file, bool headerOnly)> loadHandOverFile;
        std::function<void()> applyHandOverSettings;
        std::function<juce::Result (SxImageRgbaBytes& render, std::vector<std::uint8_t>& pixels)> convertForHandOver;
        std::function<void (platform::HandOverReply& reply)> writeActionData;
        /** Ends the program with the status (nothing where no application runs). */
        std::function<void (int status)> quitWithStatus;
    };

    HandOverSession (RunState run, Host host);

    /** The status a run ends with when the request is not there or is refused. */
    static constexpr int startFailedStatus = 174;
    /** The status a replay ends with when its reply could not be written. */
    static constexpr int replyFailedStatus = 1;
    /** How long after start-up the request is loaded. */
    static constexpr int loadDelayMs = 325;

    /** After start-up in host mode: for the hosts that hand over files the
        request must still be there (else the run ends with 174) and its header
        is read again; a component without layer selection turns to the layer
        group the request names. Then the load is scheduled. */
    void startAfterInitialisation();

    /** The scheduled load: the whole request is read, the image file deleted,
        and the edit started. A missing or refused request ends the run with 174
        and deletes nothing. */
    void loadImage();

    /** Reads the request at file; headerOnly: only its name and action length.
        The whole read installs the picture and the mask and deletes the file. */
    juce::Result loadFile (const juce::File& file, bool headerOnly);

    /** The edit: a fresh project on the picture (and the tips) for an
        interactive edit, the recorded settings rendered and handed back at once
        for a replay. */
    void applySettings();

    /** The return path of a save: renders at full size, converts, writes the
        reply and the data file, and quits. A second call while one is under way,
        or after the reply went out, does nothing. A failure is told to the user
        in one line (interactive) or ends a replay with replyFailedStatus. */
    juce::Result handBack();

    /** The render at the host's size → the reply block: the host's selection
        put back (its own pixels outside it, its transparency kept), then the
        samples of the request's mode and plane count. */
    juce::Result convert (SxImageRgbaBytes& render, std::vector<std::uint8_t>& pixels);

    bool hasRequest() const noexcept { return loaded; }
    bool isHandingBack() const noexcept { return handingBack; }
    bool hasReplied() const noexcept { return replied; }
    const platform::HandOverImageRecord& getRecord() const noexcept { return record; }

    /** Ends the run with the status; the reason goes to standard error. */
    void endRun (int status, const juce::String& reason);

    /** How many times the run asked the application to quit. */
    int getQuitRequests() const noexcept { return quitRequests; }

private:
    bool isReplay() const;
    juce::String requestName() const;
    void replayLayered();
    void replayFirstLayer();
    void reportFailure (const juce::Result& result);
    void selectGroupNamed (const juce::String& name);
    void quitWithStatus (int status);

    RunState run;
    Host host;
    platform::HandOverImageRecord record;
    bool loaded = false, handingBack = false, replied = false;
    int quitRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandOverSession)
};

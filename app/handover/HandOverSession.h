#pragma once

#include "app/handover/HandOverLoad.h"

#include <juce_core/juce_core.h>

class GenericAppComponent;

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
    explicit HandOverSession (GenericAppComponent& main);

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

    GenericAppComponent& main;
    platform::HandOverImageRecord record;
    bool loaded = false, handingBack = false, replied = false;
    int quitRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandOverSession)
};

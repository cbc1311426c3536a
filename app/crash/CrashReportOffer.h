#pragma once

#include "app/crash/SxEmailCrashesThread.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Offers the crash reports of earlier runs, once each, at a later start.

    The reports stay on this machine unless the user agrees: one question lists
    every report not offered before and says what sending means; on OK the
    first of them goes to the configured address on a worker thread. The names
    of all reports offered are kept in the "seen dumps" record whatever the
    answer, so none is offered twice.

    The record is the properties file "Crashes.plist" in the maker's common
    folder, key "crashDumpNames": the exact file names, each ended by '/'
    (a character no file name holds). Names of reports no longer in the folder
    are dropped from it, so it stays as small as the capped folder. It is
    written through a temporary file and a rename. */
class CrashReportOffer
{
public:
    struct Settings
    {
        /** Where the reports are (platform::CrashDumps::folder()). */
        juce::File dumpFolder;
        /** The "seen dumps" record. */
        juce::File record;
        /** The report form's whole address; empty: reports are never offered. */
        juce::String uploadUrl;
        juce::String appName;
        /** Sends one report (on the worker thread). */
        SxEmailCrashesThread::Sender send;
    };

    /** The page of the maker's server that takes reports. */
    static constexpr const char* uploadPage = "/style/js/emailcrashvtwo.php";
    static constexpr const char* recordKey = "crashDumpNames";

    /** The settings of this product: the common folder's reports and record,
        the configured address (productconfig::crashReportBaseUrl + uploadPage,
        or none while that is empty) and the application's name. */
    static Settings productSettings (const juce::String& appName, SxEmailCrashesThread::Sender send);

    explicit CrashReportOffer (Settings settings);
    /** Cancels an upload that still runs and waits for its thread. */
    ~CrashReportOffer();

    enum class Outcome
    {
        off,         ///< no address configured, or one that is not https: nothing looked at, nothing asked
        nothingNew,  ///< every report had been offered before
        declined,    ///< asked; the user said no
        sending      ///< asked; the first new report is being sent
    };

    /** Looks for reports not offered before and, when there are some, asks
        once (platform::MessageBox, from the calling thread) whether to send
        the first. Records the names in every case. Never blocks on the network. */
    Outcome offerCrashReport();

    /** The upload started by the last offer, or null. */
    SxEmailCrashesThread* getUpload() const noexcept { return upload.get(); }

    /** The question's text for these new reports. */
    juce::String questionText (const std::vector<juce::File>& newDumps) const;

    /** The record's names ('/'-ended, exact); empty entries are dropped. */
    static juce::StringArray parseRecord (const juce::String& text);
    static juce::String formatRecord (const juce::StringArray& names);

private:
    Settings settings;
    std::unique_ptr<SxEmailCrashesThread> upload;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrashReportOffer)
};

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** Sends one crash report to the maker's server, off the message thread.

    The request carries the form fields "message" (the application's name),
    "filename" (the report's file name) and "sysinfo" (the machine's
    description), and the report itself as the file part "crashdump"
    ("text/plain"). The thread is only ever started after the user agreed. */
class SxEmailCrashesThread final : public juce::Thread
{
public:
    /** What one upload sends, and where. */
    struct Upload
    {
        juce::File dump;
        /** The whole address of the report form (https, or http to loopback). */
        juce::String url;
        juce::String appName;
        juce::String systemDescription;
    };

    /** Sends the upload; true when the server took it. It blocks, and stops
        soon once cancel is set. */
    using Sender = std::function<bool (const Upload& upload, const std::atomic<bool>& cancel)>;

    SxEmailCrashesThread (Upload upload, Sender sender);
    /** Cancels the request and waits for the thread, however long it takes:
        the request reads what this object holds. */
    ~SxEmailCrashesThread() override;

    void run() override;

    /** Whether run has finished, and then whether the server took the report. */
    bool hasFinished() const noexcept { return finished.load(); }
    bool wasSent() const noexcept { return sent.load(); }

    const Upload& getUpload() const noexcept { return upload; }

private:
    const Upload upload;
    const Sender sender;
    std::atomic<bool> cancel { false }, finished { false }, sent { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxEmailCrashesThread)
};

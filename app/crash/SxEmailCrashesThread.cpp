#include "app/crash/SxEmailCrashesThread.h"

#include "platform/CrashHandler.h"

#include <iostream>

SxEmailCrashesThread::SxEmailCrashesThread (Upload u, Sender s)
    : juce::Thread ("SxInfoWizardControllerEmailThread"), upload (std::move (u)), sender (std::move (s))
{
}

SxEmailCrashesThread::~SxEmailCrashesThread()
{
    cancel = true;
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void SxEmailCrashesThread::run()
{
    const platform::CrashHandler::ThreadStack crashStack;
    const bool ok = sender != nullptr && sender (upload, cancel);
    sent = ok;
    finished = true;
    // Nobody waits for the answer: the report counts as offered either way,
    // and the log is where a developer looks for what became of it.
    if (! cancel.load())
        std::cerr << "Crash report " << upload.dump.getFileName() << (ok ? " sent." : " could not be sent.") << std::endl;
}

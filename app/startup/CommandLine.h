#pragma once

#include <juce_core/juce_core.h>

/** What the application was started with. Classified before anything else
    happens: a batch run and a plug-in start neither hand their command line to
    a running copy nor serve later starts, and a batch run never looks for a host. */
struct CommandLine
{
    enum class Kind
    {
        none,   // no arguments
        batch,  // "-r" followed by an input and an output path
        plugin, // exactly "photoshop ", as the filter plug-in starts us
        path    // anything else: a photograph or project to open
    };

    /** The command line from the process's arguments: a single argument verbatim
        (the plug-in's trailing blank kept), several joined by single blanks.
        Bytes that are not UTF-8 are read as Latin-1 rather than trusted. */
    static juce::String fromArguments (int argc, const char* const* argv);

    static Kind classify (const juce::String& commandLine);

    /** The path of a path start: leading double quotes and then leading
        backslashes removed, and a closing double quote. */
    static juce::String unquotedPath (const juce::String& commandLine);

    /** What a later start hands to the running copy: its path made absolute
        against workingFolder (the running copy has its own working folder);
        empty for an empty command line. */
    static juce::String handOverText (const juce::String& commandLine, const juce::File& workingFolder);
};

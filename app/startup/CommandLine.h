#pragma once

#include <juce_core/juce_core.h>

#include <optional>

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

    /** The two files of a batch run, absolute. */
    struct Batch
    {
        juce::File input, output;
    };

    /** The batch run a "-r" command line asks for: "-r", optional blanks, then
        the input and the output path separated by the first comma, the pair
        optionally in double quotes; relative paths are taken from
        workingFolder. Fails with a one-line reason (a usage error) when the
        input is missing or is a folder, or when the output is empty or lacks
        an image extension: a batch run has nobody to ask, so it must not
        start without what it needs. */
    static juce::Result parseBatch (const juce::String& commandLine, const juce::File& workingFolder, Batch& batch);

    /** What a path start opens: the file resolved against workingFolder, as a
        project for the project extensions (the project opener reports a
        missing one), else an existing image file; none for anything else. */
    struct StartFile
    {
        juce::File file;
        bool isProject = false;
    };
    static std::optional<StartFile> startFile (const juce::String& commandLine, const juce::File& workingFolder);

    /** Whether a path names a project (".cvp" or ".cvy", any case). */
    static bool isProjectPath (const juce::String& path);

    /** Whether an extension (with its dot, any case) is one an image is saved with. */
    static bool isImageExtension (const juce::String& extension);

    /** The name a batch run writes: output itself when it does not exist, else
        the first free one of "name (1).ext", "name (2).ext" and so on, so a
        rerun never replaces an earlier result. */
    static juce::File nextFreeOutputFile (const juce::File& output);

    /** What a later start hands to the running copy: its path made absolute
        against workingFolder (the running copy has its own working folder);
        empty for an empty command line. */
    static juce::String handOverText (const juce::String& commandLine, const juce::File& workingFolder);
};

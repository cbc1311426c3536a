#include "app/startup/CommandLine.h"
#include "platform/StrictUtf8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The command line is outside text: any bytes in any argument. The first byte
// picks the form. 0: the rest split at zero bytes into the process's arguments;
// the joined text is valid text, equal to the arguments joined when they are
// UTF-8, and every reading of it resolves to absolute files. 1: the rest is the
// batch run's "input,output" pair; written bare and in quotes it gives the same
// run, whose files are the pair's two paths taken from the working folder.
namespace
{
const juce::File& workingFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::createTempFile ("command-line-fuzz");
        f.createDirectory();
        f.getChildFile ("in.png").replaceWithText ("x");
        f.getChildFile ("sub").createDirectory();
        return f;
    }();
    return folder;
}

bool isValidText (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return platform::isStrictUtf8 (utf8, std::strlen (utf8));
}

void checkReadings (const juce::String& commandLine)
{
    const auto& folder = workingFolder();
    const auto kind = CommandLine::classify (commandLine);
    if ((kind == CommandLine::Kind::batch) != commandLine.startsWith ("-r"))
        __builtin_trap();
    CommandLine::Batch batch;
    if (CommandLine::parseBatch (commandLine, folder, batch))
    {
        if (kind != CommandLine::Kind::batch || ! batch.input.existsAsFile() || ! juce::File::isAbsolutePath (batch.output.getFullPathName())
            || ! CommandLine::isImageExtension (batch.output.getFileExtension()))
            __builtin_trap();
    }
    if (const auto start = CommandLine::startFile (commandLine, folder))
        if (! juce::File::isAbsolutePath (start->file.getFullPathName()) || (! start->isProject && ! start->file.existsAsFile()))
            __builtin_trap();
    const auto handed = CommandLine::handOverText (commandLine, folder);
    if (handed.isNotEmpty() && (! juce::File::isAbsolutePath (handed) || ! isValidText (handed)))
        __builtin_trap();
}

void argumentsForm (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> parts { "corvella-pro" };
    std::string current;
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            parts.push_back (current);
            current.clear();
        }
        else
            current.push_back ((char) data[i]);
    }
    parts.push_back (current);
    std::vector<const char*> argv;
    bool allUtf8 = true;
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        argv.push_back (parts[i].c_str());
        allUtf8 = allUtf8 && platform::isStrictUtf8 (parts[i].data(), parts[i].size());
        if (i > 0)
            joined += (i > 1 ? " " : "") + parts[i];
    }
    argv.push_back (nullptr);

    const auto commandLine = CommandLine::fromArguments ((int) parts.size(), argv.data());
    if (! isValidText (commandLine))
        __builtin_trap();
    if (allUtf8 && commandLine.toStdString() != joined)
        __builtin_trap();
    checkReadings (commandLine);
}

void batchPairForm (const std::uint8_t* data, std::size_t size)
{
    const auto pair = platform::stringFromUtf8OrLatin1 (reinterpret_cast<const char*> (data), size);
    checkReadings ("-r " + pair);
    checkReadings ("-r \"" + pair + "\"");

    const int comma = pair.indexOfChar (',');
    if (comma <= 0)
        return;
    const auto input = pair.substring (0, comma), output = pair.substring (comma + 1);
    // The plain pairs: no quotes, no leading backslash (the quoted form drops
    // those), no blanks at either end of either path.
    if (pair.containsChar ('"') || pair.startsWithChar ('\\') || input != input.trim() || output != output.trim() || output.isEmpty())
        return;
    const auto& folder = workingFolder();
    CommandLine::Batch bare, quoted;
    const bool bareOk = CommandLine::parseBatch ("-r " + pair, folder, bare).wasOk();
    const bool quotedOk = CommandLine::parseBatch ("-r \"" + pair + "\"", folder, quoted).wasOk();
    if (bareOk != quotedOk)
        __builtin_trap();
    if (bareOk && (bare.input != quoted.input || bare.output != quoted.output || bare.input != folder.getChildFile (input)
                   || bare.output != folder.getChildFile (output)))
        __builtin_trap();
    // An existing photograph and an image extension always run.
    const auto expected = folder.getChildFile (input).existsAsFile() && CommandLine::isImageExtension (folder.getChildFile (output).getFileExtension());
    if (bareOk != expected)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        argumentsForm (data + 1, size - 1);
    else
        batchPairForm (data + 1, size - 1);
    return 0;
}

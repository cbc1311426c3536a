#include "app/startup/CommandLine.h"

#include "platform/StrictUtf8.h"

namespace
{
const juce::String pluginStart ("photoshop ");
} // namespace

juce::String CommandLine::fromArguments (int argc, const char* const* argv)
{
    juce::StringArray parts;
    for (int i = 1; i < argc; ++i)
        parts.add (platform::stringFromUtf8OrLatin1 (argv[i]));
    return parts.joinIntoString (" ");
}

CommandLine::Kind CommandLine::classify (const juce::String& commandLine)
{
    if (commandLine == pluginStart)
        return Kind::plugin;
    if (commandLine.startsWith ("-r"))
        return Kind::batch;
    if (commandLine.isEmpty())
        return Kind::none;
    return Kind::path;
}

juce::String CommandLine::unquotedPath (const juce::String& commandLine)
{
    auto path = commandLine;
    if (path.startsWithChar ('"'))
        path = path.trimCharactersAtStart ("\"").trimCharactersAtStart ("\\");
    if (path.endsWithChar ('"'))
        path = path.dropLastCharacters (1);
    return path;
}

juce::String CommandLine::handOverText (const juce::String& commandLine, const juce::File& workingFolder)
{
    if (commandLine.isEmpty())
        return {};
    const auto path = unquotedPath (commandLine);
    if (path.isEmpty())
        return {};
    return workingFolder.getChildFile (path).getFullPathName();
}

/*
 * Joins the process's arguments into one string, sorts that string into a kind of start, and
 * resolves the paths in it. Batch and path starts share one quote-stripping helper, and relative
 * paths are resolved against the folder the caller passes in. The disk is only asked whether files
 * exist; nothing here opens or creates one.
 */
#include "app/startup/CommandLine.h"

#include "platform/StrictUtf8.h"

namespace
{
const juce::String pluginStart ("photoshop ");
const juce::String batchSwitch ("-r");
const juce::String batchUsage ("usage: corvella-pro -r \"input,output\"");

/** Strips the quotes a caller may have put round a path: leading double quotes
    and then leading backslashes, and one closing double quote. */
juce::String withoutQuotes (juce::String text)
{
    // Backslashes go only when a quote came first: "\a.png" in quotes becomes a.png, while an
    // unquoted \a.png keeps its backslash. A lone quote is used up here and leaves an empty text.
    if (text.startsWithChar ('"'))
        text = text.trimCharactersAtStart ("\"").trimCharactersAtStart ("\\");
    if (text.endsWithChar ('"'))
        text = text.dropLastCharacters (1);
    return text;
}

juce::Result usageError (const juce::String& reason)
{
    return juce::Result::fail (reason + " (" + batchUsage + ")");
}
} // namespace

juce::String CommandLine::fromArguments (int argc, const char* const* argv)
{
    juce::StringArray parts;
    // Starts at 1 to skip the program name; with no further arguments the result is empty, which
    // classify() reports as none.
    for (int i = 1; i < argc; ++i)
        parts.add (platform::stringFromUtf8OrLatin1 (argv[i]));
    return parts.joinIntoString (" ");
}

CommandLine::Kind CommandLine::classify (const juce::String& commandLine)
{
    if (commandLine == pluginStart)
        return Kind::plugin;
    // A prefix test, because the blank after the switch is optional: "-rin.png,out.png" is a batch
    // run too.
    if (commandLine.startsWith ("-r"))
        return Kind::batch;
    if (commandLine.isEmpty())
        return Kind::none;
    return Kind::path;
}

juce::String CommandLine::unquotedPath (const juce::String& commandLine)
{
    return withoutQuotes (commandLine);
}

juce::Result CommandLine::parseBatch (const juce::String& commandLine, const juce::File& workingFolder, Batch& batch)
{
    if (! commandLine.startsWith (batchSwitch))
        return usageError ("not a batch command line");
    // The blanks must go before the quotes: in -r "in.png,out.png" the text after the switch
    // starts with a blank, which would hide the opening quote from withoutQuotes().
    const auto pair = withoutQuotes (commandLine.substring (batchSwitch.length()).trim());
    // Splitting at the first comma means only the output may contain one: "a.png,b,c.png" gives
    // a.png and "b,c.png".
    const int comma = pair.indexOfChar (',');
    const auto inputPath = comma < 0 ? pair : pair.substring (0, comma);
    const auto outputPath = comma < 0 ? juce::String() : pair.substring (comma + 1).trim();

    if (inputPath.isEmpty())
        return usageError ("no input photograph given");
    const auto input = workingFolder.getChildFile (inputPath);
    if (! input.exists())
        return usageError ("the input \"" + input.getFullPathName() + "\" does not exist");
    if (input.isDirectory())
        return usageError ("the input \"" + input.getFullPathName() + "\" is a folder, not a photograph");
    if (outputPath.isEmpty())
        return usageError ("no output file given after the comma");
    const auto output = workingFolder.getChildFile (outputPath);
    if (! isImageExtension (output.getFileExtension()))
        return usageError ("the output \"" + output.getFullPathName()
                           + "\" needs the extension .png, .jpg, .jpeg, .tif or .tiff");

    // Written only once every check has passed, so a failure leaves the caller's batch as it was.
    batch = { input, output };
    return juce::Result::ok();
}

std::optional<CommandLine::StartFile> CommandLine::startFile (const juce::String& commandLine,
                                                              const juce::File& workingFolder)
{
    const auto path = withoutQuotes (commandLine);
    if (path.isEmpty())
        return std::nullopt;
    const auto file = workingFolder.getChildFile (path);
    if (isProjectPath (path))
        return StartFile { file, true };
    if (file.existsAsFile())
        return StartFile { file, false };
    return std::nullopt;
}

bool CommandLine::isProjectPath (const juce::String& path)
{
    return path.endsWithIgnoreCase (".cvp") || path.endsWithIgnoreCase (".cvy");
}

bool CommandLine::isImageExtension (const juce::String& extension)
{
    static const juce::StringArray known { ".png", ".jpg", ".jpeg", ".tif", ".tiff" };
    return known.contains (extension, true);
}

juce::File CommandLine::nextFreeOutputFile (const juce::File& output)
{
    const auto extension = output.getFileExtension();
    // Works on the full path, so the numbered name stays in the same folder: /a/out.png gives the
    // base /a/out and then /a/out (1).png.
    const auto base = output.getFullPathName().dropLastCharacters (extension.length());
    auto candidate = output;
    for (int n = 1; candidate.exists(); ++n)
        candidate = juce::File (base + " (" + juce::String (n) + ")" + extension);
    return candidate;
}

juce::String CommandLine::handOverText (const juce::String& commandLine, const juce::File& workingFolder)
{
    if (commandLine.isEmpty())
        return {};
    const auto path = unquotedPath (commandLine);
    // Quotes alone strip to nothing, and resolving an empty path would hand over the working
    // folder itself.
    if (path.isEmpty())
        return {};
    return workingFolder.getChildFile (path).getFullPathName();
}

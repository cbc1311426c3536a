// corvella-pack-content: writes a content container from a folder or a manifest.
//
//   corvella-pack-content [--version 0|1] <input folder | manifest.txt> <output.bin>
//
// Folder input: every sub-folder is a group (in name order), every file in it
// an item stored under its file name (in name order); a file "_options.txt"
// in a group folder is that group's option text instead of an item.
//
// Manifest input: a text file of tab-separated lines (blank lines and lines
// starting with '#' are skipped):
//   item<TAB>group<TAB>stored name<TAB>path (relative to the manifest's folder)
//   options<TAB>group<TAB>option text
// Stored names may carry a folder part separated by backslashes.
//
// --version 1 (the default) scrambles the items; --version 0 stores them as they are.

#include "core/ContentContainerWriter.h"
#include "platform/StrictUtf8.h"
#include "platform/WorkingFolder.h"

#include <iostream>

namespace
{
constexpr const char* optionsFileName = "_options.txt";

int fail (const juce::String& message)
{
    std::cerr << "corvella-pack-content: " << message << std::endl;
    return 1;
}

juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind)
{
    auto children = folder.findChildFiles (whatToFind, false);
    std::sort (children.begin(), children.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return children;
}

juce::Result addFolder (ContentContainerWriter& writer, const juce::File& root)
{
    for (auto& groupFolder : sortedChildren (root, juce::File::findDirectories))
    {
        const auto group = groupFolder.getFileName();
        for (auto& file : sortedChildren (groupFolder, juce::File::findFiles))
        {
            juce::MemoryBlock bytes;
            if (! file.loadFileAsData (bytes))
                return juce::Result::fail ("cannot read " + file.getFullPathName());
            if (file.getFileName() == optionsFileName)
                writer.setOptions (group, bytes.toString().trim());
            else
                writer.addItem (group, file.getFileName(), bytes);
        }
    }
    return juce::Result::ok();
}

juce::Result addManifest (ContentContainerWriter& writer, const juce::File& manifest)
{
    juce::StringArray lines;
    manifest.readLines (lines);
    int lineNumber = 0;
    for (auto& line : lines)
    {
        ++lineNumber;
        if (line.trim().isEmpty() || line.startsWithChar ('#'))
            continue;

        auto fields = juce::StringArray::fromTokens (line, "\t", "");
        const auto where = manifest.getFileName() + ":" + juce::String (lineNumber) + ": ";
        if (fields[0] == "item" && fields.size() == 4)
        {
            auto file = manifest.getParentDirectory().getChildFile (fields[3]);
            juce::MemoryBlock bytes;
            if (! file.loadFileAsData (bytes))
                return juce::Result::fail (where + "cannot read " + file.getFullPathName());
            writer.addItem (fields[1], fields[2], bytes);
        }
        else if (fields[0] == "options" && fields.size() >= 3)
        {
            writer.setOptions (fields[1], fields.joinIntoString (" ", 2)); // tabs inside the text separate tokens too
        }
        else
        {
            return juce::Result::fail (where + "expected item<TAB>group<TAB>name<TAB>path or options<TAB>group<TAB>text");
        }
    }
    return juce::Result::ok();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (platform::stringFromUtf8OrLatin1 (argv[i]));

    int version = 1;
    if (args[0] == "--version")
    {
        if (args[1] != "0" && args[1] != "1")
            return fail ("--version takes 0 or 1");
        version = args[1].getIntValue();
        args.removeRange (0, 2);
    }
    if (args.size() != 2)
        return fail ("usage: corvella-pack-content [--version 0|1] <input folder | manifest.txt> <output.bin>");

    const auto input = platform::workingFolder().getChildFile (args[0]);
    const auto output = platform::workingFolder().getChildFile (args[1]);

    ContentContainerWriter writer;
    writer.setVersion (version);
    auto added = input.isDirectory() ? addFolder (writer, input)
               : input.existsAsFile() ? addManifest (writer, input)
                                      : juce::Result::fail ("no such input: " + input.getFullPathName());
    if (added.failed())
        return fail (added.getErrorMessage());

    auto written = writer.writeTo (output);
    if (written.failed())
        return fail (written.getErrorMessage());
    return 0;
}

/*
 * Runs the convert and exiftool programs to make JPEG files and to write or read their tags, and
 * walks the sections of a JPEG held in memory. Functions that need a tool build an argument list
 * and pass it to run, which applies one shared time limit and moves the output to the caller. The
 * two section walkers start no program: they step from marker to marker by each section's stored
 * length.
 */
#include "ExifToolSupport.h"
#include "ProgramRun.h"

namespace exiftool
{
namespace
{
constexpr int toolTimeoutMs = 60000;
const juce::String convertPath ("/usr/bin/convert"), exiftoolPath ("/usr/bin/exiftool");
} // namespace

bool run (const juce::StringArray& arguments, juce::MemoryBlock& output)
{
    auto run = testsupport::runProgram (arguments, toolTimeoutMs);
    output = std::move (run.output);
    return run.succeeded();
}

bool makeJpeg (const juce::File& file, int width, int height, const juce::String& colours)
{
    juce::MemoryBlock out;
    return run ({ convertPath, "-size", juce::String (width) + "x" + juce::String (height), "gradient:" + colours,
                  "-quality", "90", file.getFullPathName() }, out);
}

bool writeTags (const juce::File& file, const juce::StringArray& assignments)
{
    // Without -overwrite_original, exiftool would leave a backup copy beside the file.
    juce::StringArray args { exiftoolPath, "-q", "-q", "-overwrite_original", "-n" };
    args.addArray (assignments);
    args.add (file.getFullPathName());
    juce::MemoryBlock out;
    return run (args, out);
}

std::map<juce::String, juce::String> readTags (const juce::File& file, const juce::StringArray& tags)
{
    juce::StringArray args { exiftoolPath, "-S", "-n" };
    for (auto& t : tags)
        args.add ("-" + t);
    args.add (file.getFullPathName());
    juce::MemoryBlock out;
    std::map<juce::String, juce::String> result;
    if (! run (args, out))
        return result;
    // The tool's output is checked before it becomes text (JUCE's UTF-8 reading trusts its input).
    const auto* p = static_cast<const char*> (out.getData());
    // One NUL or non-ASCII byte anywhere gives an empty map, just as a failed run does.
    for (size_t i = 0; i < out.getSize(); ++i)
        if ((unsigned char) p[i] >= 0x80 || p[i] == 0)
            return result;
    juce::StringArray lines;
    lines.addLines (juce::String (p, out.getSize()));
    // Splitting at the first ": " keeps later ones in the value; "Orientation: 6" becomes
    // Orientation → 6.
    for (auto& line : lines)
        if (line.contains (": "))
            result[line.upToFirstOccurrenceOf (": ", false, false)] = line.fromFirstOccurrenceOf (": ", false, false);
    return result;
}

juce::MemoryBlock readBinaryTag (const juce::File& file, const juce::String& tag)
{
    juce::MemoryBlock out;
    run ({ exiftoolPath, "-b", "-" + tag, file.getFullPathName() }, out);
    return out;
}

juce::MemoryBlock scanData (const juce::MemoryBlock& jpeg)
{
    const auto* d = static_cast<const uint8_t*> (jpeg.getData());
    const auto n = jpeg.getSize();
    size_t pos = 2;
    // Four bytes must remain, two for the marker and two for its length; a length that jumps past
    // the end stops the walk.
    while (pos + 4 <= n && d[pos] == 0xff)
    {
        if (d[pos + 1] == 0xda)
            return juce::MemoryBlock (d + pos, n - pos);
        // The big-endian length counts its own two bytes but not the marker's: ff e1 00 10
        // advances 2 + 16 = 18.
        pos += 2 + (size_t) (d[pos + 2] << 8 | d[pos + 3]);
    }
    return {};
}

std::vector<int> markers (const juce::MemoryBlock& jpeg)
{
    std::vector<int> result;
    const auto* d = static_cast<const uint8_t*> (jpeg.getData());
    const auto n = jpeg.getSize();
    size_t pos = 2;
    while (pos + 4 <= n && d[pos] == 0xff && d[pos + 1] != 0xda)
    {
        result.push_back (d[pos + 1]);
        pos += 2 + (size_t) (d[pos + 2] << 8 | d[pos + 3]);
    }
    return result;
}
} // namespace exiftool

#include "plugin/TestHost.h"
#include "plugin/TestHostPicture.h"
#include "platform/StrictUtf8.h"
#include "platform/WorkingFolder.h"

#include <cstdio>
#include <dlfcn.h>

namespace
{
const char* const usage =
    "usage: %s <plug-in library> [--picture <in.png>] [--output <out.png>] [mode planes width height]\n"
    "Runs one filter pass of the plug-in, as an image editor would, over the picture of\n"
    "--picture or a generated one (mode 3 with 3 planes, 64 x 48 unless given).\n"
    "--output writes the picture the plug-in returned there as a PNG.\n";

juce::String argument (const char* text)
{
    return platform::stringFromUtf8OrLatin1 (text);
}

/** A path as the user typed it, relative ones taken from the folder they run in. */
juce::File fileArgument (const char* text)
{
    return platform::workingFolder().getChildFile (argument (text));
}

/** The generated picture: a repeating ramp in every plane. */
bool generatePicture (testhost::HostImage& image, const std::vector<int>& numbers)
{
    image.mode = numbers.size() > 0 ? numbers[0] : 3;
    image.planes = numbers.size() > 1 ? numbers[1] : 3;
    image.width = numbers.size() > 2 ? numbers[2] : 64;
    image.height = numbers.size() > 3 ? numbers[3] : 48;
    if (image.width <= 0 || image.height <= 0 || image.width > testhost::maxPictureSide
        || image.height > testhost::maxPictureSide || image.planes < 1 || image.planes > 4)
        return false;
    image.samples.resize ((size_t) (image.rowSize (image.planes) * image.height));
    for (size_t i = 0; i < image.samples.size(); ++i)
        image.samples[i] = (std::uint8_t) (i * 7);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || juce::String (argv[1]) == "--help")
    {
        std::fprintf (argc < 2 ? stderr : stdout, usage, argv[0]);
        return argc < 2 ? 2 : 0;
    }
    juce::File picture, output;
    std::vector<int> numbers;
    for (int i = 2; i < argc; ++i)
    {
        const auto option = argument (argv[i]);
        if ((option == "--picture" || option == "--output") && i + 1 < argc)
            (option == "--picture" ? picture : output) = fileArgument (argv[++i]);
        else if (option.containsOnly ("0123456789") && option.isNotEmpty() && numbers.size() < 4)
            numbers.push_back (option.getIntValue());
        else
        {
            std::fprintf (stderr, usage, argv[0]);
            return 2;
        }
    }

    if (picture != juce::File() && ! numbers.empty())
    {
        std::fprintf (stderr, "a picture from a file has its own mode and size\n");
        return 2;
    }

    testhost::TestHost host (fileArgument (argv[1]));
    if (! host.isLoaded())
    {
        std::fprintf (stderr, "could not load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    // As a desktop host would: the plug-in's wait window shows where there is a display.
    host.options.watchWindow = true;
    if (picture != juce::File())
    {
        if (const auto read = testhost::readPicture (picture, host.image); read.failed())
        {
            std::fprintf (stderr, "%s\n", read.getErrorMessage().toRawUTF8());
            return 1;
        }
    }
    else if (! generatePicture (host.image, numbers))
    {
        std::fprintf (stderr, usage, argv[0]);
        return 2;
    }

    const auto result = host.runFilter();
    std::printf ("result %d\n", result);
    if (const auto text = host.descriptorText())
        std::printf ("recorded %zu bytes of settings\n", text->size());
    if (output != juce::File())
    {
        // Only a finished run hands a picture back; otherwise the host keeps its own.
        if (result != 0)
        {
            std::fprintf (stderr, "no picture came back; %s was not written\n", output.getFullPathName().toRawUTF8());
            return 1;
        }
        if (const auto written = testhost::writePicture (output, host.image); written.failed())
        {
            std::fprintf (stderr, "%s\n", written.getErrorMessage().toRawUTF8());
            return 1;
        }
        std::printf ("wrote %s (%d x %d)\n", output.getFullPathName().toRawUTF8(), host.image.width, host.image.height);
    }
    return result == 0 ? 0 : 1;
}

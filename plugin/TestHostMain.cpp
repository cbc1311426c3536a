/*
 * Runs one filter pass from the command line: it reads the arguments, loads the plug-in, fills the
 * host's picture and optional selection, runs the filter and may write the result. The picture
 * must be in place before the selection, whose size is checked against it, and both before the
 * run, which copies their sizes and bounds into the record. The exit code is 2 for arguments it
 * cannot use, 1 when loading, reading, filtering or writing fails, and 0 otherwise.
 */
#include "plugin/TestHost.h"
#include "plugin/TestHostPicture.h"
#include "platform/StrictUtf8.h"
#include "platform/WorkingFolder.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>

namespace
{
// A printf format whose one argument is the program name; a literal per cent sign added here would
// have to be doubled.
const char* const usage =
    "usage: %s <plug-in library> [--picture <in.png>] [--selection <mask.png>] [--output <out.png>]\n"
    "          [mode planes width height]\n"
    "Runs one filter pass of the plug-in, as an image editor would, over the picture of\n"
    "--picture or a generated one (mode 3 with 3 planes, 64 x 48 unless given).\n"
    "--selection hands over a selection: a grey PNG of the picture's size, 255 selected,\n"
    "0 not, values between partly; the filter works on the box around its selected pixels.\n"
    "--output writes the picture the plug-in returned there as a PNG.\n";

juce::String argument (const char* text)
{
    return platform::stringFromUtf8OrLatin1 (text);
}

/** A path as the user typed it, relative ones taken from the folder they run in. */
juce::File fileArgument (const char* text)
{
    // getChildFile returns an absolute path unchanged.
    return platform::workingFolder().getChildFile (argument (text));
}

/** The generated picture: a repeating ramp in every plane. */
bool generatePicture (testhost::HostImage& image, const std::vector<int>& numbers)
{
    // The numbers count by position, and those left out keep their defaults: "1 1" gives mode 1
    // with one plane at 64 x 48.
    image.mode = numbers.size() > 0 ? numbers[0] : 3;
    image.planes = numbers.size() > 1 ? numbers[1] : 3;
    image.width = numbers.size() > 2 ? numbers[2] : 64;
    image.height = numbers.size() > 3 ? numbers[3] : 48;
    // Checked before the resize, so a refused size allocates nothing.
    if (image.width <= 0 || image.height <= 0 || image.width > testhost::maxPictureSide
        || image.height > testhost::maxPictureSide || image.planes < 1 || image.planes > 4)
        return false;
    image.samples.resize ((size_t) (image.rowSize (image.planes) * image.height));
    // The ramp runs over bytes, not samples, and wraps at 256: byte 36 is 252 and byte 37 is 3.
    for (size_t i = 0; i < image.samples.size(); ++i)
        image.samples[i] = (std::uint8_t) (i * 7);
    return true;
}

/** The selection of a grey PNG the picture's size; the filter's box is the one
    around its selected (non-zero) pixels. */
juce::Result readSelection (const juce::File& file, testhost::HostImage& image)
{
    // The file is read into a picture of its own, and the host's image changes only after the last
    // check, so a failure leaves it as it was.
    testhost::HostImage mask;
    if (const auto read = testhost::readPicture (file, mask); read.failed())
        return read;
    if (mask.mode != 1 || mask.planes != 1)
        return juce::Result::fail ("the selection must be a grey PNG without transparency: " + file.getFullPathName());
    if (mask.width != image.width || mask.height != image.height)
        return juce::Result::fail ("the selection must have the picture's size (" + juce::String (image.width) + " x "
                                   + juce::String (image.height) + "): " + file.getFullPathName());
    // The box starts inside out, so a mask without selected pixels leaves right at 0 and is
    // refused below. Right and bottom lie one past the last pixel: a single one at x 5, y 3 gives
    // left 5, top 3, right 6, bottom 4.
    int left = image.width, top = image.height, right = 0, bottom = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.samples[(size_t) y * (size_t) mask.width + (size_t) x] != 0)
            {
                left = std::min (left, x), top = std::min (top, y);
                right = std::max (right, x + 1), bottom = std::max (bottom, y + 1);
            }
    if (right <= left || bottom <= top)
        return juce::Result::fail ("the selection selects nothing: " + file.getFullPathName());
    // Mode 1 with one plane means one byte per pixel in packed rows, which is the layout HostImage
    // keeps a selection in.
    image.selection = std::move (mask.samples);
    image.selectionBounds = { (std::int16_t) top, (std::int16_t) left, (std::int16_t) bottom, (std::int16_t) right };
    return juce::Result::ok();
}
} // namespace

int main (int argc, char** argv)
{
    // --help is recognised only as the first argument. Asked for, the usage goes to stdout with
    // code 0; without arguments it goes to stderr with code 2.
    if (argc < 2 || juce::String (argv[1]) == "--help")
    {
        std::fprintf (argc < 2 ? stderr : stdout, usage, argv[0]);
        return argc < 2 ? 2 : 0;
    }
    juce::File picture, selection, output;
    std::vector<int> numbers;
    for (int i = 2; i < argc; ++i)
    {
        const auto option = argument (argv[i]);
        // An option in last place has no value and falls through to the usage. If an option is
        // repeated, the later value counts.
        if ((option == "--picture" || option == "--selection" || option == "--output") && i + 1 < argc)
            (option == "--picture" ? picture : option == "--selection" ? selection : output) = fileArgument (argv[++i]);
        else if (option.containsOnly ("0123456789") && option.isNotEmpty() && numbers.size() < 4)
            numbers.push_back (option.getIntValue());
        else
        {
            std::fprintf (stderr, usage, argv[0]);
            return 2;
        }
    }

    // A default File stands for an option that was not given.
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

    if (selection != juce::File())
    {
        if (const auto read = readSelection (selection, host.image); read.failed())
        {
            std::fprintf (stderr, "%s\n", read.getErrorMessage().toRawUTF8());
            return 1;
        }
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
    // Reached with a nonzero result only when no output was asked for, as the branch above has
    // already returned 1 in that case.
    return result == 0 ? 0 : 1;
}

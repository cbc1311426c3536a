#include "plugin/TestHost.h"
#include "platform/StrictUtf8.h"

#include <cstdio>
#include <dlfcn.h>

// Runs one filter pass of the plug-in over a small generated picture:
//   plugin-test-host <plug-in library> [mode planes width height]
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <plug-in library> [mode planes width height]\n", argv[0]);
        return 2;
    }
    testhost::TestHost host (juce::File (platform::stringFromUtf8OrLatin1 (argv[1])));
    if (! host.isLoaded())
    {
        std::fprintf (stderr, "could not load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    // As a desktop host would: the plug-in's wait window shows where there is a display.
    host.options.watchWindow = true;
    auto& image = host.image;
    image.mode = argc > 2 ? std::atoi (argv[2]) : 3;
    image.planes = argc > 3 ? std::atoi (argv[3]) : 3;
    image.width = argc > 4 ? std::atoi (argv[4]) : 64;
    image.height = argc > 5 ? std::atoi (argv[5]) : 48;
    if (image.width <= 0 || image.height <= 0 || image.width > 32767 || image.height > 32767 || image.planes < 1 || image.planes > 4)
        return 2;
    image.samples.resize ((size_t) (image.rowSize (image.planes) * image.height));
    for (size_t i = 0; i < image.samples.size(); ++i)
        image.samples[i] = (std::uint8_t) (i * 7);
    const auto result = host.runFilter();
    std::printf ("result %d\n", result);
    if (const auto text = host.descriptorText())
        std::printf ("recorded %zu bytes of settings\n", text->size());
    return result == 0 ? 0 : 1;
}

// Saves a large file over the one named on the command line, for tests that
// kill this process half-way through the write:
//   save_child project <path>   a project of about 256 MB of settings text
//   save_child image <path>     a 4000 x 3000 noise picture at 300 dpi, written
//                               as the save command writes it (type by extension)
#include "app/document/ImageSaver.h"
#include "app/document/ProjectFiles.h"

#include <cstring>

namespace
{
int saveProject (const juce::File& target)
{
    SxPropertySet set;
    const juce::String filler = juce::String::repeatedString ("0123456789abcdef", 1 << 16); // 1 MB
    for (int i = 0; i < 256; ++i)
        set.setValue ("filler" + juce::String (i), filler);
    return projectfiles::writeProjectFile (target, set).wasOk() ? 0 : 1;
}

int saveImage (const juce::File& target)
{
    // Noise: no encoder can make it small or quick.
    SxImageRgbaBytes render (4000, 3000);
    juce::Random random (11);
    for (int y = 0; y < render.height; ++y)
    {
        auto* row = render.getLineWords (y);
        for (int x = 0; x < render.width; ++x)
            row[x] = (juce::uint32) random.nextInt() | 0xff000000u;
    }
    ImageFileMetadata metadata;
    metadata.resolutionX = metadata.resolutionY = 300.0f;
    return ImageSaver::writePicture (target, render, metadata).wasOk() ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const juce::File target { juce::String (juce::CharPointer_UTF8 (argv[2])) };
    if (std::strcmp (argv[1], "project") == 0)
        return saveProject (target);
    if (std::strcmp (argv[1], "image") == 0)
        return saveImage (target);
    return 2;
}

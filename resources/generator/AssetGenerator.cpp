// Build-time generator of the product's pictures and content. Each command
// writes into a folder of the build tree; nothing it makes is committed.
//
//   asset-generator ui <images.txt> <out folder>      interface images + application icon
//   asset-generator sheet <images.txt> <image folder> <out.png> [screenshot folder]
//   asset-generator wizard <out folder>               tips-wizard pages
//   asset-generator grain <out.jpg>                   film-grain texture
//   asset-generator content <out folder>              textures of the content container

#include "ContentTextures.h"
#include "ImageManifest.h"
#include "UiPainters.h"
#include "WizardPages.h"

#include "platform/StrictUtf8.h"
#include "platform/WorkingFolder.h"

#include <cstring>
#include <iostream>

namespace
{
constexpr int appIconSize = 1024;

/** Paths may be relative to the working folder (the contact-sheet command passes absolute ones). */
juce::File fileArg (const juce::String& path)
{
    return platform::workingFolder().getChildFile (path);
}

int fail (const juce::String& message)
{
    std::cerr << "asset-generator: " << message << std::endl;
    return 1;
}

int generateUi (const juce::File& manifest, const juce::File& folder)
{
    juce::String error;
    auto images = readImageManifest (manifest, error);
    if (images.empty())
        return fail (error.isEmpty() ? "no images in " + manifest.getFullPathName() : error);
    folder.createDirectory();
    for (auto& image : images)
    {
        auto picture = renderManifestImage (image);
        if (! picture.isValid())
            return fail (image.name + ": unknown painter or glyph '" + image.painter + "'");
        if (! writePng (picture, folder.getChildFile (image.name + ".png")))
            return fail ("cannot write " + image.name + ".png");
    }
    juce::Image icon (juce::Image::ARGB, appIconSize, appIconSize, true, juce::SoftwareImageType());
    {
        juce::Graphics g (icon);
        paintAppIcon (g, appIconSize);
    }
    if (! writePng (icon, folder.getChildFile ("icon_png.png")))
        return fail ("cannot write icon_png.png");
    return 0;
}

int generateSheet (const juce::File& manifest, const juce::File& folder, const juce::File& out, const juce::File& screenshots)
{
    juce::String error;
    auto images = readImageManifest (manifest, error);
    if (images.empty())
        return fail (error);
    const auto shots = screenshots == juce::File() ? std::vector<Screenshot>() : readScreenshots (screenshots);
    return writePng (renderContactSheet (images, folder, shots), out) ? 0 : fail ("cannot write " + out.getFullPathName());
}

int run (const juce::StringArray& args)
{
    if (! assetstyle::fontsAvailable())
        return fail ("the DejaVu fonts are missing (install fonts-dejavu-core; scripts/setup.sh does)");
    const auto command = args[0];
    juce::String error;
    if (command == "ui" && args.size() == 3)
        return generateUi (fileArg (args[1]), fileArg (args[2]));
    if (command == "sheet" && (args.size() == 4 || args.size() == 5))
        return generateSheet (fileArg (args[1]), fileArg (args[2]), fileArg (args[3]),
                              args.size() == 5 ? fileArg (args[4]) : juce::File());
    if (command == "wizard" && args.size() == 2)
        return writeWizardPages (fileArg (args[1]), error) ? 0 : fail (error);
    if (command == "grain" && args.size() == 2)
        return writeJpeg (makeGrainTexture(), fileArg (args[1]), grainJpegQuality) ? 0 : fail ("cannot write " + args[1]);
    if (command == "content" && args.size() == 2)
        return writeContentTextures (fileArg (args[1]), error) ? 0 : fail (error);
    return fail ("usage: asset-generator ui|sheet|wizard|grain|content <arguments> (see the source's head)");
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        // Paths are any bytes: UTF-8 when they are, else Latin-1 (JUCE's decoder trusts its input).
        args.add (platform::stringFromUtf8OrLatin1 (argv[i]));
    }
    const int result = run (args);
    assetstyle::releaseFonts();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}

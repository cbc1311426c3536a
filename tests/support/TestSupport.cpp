/*
 * Gives tests their surroundings: unique temporary folders, environment variables restored at
 * scope end, an installed application services object, and helpers to save and compare images. The
 * scoped types do their work in constructors and undo it in destructors, so lifetime decides how
 * long a change lasts. Both saveScreenshot forms end in writePng.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <stdlib.h>

namespace testsupport
{
TempFolder::TempFolder()
{
    // mkdtemp creates the folder atomically, so test processes running side by
    // side never share one (looking for a free name first is racy).
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("corvella-test-XXXXXX").getFullPathName().toStdString();
    // mkdtemp replaces the X's inside pattern itself, so the string holds the real name
    // afterwards; on failure folder stays an empty File.
    if (mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (juce::String (pattern));
}

TempFolder::~TempFolder() { folder.deleteRecursively(); }

juce::File fuzzSeedFolder (const juce::String& target)
{
    auto folder = juce::File (CORVELLA_FUZZ_SEED_FOLDER).getChildFile (target);
    folder.createDirectory();
    return folder;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream opens an existing file at its end, so an old picture would otherwise stay
    // in front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

bool saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (CORVELLA_SCREENSHOT_SHEET_FOLDER);
    return folder.createDirectory().wasOk() && image.isValid() && writePng (image, folder.getChildFile (name + ".png"));
}

bool saveScreenshot (juce::Component& component, const juce::String& name)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
        return false;
    return saveScreenshot (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name);
}

ScopedEnvironment::ScopedEnvironment (const char* variable, const juce::String& value) : name (variable)
{
    if (const char* old = std::getenv (variable))
    {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        previous = old;
        hadPrevious = true;
    }
    setenv (variable, value.toRawUTF8(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // The flag tells a variable that was set but empty from one that was not set. Nested scopes on
    // one variable must end in reverse order to bring back the first value.
    if (hadPrevious)
        setenv (name.c_str(), previous.c_str(), 1);
    else
        unsetenv (name.c_str());
}

FakeAppServices::FakeAppServices() { AppServices::install (this); }

FakeAppServices::~FakeAppServices() { AppServices::install (nullptr); }

juce::File FakeAppServices::getAppDataFolder() const
{
    auto folder = root.file (getAppName());
    folder.createDirectory();
    return folder;
}

bool samePixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    // Compares line by line and four bytes a pixel, so a width of 10 checks 40 bytes and ignores
    // whatever padding follows them.
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp (a.getLine (y), b.getLine (y), (size_t) a.width * 4) != 0)
            return false;
    return true;
}
} // namespace testsupport

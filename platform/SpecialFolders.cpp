#include "platform/SpecialFolders.h"

#include "platform/StrictUtf8.h"

#include <pwd.h>
#include <unistd.h>

#ifndef CORVELLA_INSTALL_PREFIX
 #define CORVELLA_INSTALL_PREFIX "/usr/local"
#endif

namespace platform
{
namespace
{
juce::String environment (const char* name)
{
    // Environment values are any bytes the caller's shell put there.
    return stringFromUtf8OrLatin1 (std::getenv (name));
}

// An XDG variable counts only when it holds an absolute path (the base-directory
// rules say relative values are to be ignored).
juce::File fromXdg (const char* name, const juce::String& fallbackBelowHome)
{
    const auto value = environment (name);
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);
    return SpecialFolders::home().getChildFile (fallbackBelowHome);
}
} // namespace

juce::File SpecialFolders::home()
{
    const auto value = environment ("HOME");
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);
    if (const auto* entry = getpwuid (getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return juce::File (stringFromUtf8OrLatin1 (entry->pw_dir));
    return juce::File ("/tmp");
}

juce::File SpecialFolders::applicationData() { return fromXdg ("XDG_CONFIG_HOME", ".config"); }

juce::File SpecialFolders::localApplicationData() { return fromXdg ("XDG_DATA_HOME", ".local/share"); }

juce::File SpecialFolders::pictures() { return fromXdg ("XDG_PICTURES_DIR", "Pictures"); }

juce::File SpecialFolders::documents()
{
    const auto value = environment ("XDG_DOCUMENTS_DIR");
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);
    // Many desktops have no Documents folder; a suggestion into a missing one would fail.
    if (const auto below = home().getChildFile ("Documents"); below.isDirectory())
        return below;
    return home();
}

juce::File SpecialFolders::programFiles()
{
    const auto value = environment ("CORVELLA_PROGRAM_FILES");
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);
    return juce::File (CORVELLA_INSTALL_PREFIX);
}

juce::File SpecialFolders::runningExecutable()
{
    char buffer[4096];
    const auto length = readlink ("/proc/self/exe", buffer, sizeof (buffer) - 1);
    if (length <= 0)
        return {};
    return juce::File (stringFromUtf8OrLatin1 (buffer, (size_t) length));
}

juce::File SpecialFolders::child (const juce::File& base, const juce::String& subPath)
{
    auto result = base;
    for (const auto& part : juce::StringArray::fromTokens (subPath.replaceCharacter ('\\', '/'), "/", {}))
    {
        // Never climb out of the base folder: the parts name children only.
        if (part.isEmpty() || part == "." || part == "..")
            continue;
        // Joined by hand: getChildFile would take a part starting with '~' as the home folder.
        result = juce::File (result.getFullPathName() + "/" + part);
    }
    return result;
}
} // namespace platform

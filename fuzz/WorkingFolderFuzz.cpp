#include "platform/StrictUtf8.h"
#include "platform/WorkingFolder.h"

#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The working folder's name is whatever bytes the user's folders carry. Any bytes
// as getcwd's answer give a folder this process reaches (its name when that is
// UTF-8) and a name that is valid text. Then the same bytes, as far as they can
// name a folder, become a real folder to run in: the working folder the program
// gets is that very folder, and the keeper brings the process back out of it.
namespace
{
bool isValidText (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return platform::isStrictUtf8 (utf8, std::strlen (utf8));
}

/** A path getcwd could answer: absolute, no empty, "." or ".." part, no trailing slash. */
bool isCanonical (const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    if (path == "/")
        return true;
    size_t start = 1;
    for (;;)
    {
        const auto end = path.find ('/', start);
        const auto part = path.substr (start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool sameFolder (const char* a, const char* b)
{
    struct stat x {}, y {};
    return ::stat (a, &x) == 0 && ::stat (b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void fromBytes (const std::string& bytes)
{
    const auto reached = platform::workingFolderFromBytes (bytes.data(), bytes.size());
    const auto named = platform::workingFolderNameFromBytes (bytes.data(), bytes.size());
    if (! juce::File::isAbsolutePath (reached.getFullPathName()) || ! isValidText (reached.getFullPathName()) || ! isValidText (named.getFullPathName()))
        __builtin_trap();
    const auto cut = std::string (bytes.c_str()); // a name ends at a zero byte
    if (isCanonical (cut) && platform::isStrictUtf8 (cut.data(), cut.size()))
        if (reached.getFullPathName().toStdString() != cut || named != reached)
            __builtin_trap();
}

void asRealFolder (const std::string& bytes)
{
    static const auto root = []
    {
        auto f = juce::File::createTempFile ("working-folder-fuzz");
        f.createDirectory();
        // getcwd answers with the resolved path, so the root is compared resolved.
        char resolved[PATH_MAX];
        if (::realpath (f.getFullPathName().toRawUTF8(), resolved) == nullptr)
            __builtin_trap();
        return std::string (resolved);
    }();
    std::string name;
    for (const char c : bytes)
        if (c != '/' && c != 0 && name.size() < 255)
            name.push_back (c);
    if (name.empty() || name == "." || name == "..")
        return;
    const auto path = root + "/" + name;
    if (::mkdir (path.c_str(), 0700) != 0)
        return;
    {
        const platform::WorkingFolderKeeper keep;
        if (::chdir (path.c_str()) != 0)
            __builtin_trap();
        const auto here = platform::workingFolder();
        if (! sameFolder (here.getFullPathName().toRawUTF8(), "."))
            __builtin_trap();
        if (platform::isStrictUtf8 (path.data(), path.size()) && here.getFullPathName().toStdString() != path)
            __builtin_trap();
        if (! isValidText (platform::workingFolderName().getFullPathName()))
            __builtin_trap();
    }
    if (sameFolder (".", path.c_str()))
        __builtin_trap(); // the keeper did not bring the process back
    ::rmdir (path.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    fromBytes (bytes);
    fromBytes ("/" + bytes);
    asRealFolder (bytes);
    return 0;
}

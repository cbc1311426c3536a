#include "platform/WorkingFolder.h"

#include "platform/StrictUtf8.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace platform
{
namespace
{
/** The kernel's link to the calling process's working folder. */
const char* const ownWorkingFolder = "/proc/self/cwd";

struct FreeDeleter
{
    void operator() (char* p) const noexcept { std::free (p); }
};

/** getcwd's bytes; empty when it fails (the folder was removed, or is out of reach). */
std::unique_ptr<char, FreeDeleter> currentFolderBytes()
{
    // glibc sizes the buffer itself when given none, so a deep path is not cut.
    return std::unique_ptr<char, FreeDeleter> (::getcwd (nullptr, 0));
}

bool isAbsoluteName (const char* bytes, size_t size) noexcept
{
    return size > 0 && bytes[0] == '/';
}

/** The folder the process was started in, once settleWorkingFolder left it. */
struct StartFolder
{
    int descriptor = -1;
    std::string bytes;
};

StartFolder& startFolder()
{
    static StartFolder folder;
    return folder;
}
} // namespace

juce::File workingFolderFromBytes (const char* bytes, size_t size)
{
    // The name ends at a zero byte, as the kernel reads it.
    size = bytes != nullptr ? ::strnlen (bytes, size) : 0;
    if (! isAbsoluteName (bytes, size))
        return juce::File (ownWorkingFolder);
    if (auto text = strictUtf8Text (bytes, size))
        return juce::File (*text);
    return juce::File (ownWorkingFolder);
}

juce::File workingFolderNameFromBytes (const char* bytes, size_t size)
{
    size = bytes != nullptr ? ::strnlen (bytes, size) : 0;
    if (! isAbsoluteName (bytes, size))
        return juce::File (ownWorkingFolder);
    return juce::File (stringFromUtf8OrLatin1 (bytes, size));
}

void settleWorkingFolder()
{
    auto& start = startFolder();
    const auto bytes = currentFolderBytes();
    if (start.descriptor >= 0 || bytes == nullptr || isStrictUtf8 (bytes.get(), std::strlen (bytes.get())))
        return;
    const int descriptor = ::open (".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    if (::chdir ("/") != 0)
    {
        ::close (descriptor);
        return;
    }
    start.descriptor = descriptor;
    start.bytes = bytes.get();
}

juce::File workingFolder()
{
    if (const auto& start = startFolder(); start.descriptor >= 0)
        return juce::File ("/proc/self/fd/" + juce::String (start.descriptor));
    const auto bytes = currentFolderBytes();
    return bytes != nullptr ? workingFolderFromBytes (bytes.get(), std::strlen (bytes.get())) : juce::File (ownWorkingFolder);
}

juce::File workingFolderName()
{
    if (const auto& start = startFolder(); start.descriptor >= 0)
        return workingFolderNameFromBytes (start.bytes.data(), start.bytes.size());
    const auto bytes = currentFolderBytes();
    return bytes != nullptr ? workingFolderNameFromBytes (bytes.get(), std::strlen (bytes.get())) : juce::File (ownWorkingFolder);
}

WorkingFolderKeeper::WorkingFolderKeeper()
    : folder (::open (".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

WorkingFolderKeeper::~WorkingFolderKeeper()
{
    if (folder < 0)
        return;
    [[maybe_unused]] const auto back = ::fchdir (folder);
    ::close (folder);
}
} // namespace platform

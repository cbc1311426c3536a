#include "platform/WriteFailure.h"

#include <cerrno>
#include <cstring>

namespace platform
{
namespace
{
juce::String quoted (const juce::File& file) { return "\"" + file.getFullPathName() + "\""; }
} // namespace

juce::String writeFailureReason (const juce::File& file, int error)
{
    // The folder is what the person chose and can change; a reason that names
    // it says where to look, where the system's "Permission denied" does not.
    const auto folder = quoted (file.getParentDirectory());
    switch (error)
    {
        case 0:
            return {};
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "the disk is full. Make room on it, or save somewhere else.";
        case EACCES:
        case EPERM:
        case EROFS:
            return "the folder " + folder + " cannot be written to. Save somewhere else.";
        case ENOENT:
        case ENOTDIR:
            return "the folder " + folder + " does not exist.";
        case ETXTBSY:
        case EBUSY:
            return "the file is in use by another program. Close it there and try again.";
        default:
            return juce::String (std::strerror (error)) + ".";
    }
}

juce::Result cannotWrite (const juce::File& file, int error)
{
    const auto reason = writeFailureReason (file, error);
    return juce::Result::fail ("Could not write " + quoted (file) + (reason.isNotEmpty() ? ": " + reason : juce::String()));
}

juce::Result cannotMakeFolder (const juce::File& folder, int error)
{
    // The reason speaks of the folder that holds the one to be made.
    const auto reason = error == EEXIST ? juce::String ("a file of that name is in the way.") : writeFailureReason (folder, error);
    return juce::Result::fail ("Could not make the folder " + quoted (folder) + (reason.isNotEmpty() ? ": " + reason : juce::String()));
}
} // namespace platform

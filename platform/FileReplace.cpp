#include "platform/FileReplace.h"

namespace platform
{
juce::Result replaceFileWithData (const juce::File& target, const void* data, size_t size)
{
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (out.failedToOpen() || ! out.write (data, size))
            return juce::Result::fail ("Could not write " + temp.getFile().getFullPathName());
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace " + target.getFullPathName());
    return juce::Result::ok();
}
} // namespace platform

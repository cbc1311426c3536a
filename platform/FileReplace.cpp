#include "platform/FileReplace.h"

namespace platform
{
namespace
{
constexpr int streamBufferSize = 16384;
}

juce::Result replaceFileWithWriter (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), streamBufferSize);
        if (out.failedToOpen() || ! write (out))
            return juce::Result::fail ("Could not write " + temp.getFile().getFullPathName());
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace " + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result replaceFileWithData (const juce::File& target, const void* data, size_t size)
{
    return replaceFileWithWriter (target, [data, size] (juce::OutputStream& out) { return out.write (data, size); });
}
} // namespace platform

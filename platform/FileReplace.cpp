#include "platform/FileReplace.h"

namespace platform
{
namespace
{
constexpr int streamBufferSize = 16384;
}

juce::Result replaceFileByWriting (const juce::File& target,
                                   const std::function<juce::Result (const juce::File& temporary)>& write)
{
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    if (auto result = write (temp.getFile()); result.failed())
        return result;
    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace " + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result replaceFileWithWriter (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    return replaceFileByWriting (target, [&] (const juce::File& temp)
    {
        juce::FileOutputStream out (temp, streamBufferSize);
        if (out.failedToOpen() || ! write (out))
            return juce::Result::fail ("Could not write " + temp.getFullPathName());
        out.flush();
        return out.getStatus();
    });
}

juce::Result replaceFileWithData (const juce::File& target, const void* data, size_t size)
{
    return replaceFileWithWriter (target, [data, size] (juce::OutputStream& out) { return out.write (data, size); });
}
} // namespace platform

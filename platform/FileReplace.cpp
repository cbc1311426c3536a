#include "platform/FileReplace.h"

namespace platform
{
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

juce::Result replaceFileWithData (const juce::File& target, const void* data, size_t size)
{
    return replaceFileByWriting (target, [&] (const juce::File& temp)
    {
        juce::FileOutputStream out (temp);
        if (out.failedToOpen() || ! out.write (data, size))
            return juce::Result::fail ("Could not write " + temp.getFullPathName());
        out.flush();
        return out.getStatus();
    });
}
} // namespace platform

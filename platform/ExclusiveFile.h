#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace platform
{
/** A new file that this process created and nobody else had: it is opened with
    O_CREAT | O_EXCL, so an existing file (or a link planted under its name) is
    never opened, truncated or followed, and two writers choosing names at the
    same time never pick the same one.

    Content goes through stream(); commit() flushes it, syncs it to disk and
    closes the file, so a program handed the path afterwards reads it whole.
    A file that was created but not committed is removed again when the object
    goes (it is ours: we created it), leaving no half-written picture behind.
*/
class ExclusiveFile final
{
public:
    ExclusiveFile();
    ~ExclusiveFile();

    /** Creates exactly this file (mode 0644 less the umask). */
    juce::Result create (const juce::File& file);

    /** Creates folder/base + extension, or when that exists base(1) + extension,
        base(2) + extension and so on (no blank before the parenthesis). The base
        name must be a plain file name: no '/' and not "." or "..". */
    juce::Result createNumbered (const juce::File& folder, const juce::String& baseName, const juce::String& extension);

    /** Where the content goes; writes fail once the file is committed or closed. */
    juce::OutputStream& stream();

    /** Flushes, syncs and closes; the file stays. Fails when a write failed. */
    juce::Result commit();

    juce::File getFile() const { return file; }
    /** True between a successful create and commit (or the end). */
    bool isOpen() const noexcept;

    /** The highest number createNumbered tries before it gives up. */
    static constexpr int maxNumber = 9999;

private:
    class DescriptorStream;
    void discard();

    juce::File file;
    std::unique_ptr<DescriptorStream> output;
    bool created = false;
    int lastError = 0;

    JUCE_DECLARE_NON_COPYABLE (ExclusiveFile)
};
} // namespace platform

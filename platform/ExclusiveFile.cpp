/*
 * Creates a file that must not exist yet, takes buffered writes for it, and removes it again
 * unless it is committed. Creating opens the descriptor and hands it to a stream; the caller
 * writes through that stream, then commits to flush, sync and close. Discarding, destroying the
 * object or creating another file before a commit deletes the unfinished one. When no file is
 * open, a stream on descriptor -1 stands in, so there is always a stream to refer to and its
 * writes fail.
 */
#include "platform/ExclusiveFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace platform
{
namespace
{
constexpr int bufferSize = 16384;
constexpr mode_t newFileMode = 0644;

juce::String errnoText (int error)
{
    return juce::String (std::strerror (error));
}
} // namespace

/** An output stream on a descriptor of our own, buffered, that remembers the first failure. */
class ExclusiveFile::DescriptorStream final : public juce::OutputStream
{
public:
    explicit DescriptorStream (int fd) : descriptor (fd) { buffer.reserve ((size_t) bufferSize); }
    ~DescriptorStream() override { closeDescriptor(); }

    // Loops because a write may take only part of the data. An interrupted write is retried from
    // the same place, while another error is stored in failure, which makes ok() false and ends
    // the loop.
    void flush() override
    {
        const char* data = buffer.data();
        size_t left = buffer.size();
        while (left > 0 && ok())
        {
            const auto written = ::write (descriptor, data, left);
            if (written < 0)
            {
                if (errno != EINTR)
                    failure = errno;
                continue;
            }
            data += written;
            left -= (size_t) written;
        }
        // Cleared after a failure too: the failure is never reset, so the unwritten bytes could
        // not be sent later anyway.
        buffer.clear();
    }

    bool write (const void* data, size_t size) override
    {
        if (! ok())
            return false;
        // With 10000 bytes waiting, a write of 7000 would make 17000, over 16384, so the 10000 go
        // out first and the 7000 are buffered.
        if (buffer.size() + size > (size_t) bufferSize)
            flush();
        if (size >= (size_t) bufferSize)
        {
            buffer.assign (static_cast<const char*> (data), static_cast<const char*> (data) + size);
            flush();
        }
        else
        {
            buffer.insert (buffer.end(), static_cast<const char*> (data), static_cast<const char*> (data) + size);
        }
        // Counts bytes accepted, including those still in the buffer, so a later flush can fail
        // after the position has moved.
        if (ok())
            position += (juce::int64) size;
        return ok();
    }

    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }

    bool ok() const noexcept { return descriptor >= 0 && failure == 0; }
    int getFailure() const noexcept { return failure; }

    /** Flush, fsync and close; the first error number, or 0. */
    int finish()
    {
        flush();
        if (ok() && ::fsync (descriptor) != 0)
            failure = errno;
        // The descriptor is closed even after an earlier error, but a close error is kept only if
        // nothing failed before it.
        if (descriptor >= 0 && ::close (descriptor) != 0 && failure == 0)
            failure = errno;
        descriptor = -1;
        return failure;
    }

    void closeDescriptor()
    {
        if (descriptor >= 0)
            ::close (descriptor);
        descriptor = -1;
    }

private:
    int descriptor;
    int failure = 0;
    juce::int64 position = 0;
    std::vector<char> buffer;
};

ExclusiveFile::ExclusiveFile() : output (std::make_unique<DescriptorStream> (-1)) {}

ExclusiveFile::~ExclusiveFile()
{
    discard();
}

bool ExclusiveFile::isOpen() const noexcept
{
    return created;
}

void ExclusiveFile::discard()
{
    if (! created)
        return;
    // Replacing the stream closes the old descriptor without flushing, so buffered bytes are
    // dropped. The file member keeps its path, which commit() still needs for its message.
    output = std::make_unique<DescriptorStream> (-1);
    created = false;
    ::unlink (file.getFullPathName().toRawUTF8());
}

juce::Result ExclusiveFile::create (const juce::File& target)
{
    discard();
    file = target;
    // O_EXCL makes the check for an existing name and the creation one step, so a file that is
    // already there is never opened or truncated.
    const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                           newFileMode);
    lastError = fd < 0 ? errno : 0;
    if (fd < 0)
        return juce::Result::fail ("Could not create \"" + target.getFullPathName() + "\": " + errnoText (lastError));
    output = std::make_unique<DescriptorStream> (fd);
    created = true;
    return juce::Result::ok();
}

juce::Result ExclusiveFile::createNumbered (const juce::File& folder, const juce::String& baseName,
                                            const juce::String& extension)
{
    if (baseName.containsChar ('/') || baseName == "." || baseName == "..")
        return juce::Result::fail ("\"" + baseName + "\" is not a plain file name.");

    for (int n = 0; n <= maxNumber; ++n)
    {
        // For "log" and ".txt" the names tried are "log.txt", "log(1).txt", "log(2).txt" and so on
        // up to maxNumber.
        const auto name = n == 0 ? baseName + extension : baseName + "(" + juce::String (n) + ")" + extension;
        auto result = create (folder.getChildFile (name));
        if (result.wasOk())
            return result;
        // Only a taken name moves on to the next number; any other error ends the search.
        if (lastError != EEXIST)
            return result;
    }
    // Forgets the last name tried, which belongs to a file this object did not create.
    file = juce::File();
    return juce::Result::fail ("Every name up to \"" + baseName + "(" + juce::String (maxNumber) + ")" + extension
                               + "\" is taken in \"" + folder.getFullPathName() + "\".");
}

// The reference is valid only until the next successful create(), or a commit() or discard() of an
// open file, since each replaces the stream object.
juce::OutputStream& ExclusiveFile::stream()
{
    return *output;
}

juce::Result ExclusiveFile::commit()
{
    if (! created)
        return juce::Result::fail ("No file is open.");
    const int failure = output->finish();
    if (failure != 0)
    {
        discard();
        return juce::Result::fail ("Could not write \"" + file.getFullPathName() + "\": " + errnoText (failure));
    }
    // Closed and kept: later writes fail, and the file is no longer removed.
    output = std::make_unique<DescriptorStream> (-1);
    created = false;
    return juce::Result::ok();
}
} // namespace platform

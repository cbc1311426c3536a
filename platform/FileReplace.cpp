#include "platform/FileReplace.h"

#include "platform/FolderListing.h"
#include "platform/Processes.h"
#include "platform/WriteFailure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <vector>

namespace platform
{
namespace
{
constexpr int streamBufferSize = 16384;
const juce::String temporaryExtension ("partial");
// File names are limited to 255 bytes; the pid, the random part and the dots need about 30.
constexpr size_t longestTargetNameBytes = 200;
constexpr int randomHexDigits = 8;
// Names a new file may take before a write gives up: target, then "target (1)" up to this.
constexpr int highestNumber = 9999;

juce::Result cannotWrite (const juce::File& file, const juce::String& reason)
{
    return juce::Result::fail ("Could not write \"" + file.getFullPathName() + "\"" + (reason.isNotEmpty() ? ": " + reason : juce::String()));
}

juce::String shortenedName (const juce::String& name)
{
    auto shortened = name;
    while (shortened.getNumBytesAsUTF8() > longestTargetNameBytes)
        shortened = shortened.dropLastCharacters (1);
    return shortened;
}

/** The temporary file's stream, on a descriptor of its own. JUCE's
    FileOutputStream drops the answer of a short write when it empties its
    buffer (flush, setPosition, its destructor), so a disk that fills during the
    last write would pass for a finished file and replace the target with a cut
    one; and it keeps the system's reason only as text. Here every write's count
    is checked, closing too, and the first failure keeps its errno so the
    message can say what a person should do about it. */
class CheckedFileStream final : public juce::OutputStream
{
public:
    explicit CheckedFileStream (const juce::File& f) : file (f)
    {
        pending.reserve (streamBufferSize);
        fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            fail (errno);
    }

    ~CheckedFileStream() override
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool failedToOpen() const { return fd < 0; }

    /** Ok, or why the file could not be written. */
    juce::Result getStatus() const { return failure ? platform::cannotWrite (file, error) : juce::Result::ok(); }

    /** Writes what is held and closes the file: a file system may report a
        full disk only when the file is closed. */
    juce::Result finish()
    {
        writePending();
        if (fd >= 0)
        {
            if (::close (fd) != 0)
                fail (errno);
            fd = -1;
        }
        return getStatus();
    }

    void flush() override { writePending(); }

    bool setPosition (juce::int64 position) override
    {
        if (! writePending())
            return false;
        if (::lseek (fd, (off_t) position, SEEK_SET) < 0)
            return fail (errno);
        written = position;
        return true;
    }

    juce::int64 getPosition() override { return written + (juce::int64) pending.size(); }

    bool write (const void* data, size_t size) override
    {
        if (failure)
            return false;
        const auto* bytes = static_cast<const char*> (data);
        pending.insert (pending.end(), bytes, bytes + size);
        return pending.size() < (size_t) streamBufferSize || writePending();
    }

private:
    bool fail (int errorNumber)
    {
        if (! failure)
            error = errorNumber;
        failure = true;
        return false;
    }

    bool writePending()
    {
        const char* next = pending.data();
        auto left = pending.size();
        while (left > 0 && ! failure)
        {
            const auto done = ::write (fd, next, left);
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0)
                fail (errno);
            else if (done == 0)
                fail (ENOSPC); // no progress and no reason: nothing more fits
            else
            {
                next += done;
                left -= (size_t) done;
                written += done;
            }
        }
        pending.clear();
        return ! failure;
    }

    juce::File file;
    int fd = -1;
    std::vector<char> pending;
    juce::int64 written = 0;
    bool failure = false;
    int error = 0;
};

} // namespace

namespace
{
/** The temporary file for target, created empty; error receives errno when it
    could not be created (then the file returned does not exist). */
juce::File createTemporaryFor (const juce::File& target, int& error)
{
    error = 0;
    const auto prefix = "." + shortenedName (target.getFileName()) + "." + juce::String ((int) ::getpid()) + "-";
    // Each thread draws its own numbers (JUCE's shared generator is not safe
    // across threads), and O_EXCL claims the name, so two saves running at
    // once in one program never write into the same temporary file.
    thread_local juce::Random random;
    for (;;)
    {
        const auto hex = juce::String::toHexString (random.nextInt()).paddedLeft ('0', randomHexDigits);
        auto candidate = target.getSiblingFile (prefix + hex + "." + temporaryExtension);
        const int fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            ::close (fd);
            return candidate;
        }
        if (errno != EEXIST)
        {
            error = errno;
            return candidate;
        }
    }
}

/** Fills file through a checked stream; the message names file. */
juce::Result writeThroughStream (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write)
{
    CheckedFileStream out (file);
    if (out.failedToOpen())
        return out.getStatus();
    const bool wrote = write (out);
    if (const auto finished = out.finish(); finished.failed())
        return finished;
    // The writer gave up without the file system failing it (an encoder's own refusal).
    return wrote ? juce::Result::ok() : cannotWrite (file, juce::String());
}
} // namespace

juce::File temporaryFileFor (const juce::File& target)
{
    // Any other answer than a taken name (no folder, no permission, a full
    // disk) is for the writer to meet and report.
    int error = 0;
    return createTemporaryFor (target, error);
}

juce::Result createFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return juce::Result::ok();
    const auto parent = folder.getParentDirectory();
    if (parent == folder)
        return juce::Result::fail ("Could not make the folder \"" + folder.getFullPathName() + "\"");
    if (auto made = createFolder (parent); made.failed())
        return made;
    // A folder someone else made between our look and our mkdir is as good as ours.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
        return juce::Result::ok();
    const int error = errno;
    if (error == EEXIST && folder.isDirectory())
        return juce::Result::ok();
    return cannotMakeFolder (folder, error);
}

juce::File numberedName (const juce::File& target, int n)
{
    if (n <= 0)
        return target;
    const auto extension = target.getFileExtension();
    const auto path = target.getFullPathName();
    return juce::File (path.dropLastCharacters (extension.length()) + " (" + juce::String (n) + ")" + extension);
}

bool isReplaceTemporaryName (const juce::String& fileName, int* pid)
{
    // ".<name>.<pid>-<8 hex>.partial", the name at least one character long.
    const auto suffix = "." + temporaryExtension;
    if (! fileName.startsWithChar ('.') || ! fileName.endsWith (suffix))
        return false;
    const auto stem = fileName.dropLastCharacters (suffix.length());
    const int dash = stem.lastIndexOfChar ('-');
    const int dot = stem.lastIndexOfChar ('.');
    if (dash < 0 || dot < 2 || dot > dash)
        return false;
    const auto pidText = stem.substring (dot + 1, dash);
    const auto random = stem.substring (dash + 1);
    if (pidText.isEmpty() || pidText.length() > 10 || ! pidText.containsOnly ("0123456789") || pidText.startsWithChar ('0'))
        return false;
    if (random.length() != randomHexDigits || ! random.containsOnly ("0123456789abcdef"))
        return false;
    if (pid != nullptr)
        *pid = pidText.getIntValue();
    return true;
}

int removeStrandedTemporaries (const juce::File& folder)
{
    int removed = 0;
    for (const auto& file : listFiles (folder, { temporaryExtension }))
    {
        int pid = 0;
        // A save in progress, ours or another program's run, keeps its file.
        if (! isReplaceTemporaryName (file.getFileName(), &pid) || pid == (int) ::getpid() || Processes::isRunning ((pid_t) pid))
            continue;
        if (file.deleteFile())
            ++removed;
    }
    return removed;
}

PendingWrite::PendingWrite (const juce::File& t, Kind k) : target (t), kind (k)
{
    removeStrandedTemporaries (target.getParentDirectory());
    int error = 0;
    temporary = createTemporaryFor (target, error);
    if (error != 0)
    {
        temporary = juce::File();
        status = cannotWrite (target, error);
    }
}

PendingWrite::~PendingWrite()
{
    if (temporary != juce::File())
        temporary.deleteFile();
}

juce::Result PendingWrite::writeBy (const std::function<juce::Result (const juce::File& temporary)>& write)
{
    if (status.failed())
        return status;
    if (used)
        return juce::Result::fail ("Could not write \"" + target.getFullPathName() + "\": it was written already");
    used = true;
    if (auto result = write (temporary); result.failed())
    {
        // The temporary file is ours alone: a message names the file the caller asked for.
        status = juce::Result::fail (result.getErrorMessage().replace (temporary.getFullPathName(), target.getFullPathName()));
        return status;
    }
    status = putInPlace();
    return status;
}

juce::Result PendingWrite::writeWith (const std::function<bool (juce::OutputStream&)>& write)
{
    return writeBy ([&] (const juce::File& temp) { return writeThroughStream (temp, write); });
}

juce::Result PendingWrite::putInPlace()
{
    const auto& temporaryPath = temporary.getFullPathName();
    if (kind == Kind::replace)
    {
        // rename(2) alone: the target is the old file or the new one, never a
        // mixture and never missing. JUCE's replaceFileIn deletes a target it
        // saw first, so a reader could find no file, and two programs saving the
        // same file at once could each fail to delete what the other had just
        // renamed.
        if (::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            return cannotWrite (target, errno);
        temporary = juce::File();
        written = target;
        return juce::Result::ok();
    }

    // Only a name this process created may be replaced: O_EXCL claims it, and
    // the complete file then takes the claimed (empty) file's place at once.
    for (int n = 0; n <= highestNumber; ++n)
    {
        const auto candidate = numberedName (target, n);
        const auto& fullPath = candidate.getFullPathName();
        const char* path = fullPath.toRawUTF8();
        const int fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return cannotWrite (candidate, errno);
        }
        ::close (fd);
        if (::rename (temporaryPath.toRawUTF8(), path) != 0)
        {
            const int error = errno;
            ::unlink (path);
            return cannotWrite (candidate, error);
        }
        temporary = juce::File();
        written = candidate;
        return juce::Result::ok();
    }
    return cannotWrite (target, "every name up to \"" + numberedName (target, highestNumber).getFileName() + "\" is taken");
}

juce::Result replaceFileByWriting (const juce::File& target,
                                   const std::function<juce::Result (const juce::File& temporary)>& write)
{
    return PendingWrite (target, PendingWrite::Kind::replace).writeBy (write);
}

juce::Result replaceFileWithWriter (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    return PendingWrite (target, PendingWrite::Kind::replace).writeWith (write);
}

juce::Result createFileByWriting (const juce::File& target,
                                  const std::function<juce::Result (const juce::File& temporary)>& write,
                                  juce::File& written)
{
    PendingWrite pending (target, PendingWrite::Kind::create);
    const auto result = pending.writeBy (write);
    written = pending.getWritten();
    return result;
}

juce::Result createFileWithWriter (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                                   juce::File& written)
{
    return createFileByWriting (target, [&] (const juce::File& temp) { return writeThroughStream (temp, write); }, written);
}

juce::Result replaceFileWithData (const juce::File& target, const void* data, size_t size)
{
    return replaceFileWithWriter (target, [data, size] (juce::OutputStream& out) { return out.write (data, size); });
}
} // namespace platform

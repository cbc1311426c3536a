#include "core/imageformats/TiffSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tiffsupport
{
namespace
{
int ignoreMessage (TIFF*, void*, const char*, const char*, va_list) { return 1; }

/** Whether a warning of libtiff's means a decode lost data or made it up. */
bool losesData (const char* module, const char* text)
{
    const juce::String said (text);
    // Every message of the JPEG codec and of libjpeg through it is about a
    // stream it is decoding; the rest name what ran out.
    return juce::String (module).startsWith ("JPEG") || said.contains ("Improper JPEG") || said.containsIgnoreCase ("premature end")
        || said.contains ("Corrupt JPEG data") || said.contains ("lack of data") || said.contains ("Not enough data");
}

int noteWarning (TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto& warnings = *static_cast<Warnings*> (user);
    if (warnings.dataLost)
        return 1;
    char text[512] {};
    std::vsnprintf (text, sizeof (text), format, args);
    if (losesData (module != nullptr ? module : "", text))
    {
        warnings.dataLost = true;
        warnings.first = text;
    }
    return 1;
}

thread_local ReadWork readOnThread;

/** A file libtiff reads through our procedures rather than a map of it: a
    file another program shortens while it is open then reads short, which
    libtiff reports, instead of faulting the process where the map has no
    pages left; and every byte it reads passes one place, where it is counted. */
struct FileSource
{
    explicit FileSource (int d) : fd (d) {}
    ~FileSource() { ::close (fd); }
    FileSource (const FileSource&) = delete;
    FileSource& operator= (const FileSource&) = delete;

    const int fd;
    uint64_t position = 0;
};

constexpr auto furthestOffset = (uint64_t) std::numeric_limits<off_t>::max();

tmsize_t readFile (thandle_t handle, void* into, tmsize_t size)
{
    auto& source = *static_cast<FileSource*> (handle);
    if (size < 0)
        return -1;
    tmsize_t done = 0;
    bool failed = false;
    while (done < size && source.position + (uint64_t) done < furthestOffset)
    {
        const auto got = ::pread (source.fd, static_cast<char*> (into) + done, (size_t) (size - done),
                                  (off_t) (source.position + (uint64_t) done));
        if (got < 0 && errno == EINTR)
            continue;
        failed = got < 0;
        if (got <= 0)
            break;   // a failure, or the file ends here
        done += (tmsize_t) got;
    }
    source.position += (uint64_t) done;
    readOnThread.bytes += (uint64_t) done;
    ++readOnThread.reads;
    return failed ? -1 : done;
}

tmsize_t refuseWrite (thandle_t, void*, tmsize_t) { return -1; }

uint64_t sizeOf (const FileSource& source)
{
    struct stat about {};
    return ::fstat (source.fd, &about) == 0 && about.st_size > 0 ? (uint64_t) about.st_size : 0;
}

toff_t seekFile (thandle_t handle, toff_t offset, int whence)
{
    auto& source = *static_cast<FileSource*> (handle);
    const auto fail = (toff_t) -1;
    uint64_t from = 0;
    switch (whence)
    {
        case SEEK_SET: from = 0; break;
        case SEEK_CUR: from = source.position; break;
        case SEEK_END: from = sizeOf (source); break;
        default: return fail;
    }
    // libtiff passes a step back from the current place or the end as a negative number in an unsigned one.
    const auto step = (int64_t) offset;
    if (whence == SEEK_SET && offset > furthestOffset)
        return fail;
    if (whence != SEEK_SET && (step < 0 ? (uint64_t) -(step + 1) + 1 > from : (uint64_t) step > furthestOffset - from))
        return fail;
    source.position = whence == SEEK_SET ? offset : from + (uint64_t) step;
    return source.position;
}

toff_t sizeOfFile (thandle_t handle) { return sizeOf (*static_cast<FileSource*> (handle)); }

int closeFile (thandle_t handle)
{
    delete static_cast<FileSource*> (handle);
    return 0;
}
} // namespace

ReadWork readOnThisThread() noexcept
{
    return readOnThread;
}

Handle open (const juce::File& file, const char* mode, int64_t maxAllocationBytes, Warnings* warnings)
{
    const bool reading = mode[0] == 'r' && std::strchr (mode, '+') == nullptr;
    std::unique_ptr<FileSource> source;
    if (reading)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return {};
        source = std::make_unique<FileSource> (fd);
    }
    auto* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return {};
    TIFFOpenOptionsSetErrorHandlerExtR (options, ignoreMessage, nullptr);
    if (warnings != nullptr)
        TIFFOpenOptionsSetWarningHandlerExtR (options, noteWarning, warnings);
    else
        TIFFOpenOptionsSetWarningHandlerExtR (options, ignoreMessage, nullptr);
    if (reading && maxAllocationBytes > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc (options, (tmsize_t) maxAllocationBytes);
    Handle tiff;
    if (reading)
    {
        // No map procedure: libtiff then reads the file through readFile alone.
        tiff.reset (TIFFClientOpenExt (file.getFullPathName().toRawUTF8(), mode, source.get(), readFile, refuseWrite, seekFile,
                                       closeFile, sizeOfFile, nullptr, nullptr, options));
        // Once open, the handle owns the file and closes it through closeFile.
        if (tiff != nullptr)
            source.release();
    }
    else
    {
        // A file being written is never mapped; libtiff writes it itself.
        tiff.reset (TIFFOpenExt (file.getFullPathName().toRawUTF8(), mode, options));
    }
    TIFFOpenOptionsFree (options);
    return tiff;
}
} // namespace tiffsupport

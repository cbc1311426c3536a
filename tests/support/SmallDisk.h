#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

/** A small memory file system (tmpfs) mounted over a folder while this lives,
    for write failures that even root meets: a disk with no room, or one that
    is read-only. Mounting needs the right to (root, or CAP_SYS_ADMIN in a
    container that allows it); where it is missing, isMounted() is false and
    whyNot() says why, so a test can skip the rows that need it by name.
    The folder is unmounted lazily when this goes, so a file left open does
    not keep it. */
class SmallDisk
{
public:
    /** options as mount(8)'s -o for tmpfs, for example "size=256k" or "size=256k,nr_inodes=2". */
    SmallDisk (const juce::File& folder, const std::string& options) : path (folder.getFullPathName().toStdString())
    {
        folder.createDirectory();
        if (::mount ("corvella-test-disk", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mounted = true;
        else
            reason = "a tmpfs cannot be mounted here (" + std::string (std::strerror (errno)) + ")";
    }

    ~SmallDisk()
    {
        if (mounted)
            ::umount2 (path.c_str(), MNT_DETACH);
    }

    bool isMounted() const noexcept { return mounted; }
    const std::string& whyNot() const noexcept { return reason; }

    /** Makes the mounted disk read-only from now on; false when it could not. */
    bool makeReadOnly()
    {
        return mounted && ::mount (nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    /** Fills the disk that holds file with it until no byte more fits; true
        when the disk then reports itself full. */
    static bool fill (const juce::File& file)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        const std::string block (4096, 'f');
        int error = 0;
        while (error == 0)
        {
            const auto done = ::write (fd, block.data(), block.size());
            if (done < 0)
                error = errno;
        }
        ::close (fd);
        return error == ENOSPC;
    }

private:
    std::string path;
    bool mounted = false;
    std::string reason;

    SmallDisk (const SmallDisk&) = delete;
    SmallDisk& operator= (const SmallDisk&) = delete;
};

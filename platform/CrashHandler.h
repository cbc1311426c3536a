#pragma once

#include <cstddef>
#include <string>

namespace platform
{
/** Writes a small text report when the process dies of a fault (SIGSEGV,
    SIGBUS, SIGILL, SIGFPE, SIGABRT), then lets it die of that signal as it
    would have without us.

    Everything that needs memory, locks or the file system's names happens in
    install: the dump folder is opened, the file name prepared and glibc's
    backtrace() called once (its first call loads libgcc_s, which a signal
    handler must not do). The handler itself only does async-signal-safe work:
    an atomic once-flag, openat with O_CREAT|O_EXCL of the prepared name inside
    the opened folder, numbers formatted by hand and written with write(2), the
    frames through backtrace_symbols_fd and a copy of /proc/self/maps. Then it
    puts the previous handlers back and raises the signal again. It shows
    nothing: the report is offered at the next start.

    The report is plain text: a "signal:", "code:" and "address:" line, the
    registers the context holds ("rip:", "rsp:", "rbp:" on x86-64), "frames:"
    followed by one frame a line, "maps:" followed by the memory map, and "end"
    when the whole report got written. scripts/symbolise-crash.sh turns the
    frames into function names and lines.

    This file uses no JUCE, so the test child that crashes can be built from it
    without the sanitizers, whose own handlers would otherwise take the fault. */
class CrashHandler
{
public:
    /** Installs the handlers for the rest of the process's life and gives the
        calling thread an alternate signal stack (a stack overflow must still
        reach the handler). folder must exist; dumpName is a plain file name
        (makeDumpName). False, and nothing installed, when the folder cannot be
        opened or the name is unusable. A second call changes nothing and
        answers whether the first installed. */
    static bool install (const std::string& folder, const std::string& dumpName);

    static bool isInstalled() noexcept;

    /** The name this run's dump will get (empty before install). */
    static std::string preparedDumpName();

    /** "<prefix>-<YYYYMMDD>-<HHMMSS>-<pid>.crash", the time in UTC, the prefix
        reduced to the characters [0-9A-Za-z_-] and to maxPrefixLength of them
        ("app" when none is left), so the name is safe in any folder and tells
        which program wrote it. */
    static std::string makeDumpName (const std::string& prefix, long pid, long long startTimeUtcSeconds);

    /** Whether a file name has the form of makeDumpName's names (with the
        "-<digit>" that the handler adds when the prepared name is taken):
        the dumps that this program may count and remove. */
    static bool isDumpName (const std::string& fileName);

    /** The extension of every dump. */
    static constexpr const char* dumpExtension = ".crash";
    static constexpr std::size_t maxPrefixLength = 40;

    /** The largest copy of the memory map a report holds: far beyond a normal
        program's, small enough that a folder of dumps stays small. */
    static constexpr std::size_t maxMapsBytes = 1024 * 1024;
    /** Frames written at most. */
    static constexpr int maxFrames = 128;

    /** Gives the calling thread an alternate signal stack while the object
        lives, so that a stack overflow on that thread still writes a report.
        Create one at the top of each of our threads' bodies. Does nothing when
        no handler is installed or the thread already has such a stack (the
        sanitizers give every thread one). */
    class ThreadStack
    {
    public:
        ThreadStack();
        ~ThreadStack();
        ThreadStack (const ThreadStack&) = delete;
        ThreadStack& operator= (const ThreadStack&) = delete;

        /** Whether this object gave the thread its stack. */
        bool isActive() const noexcept { return memory != nullptr; }

    private:
        void* memory = nullptr;
        std::size_t mappedSize = 0;
    };

    /** The handler's number formatting, which cannot use the C library's:
        decimal (with a '-' for negatives) and "0x" followed by 16 hex digits.
        out needs room for 24 characters; answers how many were written. */
    static std::size_t formatDecimal (char* out, long long value) noexcept;
    static std::size_t formatHex (char* out, unsigned long long value) noexcept;

    /** Test seam: the next report faults inside the handler right after its
        first lines, as a corrupt program state can make it do. */
    static void faultInsideHandlerForTesting() noexcept;
};
} // namespace platform

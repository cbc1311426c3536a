#include "platform/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform
{
namespace
{
constexpr int handledSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int signalCount = (int) (sizeof (handledSignals) / sizeof (handledSignals[0]));

// Room for backtrace's unwinding, dladdr inside backtrace_symbols_fd and our
// own buffers, with plenty to spare; a guard page below catches an overrun.
constexpr std::size_t altStackBytes = 128 * 1024;
// A crash on another thread while one report is written waits this long for it
// (the writing thread ends the process when it is done).
constexpr int otherThreadWaitSteps = 100;
constexpr long otherThreadWaitStepNs = 100L * 1000 * 1000;
// The handler adds "-1" … "-9" before the extension when the prepared name exists.
constexpr int alternativeNames = 9;
constexpr std::size_t nameCapacity = 256;

struct sigaction previousActions[signalCount];
int folderFd = -1;
char preparedName[nameCapacity] {};
std::atomic<bool> installed { false };
std::atomic<bool> installing { false };
// The thread id of the thread writing the report: 0 until a fault arrives.
std::atomic<long> crashingThread { 0 };
std::atomic<bool> faultInHandler { false };

static_assert (std::atomic<long>::is_always_lock_free, "the handler's once-flag must not take a lock");

long currentThreadId() noexcept { return (long) ::syscall (SYS_gettid); }

//==============================================================================
/** write(2) in a loop, over partial writes and interruptions. */
void writeAll (int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= (std::size_t) written;
    }
}

struct ReportWriter
{
    int fd;

    void text (const char* s) noexcept { writeAll (fd, s, std::strlen (s)); }

    void decimal (long long value) noexcept
    {
        char buffer[24];
        writeAll (fd, buffer, CrashHandler::formatDecimal (buffer, value));
    }

    void hex (unsigned long long value) noexcept
    {
        char buffer[24];
        writeAll (fd, buffer, CrashHandler::formatHex (buffer, value));
    }

    void line (const char* label, unsigned long long hexValue) noexcept
    {
        text (label);
        hex (hexValue);
        text ("\n");
    }
};

const char* signalName (int signal) noexcept
{
    switch (signal)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS:  return "SIGBUS";
        case SIGILL:  return "SIGILL";
        case SIGFPE:  return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default:      return "?";
    }
}

/** Opens the prepared name, or the first free of its "-<n>" variants. */
int openReport() noexcept
{
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    constexpr mode_t ownerOnly = 0600;
    int fd = ::openat (folderFd, preparedName, flags, ownerOnly);
    if (fd >= 0 || errno != EEXIST)
        return fd;

    const std::size_t extensionLength = std::strlen (CrashHandler::dumpExtension);
    const std::size_t length = std::strlen (preparedName);
    const std::size_t stem = length - extensionLength;
    char name[nameCapacity + 2];
    std::memcpy (name, preparedName, stem);
    for (int n = 1; n <= alternativeNames && fd < 0 && errno == EEXIST; ++n)
    {
        name[stem] = '-';
        name[stem + 1] = (char) ('0' + n);
        std::memcpy (name + stem + 2, CrashHandler::dumpExtension, extensionLength + 1);
        fd = ::openat (folderFd, name, flags, ownerOnly);
    }
    return fd;
}

void copyMemoryMap (int fd) noexcept
{
    const int maps = ::open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char buffer[4096];
    std::size_t copied = 0;
    while (copied < CrashHandler::maxMapsBytes)
    {
        const auto got = ::read (maps, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        writeAll (fd, buffer, (std::size_t) got);
        copied += (std::size_t) got;
    }
    ::close (maps);
}

void writeRegisters (ReportWriter& out, const void* context) noexcept
{
    if (context == nullptr)
        return;
    const auto* uc = static_cast<const ucontext_t*> (context);
   #if defined(__x86_64__)
    out.line ("rip: ", (unsigned long long) uc->uc_mcontext.gregs[REG_RIP]);
    out.line ("rsp: ", (unsigned long long) uc->uc_mcontext.gregs[REG_RSP]);
    out.line ("rbp: ", (unsigned long long) uc->uc_mcontext.gregs[REG_RBP]);
   #elif defined(__aarch64__)
    constexpr int framePointerRegister = 29;
    out.line ("pc: ", (unsigned long long) uc->uc_mcontext.pc);
    out.line ("sp: ", (unsigned long long) uc->uc_mcontext.sp);
    out.line ("fp: ", (unsigned long long) uc->uc_mcontext.regs[framePointerRegister]);
   #else
    (void) uc;
   #endif
}

void writeReport (int signal, const siginfo_t* info, const void* context) noexcept
{
    const int fd = openReport();
    if (fd < 0)
        return;

    ReportWriter out { fd };
    out.text ("crash report\nsignal: ");
    out.decimal (signal);
    out.text (" ");
    out.text (signalName (signal));
    out.text ("\ncode: ");
    out.decimal (info != nullptr ? info->si_code : 0);
    out.text ("\n");
    out.line ("address: ", info != nullptr ? (unsigned long long) (std::uintptr_t) info->si_addr : 0);
    out.text ("pid: ");
    out.decimal (::getpid());
    out.text ("\nthread: ");
    out.decimal (currentThreadId());
    out.text ("\n");
    writeRegisters (out, context);

    if (faultInHandler.load())
    {
        // A pointer the compiler cannot see through, so the fault is a real one.
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }

    out.text ("frames:\n");
    void* frames[CrashHandler::maxFrames];
    const int frameCount = ::backtrace (frames, CrashHandler::maxFrames);
    ::backtrace_symbols_fd (frames, frameCount, fd);
    out.text ("maps:\n");
    copyMemoryMap (fd);
    out.text ("end\n");
    ::close (fd);
}

void restorePreviousHandlers() noexcept
{
    for (int i = 0; i < signalCount; ++i)
    {
        struct sigaction action = previousActions[i];
        // An ignored fault would only fault again for ever: it ends the process instead.
        if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN)
        {
            std::memset (&action, 0, sizeof (action));
            action.sa_handler = SIG_DFL;
        }
        ::sigaction (handledSignals[i], &action, nullptr);
    }
}

/** After the previous handlers are back: a signal that someone sent (kill,
    raise, abort) is sent again, since returning would end it; a fault is
    raised again by returning, when the faulting instruction runs once more. */
void raiseAgain (int signal, const siginfo_t* info) noexcept
{
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT)
        ::syscall (SYS_tgkill, (long) ::getpid(), currentThreadId(), (long) signal);
}

void handleFault (int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const long self = currentThreadId();
    long expected = 0;
    if (! crashingThread.compare_exchange_strong (expected, self))
    {
        // A fault inside the handler: give up at once. A fault on another
        // thread: let the report being written finish, which ends the process.
        if (expected != self)
        {
            for (int step = 0; step < otherThreadWaitSteps; ++step)
            {
                struct timespec pause { 0, otherThreadWaitStepNs };
                ::nanosleep (&pause, nullptr);
            }
        }
        restorePreviousHandlers();
        raiseAgain (signal, info);
        errno = savedErrno;
        return;
    }

    writeReport (signal, info, context);
    restorePreviousHandlers();
    raiseAgain (signal, info);
    errno = savedErrno;
}

/** An alternate stack with a guard page below it; null when none could be mapped. */
void* mapAltStack (std::size_t& mappedSize) noexcept
{
    const auto page = (std::size_t) ::sysconf (_SC_PAGESIZE);
    mappedSize = altStackBytes + page;
    void* memory = ::mmap (nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    ::mprotect (memory, page, PROT_NONE);

    stack_t stack {};
    stack.ss_sp = static_cast<char*> (memory) + page;
    stack.ss_size = altStackBytes;
    stack.ss_flags = 0;
    if (::sigaltstack (&stack, nullptr) != 0)
    {
        ::munmap (memory, mappedSize);
        return nullptr;
    }
    return memory;
}

bool threadHasAltStack() noexcept
{
    stack_t current {};
    return ::sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0;
}

bool isNameCharacter (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

bool allDigits (const std::string& text, std::size_t from, std::size_t count)
{
    if (from + count > text.size() || count == 0)
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

/** <prefix>-<8 digits>-<6 digits>-<pid>, as makeDumpName builds it. */
bool isPlainDumpStem (const std::string& stem)
{
    const auto pidDash = stem.rfind ('-');
    if (pidDash == std::string::npos || ! allDigits (stem, pidDash + 1, stem.size() - pidDash - 1))
        return false;
    constexpr std::size_t dateDigits = 8, timeDigits = 6;
    constexpr std::size_t stampLength = dateDigits + 1 + timeDigits;
    if (pidDash < stampLength + 2)
        return false;
    const auto stampStart = pidDash - stampLength;
    if (stem[stampStart - 1] != '-' || ! allDigits (stem, stampStart, dateDigits) || stem[stampStart + dateDigits] != '-'
        || ! allDigits (stem, stampStart + dateDigits + 1, timeDigits))
        return false;
    const auto prefixLength = stampStart - 1;
    if (prefixLength == 0 || prefixLength > CrashHandler::maxPrefixLength)
        return false;
    for (std::size_t i = 0; i < prefixLength; ++i)
        if (! isNameCharacter (stem[i]))
            return false;
    return true;
}
} // namespace

//==============================================================================
bool CrashHandler::install (const std::string& folder, const std::string& dumpName)
{
    if (installed.load())
        return true;
    if (dumpName.empty() || dumpName.size() >= nameCapacity - 2 || dumpName.find ('/') != std::string::npos
        || dumpName.find ('\0') != std::string::npos || dumpName == "." || dumpName == ".."
        || dumpName.size() < std::strlen (dumpExtension)
        || dumpName.compare (dumpName.size() - std::strlen (dumpExtension), std::string::npos, dumpExtension) != 0)
        return false;
    if (installing.exchange (true))
        return false;

    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        installing = false;
        return false;
    }
    folderFd = fd;
    std::memcpy (preparedName, dumpName.c_str(), dumpName.size() + 1);

    // The first call loads the unwinder (dlopen, malloc): never inside the handler.
    void* frame[1];
    ::backtrace (frame, 1);

    // The installing thread keeps its stack for the life of the process.
    if (! threadHasAltStack())
    {
        std::size_t ignoredSize = 0;
        mapAltStack (ignoredSize);
    }

    struct sigaction action {};
    action.sa_sigaction = handleFault;
    sigemptyset (&action.sa_mask);
    // SA_NODEFER: a fault inside the handler comes back to it, which then gives
    // up at once instead of the kernel ending the process half-way.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (int i = 0; i < signalCount; ++i)
        ::sigaction (handledSignals[i], &action, &previousActions[i]);

    installed = true;
    return true;
}

bool CrashHandler::isInstalled() noexcept { return installed.load(); }

std::string CrashHandler::preparedDumpName()
{
    return installed.load() ? std::string (preparedName) : std::string();
}

std::string CrashHandler::makeDumpName (const std::string& prefix, long pid, long long startTimeUtcSeconds)
{
    std::string name;
    for (char c : prefix)
        if (isNameCharacter (c) && name.size() < maxPrefixLength)
            name += c;
    if (name.empty())
        name = "app";

    std::tm utc {};
    const auto seconds = (std::time_t) startTimeUtcSeconds;
    ::gmtime_r (&seconds, &utc);
    char stamp[32];
    std::strftime (stamp, sizeof (stamp), "%Y%m%d-%H%M%S", &utc);

    name += '-';
    name += stamp;
    name += '-';
    name += std::to_string (pid < 0 ? 0 : pid);
    name += dumpExtension;
    return name;
}

bool CrashHandler::isDumpName (const std::string& fileName)
{
    const std::string extension (dumpExtension);
    if (fileName.size() <= extension.size()
        || fileName.compare (fileName.size() - extension.size(), std::string::npos, extension) != 0)
        return false;
    const std::string stem = fileName.substr (0, fileName.size() - extension.size());
    if (isPlainDumpStem (stem))
        return true;
    // An alternative name ends in "-<digit>" after the pid.
    return stem.size() > 2 && stem[stem.size() - 2] == '-' && allDigits (stem, stem.size() - 1, 1)
        && isPlainDumpStem (stem.substr (0, stem.size() - 2));
}

std::size_t CrashHandler::formatDecimal (char* out, long long value) noexcept
{
    char digits[24];
    std::size_t count = 0;
    // Through the unsigned value, so the most negative number has a positive form.
    auto magnitude = value < 0 ? 0ULL - (unsigned long long) value : (unsigned long long) value;
    do
    {
        digits[count++] = (char) ('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    std::size_t length = 0;
    if (value < 0)
        out[length++] = '-';
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}

std::size_t CrashHandler::formatHex (char* out, unsigned long long value) noexcept
{
    constexpr int hexDigits = 16;
    out[0] = '0';
    out[1] = 'x';
    for (int i = 0; i < hexDigits; ++i)
        out[2 + i] = "0123456789abcdef"[(value >> (4 * (hexDigits - 1 - i))) & 0xf];
    return 2 + hexDigits;
}

void CrashHandler::faultInsideHandlerForTesting() noexcept { faultInHandler = true; }

//==============================================================================
CrashHandler::ThreadStack::ThreadStack()
{
    if (installed.load() && ! threadHasAltStack())
        memory = mapAltStack (mappedSize);
}

CrashHandler::ThreadStack::~ThreadStack()
{
    if (memory == nullptr)
        return;
    // Only a stack that is still ours is switched off before its memory goes.
    stack_t current {};
    const auto page = (std::size_t) ::sysconf (_SC_PAGESIZE);
    if (::sigaltstack (nullptr, &current) == 0 && current.ss_sp == static_cast<char*> (memory) + page)
    {
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack (&off, nullptr);
        ::munmap (memory, mappedSize);
    }
}
} // namespace platform

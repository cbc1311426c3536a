// A plain main for a fuzz target outside libFuzzer: it feeds LLVMFuzzerTestOneInput
// an empty input, then every file named on the command line and every file under
// every folder named there, each once, in name order. The test tree links each
// target with it, so the seeds the tests write and the kept reproducers run under
// the test tree's sanitizers without a clang tree of their own.
//   <Target> [-timeout=<seconds>] <file or folder>...
// -timeout bounds one input (as libFuzzer's option of that name does): an input
// that takes longer ends the run with its path. A sanitizer report or a trap ends
// it too; the last "Running:" line names the input.

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
// What the alarm handler names; written before each input, read only there.
char currentInput[4096] = "(empty input)";
unsigned inputSeconds = 0;

void writeAll (const char* text)
{
    auto left = std::strlen (text);
    while (left > 0)
    {
        const auto written = ::write (STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= (std::size_t) written;
    }
}

extern "C" void onAlarm (int)
{
    writeAll ("==replay== ERROR: timeout: an input took longer than the per-input limit: ");
    writeAll (currentInput);
    writeAll ("\n");
    ::_exit (70);
}

// Runs one input from a buffer of exactly its size, as libFuzzer does, so a read
// one byte past the end is a heap overflow for AddressSanitizer.
void runOne (const std::vector<char>& bytes, const std::string& name)
{
    const auto length = std::min (name.size(), sizeof (currentInput) - 1);
    std::memcpy (currentInput, name.data(), length);
    currentInput[length] = '\0';
    std::fprintf (stderr, "Running: %s\n", currentInput);
    std::fflush (stderr);

    const std::unique_ptr<std::uint8_t[]> copy (new std::uint8_t[bytes.size()]);
    std::copy (bytes.begin(), bytes.end(), copy.get());
    if (inputSeconds > 0)
        ::alarm (inputSeconds);
    LLVMFuzzerTestOneInput (copy.get(), bytes.size());
    ::alarm (0);
}

bool readFile (const std::filesystem::path& path, std::vector<char>& bytes)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return ! in.bad();
}
} // namespace

int main (int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind ("-timeout=", 0) == 0)
        {
            inputSeconds = (unsigned) std::strtoul (argument.c_str() + 9, nullptr, 10);
            continue;
        }
        if (argument.rfind ("-", 0) == 0)
        {
            std::fprintf (stderr, "%s: unknown option %s (usage: %s [-timeout=<seconds>] <file or folder>...)\n",
                          argv[0], argument.c_str(), argv[0]);
            return 2;
        }
        std::error_code error;
        if (fs::is_directory (argument, error))
        {
            std::vector<fs::path> found;
            for (fs::recursive_directory_iterator it (argument, error), end; ! error && it != end; it.increment (error))
                if (it->is_regular_file (error))
                    found.push_back (it->path());
            if (error)
            {
                std::fprintf (stderr, "%s: cannot list %s: %s\n", argv[0], argument.c_str(), error.message().c_str());
                return 2;
            }
            std::sort (found.begin(), found.end());
            files.insert (files.end(), found.begin(), found.end());
        }
        else if (fs::is_regular_file (argument, error))
            files.emplace_back (argument);
        else
        {
            std::fprintf (stderr, "%s: no such file or folder: %s\n", argv[0], argument.c_str());
            return 2;
        }
    }

    std::signal (SIGALRM, onAlarm);
    runOne ({}, "(empty input)");
    std::vector<char> bytes;
    for (const auto& file : files)
    {
        if (! readFile (file, bytes))
        {
            std::fprintf (stderr, "%s: cannot read %s\n", argv[0], file.c_str());
            return 2;
        }
        runOne (bytes, file.string());
    }
    std::printf ("replayed %zu inputs and the empty input\n", files.size());
    return 0;
}

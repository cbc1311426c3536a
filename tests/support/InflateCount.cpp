#include "InflateCount.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <zlib.h>

namespace
{
thread_local long long inflatedOnThisThread = 0;

using Inflate = int (*) (z_streamp, int);

Inflate systemInflate()
{
    static const auto found = reinterpret_cast<Inflate> (dlsym (RTLD_NEXT, "inflate"));
    if (found == nullptr)
    {
        std::fprintf (stderr, "InflateCount: the system's inflate was not found\n");
        std::abort();
    }
    return found;
}
} // namespace

// The executable's definition comes first in the dynamic linker's search, so
// libpng, libtiff and every other caller reach this one.
extern "C" int inflate (z_streamp stream, int flush)
{
    const auto before = stream != nullptr ? stream->total_out : 0;
    const int result = systemInflate() (stream, flush);
    if (stream != nullptr && stream->total_out >= before)
        inflatedOnThisThread += (long long) (stream->total_out - before);
    return result;
}

long long testsupport::bytesInflatedOnThisThread() noexcept
{
    return inflatedOnThisThread;
}

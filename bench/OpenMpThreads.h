#pragma once

// libimagequant runs its loops through OpenMP, on every processor unless told
// otherwise. OMP_NUM_THREADS is read once, when the OpenMP runtime loads with the
// library, before any benchmark could set it; the runtime's own call holds the
// calling thread's later parallel loops to the count instead. It is looked up at
// run time, so a library built without OpenMP leaves nothing to hold.
#include <dlfcn.h>

namespace benchpeers
{
/** Holds OpenMP loops started from this thread to count threads; false when no OpenMP runtime is loaded. */
inline bool holdOpenMpThreads (int count) noexcept
{
    using SetNumThreads = void (*) (int);
    auto* set = reinterpret_cast<SetNumThreads> (dlsym (RTLD_DEFAULT, "omp_set_num_threads"));
    if (set == nullptr)
        return false;
    set (count);
    return true;
}
} // namespace benchpeers

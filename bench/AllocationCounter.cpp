/*
 * Counts heap allocation calls by defining malloc and its relatives in the binary itself; each
 * adds one to a shared counter and forwards to glibc. The total only grows, so the cost of a piece
 * of work is the difference between two count() calls.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <ctime>

// glibc's own entry points, which the interposers below forward to.
extern "C"
{
void* __libc_malloc (size_t size);
void* __libc_calloc (size_t count, size_t size);
void* __libc_realloc (void* block, size_t size);
void* __libc_memalign (size_t alignment, size_t size);
}

namespace
{
// Constant-initialised, so it is ready for allocations made before static constructors run.
// Relaxed order is enough, as no other data depends on the count.
std::atomic<std::uint64_t> allocations { 0 };

void note() noexcept { allocations.fetch_add (1, std::memory_order_relaxed); }
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size)
{
    note();
    return __libc_realloc (block, size);
}

void* memalign (size_t alignment, size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    note();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
}
}

std::uint64_t allocationcounter::count() noexcept { return allocations.load (std::memory_order_relaxed); }

double processCpuSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

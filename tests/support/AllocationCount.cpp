#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long long allocatedOnThisThread = 0;
thread_local long long blocksOnThisThread = 0;

void* allocate (std::size_t size) noexcept
{
    allocatedOnThisThread += (long long) size;
    ++blocksOnThisThread;
    return std::malloc (size != 0 ? size : 1);
}
} // namespace

long long testsupport::bytesAllocatedOnThisThread() noexcept
{
    return allocatedOnThisThread;
}

long long testsupport::allocationsOnThisThread() noexcept
{
    return blocksOnThisThread;
}

// Every ordinary form is replaced together, so no block made by one allocator
// is given back to another.
void* operator new (std::size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

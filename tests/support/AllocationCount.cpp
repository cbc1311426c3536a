#include "AllocationCount.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define CORVELLA_COUNT_THROUGH_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define CORVELLA_COUNT_THROUGH_SANITIZER 1
 #endif
#endif

#ifdef CORVELLA_COUNT_THROUGH_SANITIZER
 #if __has_include(<sanitizer/allocator_interface.h>)
  #include <sanitizer/allocator_interface.h>
 #else
// GCC installs the sanitizers' runtimes without their interface headers; this is
// the declaration the runtime exports (sanitizer/allocator_interface.h).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                         void (*freeHook) (const volatile void*));
 #endif
#endif

namespace
{
thread_local long long allocatedOnThisThread = 0;
thread_local long long blocksOnThisThread = 0;

void count (std::size_t size) noexcept
{
    allocatedOnThisThread += (long long) size;
    ++blocksOnThisThread;
}

#ifdef CORVELLA_COUNT_THROUGH_SANITIZER
// The sanitizer's allocator serves malloc, calloc, realloc and operator new for
// every library in the process, so its hook sees what libpng, libjpeg, libtiff,
// zlib, expat and juce::HeapBlock ask for as well as our own containers.
void onMalloc (const volatile void*, std::size_t size)
{
    count (size);
}

void onFree (const volatile void*) {}

const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
constexpr bool countedInOperatorNew = false;
#else
constexpr bool hooksInstalled = false;
constexpr bool countedInOperatorNew = true;
#endif

void* allocate (std::size_t size) noexcept
{
    if (countedInOperatorNew)
        count (size);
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

bool testsupport::allocationsAreCountedFromEveryLibrary() noexcept
{
    return hooksInstalled;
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

#pragma once

namespace testsupport
{
/** The bytes allocated on this thread since it started: a count of the work a
    reader does in strings, elements, containers and library buffers that
    processor time, which other work on the machine changes, cannot give. A
    string appended to piece by piece asks for all it holds again at each
    growth. In the sanitizer builds the tests run in, the sanitizer allocator's
    malloc hook counts every block from every library (malloc, calloc, realloc
    and operator new alike: libpng, libjpeg, libtiff, zlib, expat and every
    juce::HeapBlock); elsewhere only operator new (every form but the aligned
    ones) is counted. Linking this in (by calling it) also replaces operator new
    and delete in the test program with ones over malloc and free, which the
    sanitizers still watch. */
long long bytesAllocatedOnThisThread() noexcept;
/** The blocks allocated on this thread since it started, counted as above. */
long long allocationsOnThisThread() noexcept;
/** Whether the counts above see every library's allocations (the sanitizer's
    hook is installed) rather than operator new's alone. */
bool allocationsAreCountedFromEveryLibrary() noexcept;
} // namespace testsupport

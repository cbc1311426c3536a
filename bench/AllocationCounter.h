#pragma once

#include <cstdint>

/** Every heap allocation of the benchmark process, on any thread: malloc,
    calloc, realloc, the aligned forms and therefore every operator new are
    counted by an interposer linked into the benchmark binary alone. */
namespace allocationcounter
{
std::uint64_t count() noexcept;
} // namespace allocationcounter

/** The CPU time of every thread of the process, in seconds. */
double processCpuSeconds() noexcept;

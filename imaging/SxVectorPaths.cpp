#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<SxVectorWidth> limit { SxVectorWidth::avx512 };

SxVectorWidth processorWidth() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // libgcc checks the operating system saves the wider registers too.
    static const auto width = __builtin_cpu_supports ("avx512f") ? SxVectorWidth::avx512
                            : __builtin_cpu_supports ("avx")     ? SxVectorWidth::avx
                                                                 : SxVectorWidth::baseline;
    return width;
#else
    return SxVectorWidth::baseline;
#endif
}
} // namespace

SxVectorWidth sxVectorWidth() noexcept
{
    return std::min (processorWidth(), limit.load (std::memory_order_relaxed));
}

bool sxAvx2LoopsRun() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports ("avx2");
    return avx2 && sxVectorWidth() != SxVectorWidth::baseline;
#else
    return false;
#endif
}

void setVectorWidthLimitForTesting (SxVectorWidth l) noexcept
{
    limit.store (l, std::memory_order_relaxed);
}

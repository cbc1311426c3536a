/*
 * Picks which tier of vector loops may run. The processor is probed once and the environment cap
 * read once, each into a function-local static, and sxVectorWidth() returns the smaller of the two
 * on each call. A limit set for testing stands in for the environment cap but never lifts the
 * processor's bound. The tier comparisons rely on SxVectorWidth listing its values from narrowest
 * to widest.
 */
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{
constexpr SxVectorWidth widest = SxVectorWidth::avx512;

struct Processor
{
    SxVectorWidth width = SxVectorWidth::baseline;
    bool byteShuffles = false;
};

#if defined(__x86_64__) || defined(__i386__)
/** F16C, from the processor's own feature bits: clang's __builtin_cpu_supports
    does not know the name, though GCC's does. */
bool hasHalfFloatConversions() noexcept
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid returns 0 when the processor has no leaf 1; the bit is then not looked at and
    // the answer is false.
    return __get_cpuid (1, &a, &b, &c, &d) != 0 && (c & bit_F16C) != 0;
}
#endif

const Processor& processor() noexcept
{
    static const Processor found = []
    {
        Processor p;
#if defined(__x86_64__) || defined(__i386__)
        // libgcc also checks that the operating system saves the wider registers.
        const bool avx2 = __builtin_cpu_supports ("avx") && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")
                       && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2") && __builtin_cpu_supports ("popcnt")
                       && hasHalfFloatConversions();
        // Built on avx2, so the tiers nest: a processor in the top tier can also run the AVX2
        // loops.
        const bool avx512 = avx2 && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw")
                         && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq")
                         && __builtin_cpu_supports ("avx512cd");
        p.width = avx512 ? SxVectorWidth::avx512 : avx2 ? SxVectorWidth::avx2 : SxVectorWidth::baseline;
        // Kept apart from the width, because a processor can have the whole avx512 tier without
        // VBMI.
        p.byteShuffles = avx512 && __builtin_cpu_supports ("avx512vbmi");
#endif
        return p;
    }();
    return found;
}

/** CORVELLA_MAX_ISA, read once. A value it does not know leaves the processor's tier and
    says so on the error stream: a typing slip must not quietly slow the program down. */
SxVectorWidth capFromEnvironment() noexcept
{
    static const SxVectorWidth cap = []
    {
        const char* text = std::getenv ("CORVELLA_MAX_ISA");
        // Unset and empty both mean no cap.
        if (text == nullptr || *text == 0)
            return widest;
        // Left unset here; it is read only after sxParseVectorWidth has returned true and filled
        // it.
        SxVectorWidth width;
        if (sxParseVectorWidth (text, width))
            return width;
        std::fprintf (stderr, "CORVELLA_MAX_ISA=%s is not one of sse2, avx2, avx512: the vector loops use all the processor has (%s).\n",
                      text, sxVectorWidthName (processor().width));
        return widest;
    }();
    return cap;
}

// Read at start, so the message about a bad value comes before any work.
[[maybe_unused]] const SxVectorWidth capAtStart = capFromEnvironment();

// Lies outside the enumerators, which start at 0, so a limit of baseline is not mistaken for no
// limit.
constexpr int noTestLimit = -1;
std::atomic<int> testLimit { noTestLimit };
} // namespace

SxVectorWidth sxProcessorVectorWidth() noexcept { return processor().width; }

SxVectorWidth sxVectorWidth() noexcept
{
    // Relaxed order is enough: the number stands alone and no other data is published through it.
    const int test = testLimit.load (std::memory_order_relaxed);
    const auto cap = test == noTestLimit ? capFromEnvironment() : (SxVectorWidth) test;
    // An avx2 processor with a cap of avx512 gives avx2; an avx512 processor capped at sse2 gives
    // baseline.
    return std::min (processor().width, cap);
}

bool sxAvx2LoopsRun() noexcept { return sxVectorWidth() >= SxVectorWidth::avx2; }

bool sxAvx512LoopsRun() noexcept { return sxVectorWidth() == SxVectorWidth::avx512; }

bool sxAvx512ByteShufflesRun() noexcept { return processor().byteShuffles && sxAvx512LoopsRun(); }

const char* sxVectorWidthName (SxVectorWidth width) noexcept
{
    switch (width)
    {
        case SxVectorWidth::baseline: return "sse2";
        case SxVectorWidth::avx2:     return "avx2";
        case SxVectorWidth::avx512:   return "avx512";
    }
    // Reached only by a value cast from outside the enumerators.
    return "sse2";
}

bool sxParseVectorWidth (const char* text, SxVectorWidth& width) noexcept
{
    if (text == nullptr)
        return false;
    // Comparing with sxVectorWidthName keeps the accepted and the printed names the same. "AVX2"
    // matches; on no match width is left untouched.
    for (const auto w : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        if (strcasecmp (text, sxVectorWidthName (w)) == 0)
        {
            width = w;
            return true;
        }
    return false;
}

void setVectorWidthLimitForTesting (SxVectorWidth limit) noexcept { testLimit.store ((int) limit, std::memory_order_relaxed); }

void resetVectorWidthLimitForTesting() noexcept { testLimit.store (noTestLimit, std::memory_order_relaxed); }

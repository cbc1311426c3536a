#include "imaging/ProgramRandom.h"
#include "imaging/SxRandom.h"

#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

#if defined(__x86_64__)
 #include <immintrin.h>
 #define SX_RANDOM_VECTORS 1
#endif

namespace
{
struct SharedRandom
{
    std::mutex lock;
    juce::Random generator;
    bool seeded = false;
};

SharedRandom& shared()
{
    static SharedRandom instance;
    return instance;
}

// Mixing constants of the coordinate hash; any fixed odd offsets would do.
constexpr juce::uint32 coordinateMixA1 = 4660, coordinateMixA2 = 18862;
constexpr juce::uint32 coordinateMixB1 = 60138, coordinateMixB2 = 43981;

// Once fixProgramRandom has run: the seed every source starts from.
std::atomic<bool> programRandomFixed { false };
std::atomic<int> programSeed { 0 };

// The fixed sources each start from their own mix of the seed, so that no two
// of them give the same sequence.
enum class Stream : juce::uint64
{
    shared = 1,
    system = 2,
    thread = 3
};

juce::int64 streamSeed (Stream stream) noexcept
{
    // SplitMix64's finaliser over the seed and the stream's number.
    auto z = ((juce::uint64) (juce::uint32) programSeed.load() << 8) + (juce::uint64) stream;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return (juce::int64) (z ^ (z >> 31));
}

/** A generator of the calling thread for a fixed program, started from stream's seed on first use. */
struct ThreadStream
{
    juce::Random generator;
    bool started = false;

    juce::Random& get (Stream stream)
    {
        if (! started)
            restart (stream);
        return generator;
    }
    void restart (Stream stream)
    {
        generator.setSeed (streamSeed (stream));
        started = true;
    }
};

thread_local ThreadStream threadShared, threadSystem;
} // namespace

void seedSharedRandom (int seed)
{
    if (programRandomFixed.load())
    {
        threadShared.generator.setSeed (seed);
        threadShared.started = true;
        return;
    }

    auto& s = shared();
    std::lock_guard<std::mutex> guard (s.lock);
    s.generator.setSeed (seed);
    s.seeded = true;
}

float sharedRandomFloat()
{
    if (programRandomFixed.load())
        return threadShared.get (Stream::shared).nextFloat();

    auto& s = shared();
    std::lock_guard<std::mutex> guard (s.lock);
    if (! s.seeded)
    {
        s.generator.setSeedRandomly();
        s.seeded = true;
    }
    return s.generator.nextFloat();
}

float randomForCoordinate (juce::uint32 a, juce::uint32 b)
{
    const juce::uint32 seed = ((a + coordinateMixA1) * (a + coordinateMixA2))
                            ^ ((b + coordinateMixB1) * (b + coordinateMixB2));
    // A private generator: the value must not depend on, or disturb, anyone else's draws.
    juce::Random generator ((juce::int64) seed);
    return generator.nextFloat();
}

float randomFloat()
{
    if (programRandomFixed.load())
        return threadSystem.get (Stream::system).nextFloat();
    return juce::Random::getSystemRandom().nextFloat();
}

namespace
{
juce::Random& threadGenerator()
{
    thread_local juce::Random generator = []
    {
        juce::Random r;
        if (programRandomFixed.load())
            r.setSeed (streamSeed (Stream::thread));
        else
            r.setSeedRandomly();
        return r;
    }();
    return generator;
}

thread_local juce::uint64 threadDraws = 0;
} // namespace

juce::uint64 threadRandomDrawCount() noexcept
{
    return threadDraws;
}

void seedThreadRandom (int seed)
{
    threadGenerator().setSeed (seed);
}

void fixProgramRandom (int seed)
{
    programSeed = seed;
    programRandomFixed = true;
    // The calling thread may have drawn already: it starts from the seed too.
    threadShared.restart (Stream::shared);
    threadSystem.restart (Stream::system);
    threadGenerator().setSeed (streamSeed (Stream::thread));
}

bool isProgramRandomFixed() noexcept
{
    return programRandomFixed.load();
}

void restartRandomForRender()
{
    if (! programRandomFixed.load())
        return;
    threadGenerator().setSeed (streamSeed (Stream::thread));
    threadSystem.restart (Stream::system);
}

float threadRandomFloat()
{
    ++threadDraws;
    return threadGenerator().nextFloat();
}

void threadRandomFloats (float* out, int count)
{
    auto& generator = threadGenerator();
    threadDraws += (juce::uint64) std::max (count, 0);
    for (int i = 0; i < count; ++i)
        out[i] = generator.nextFloat();
}

namespace
{
// The framework generator's step: state' = (state * multiplier + increment) mod 2^48.
constexpr juce::uint64 lcgMultiplier = 0x5deece66dull, lcgIncrement = 11, lcgMask = 0xffffffffffffull;

/** The state the generator reaches from state after steps draws, in log(steps) time. */
juce::int64 stateAfter (juce::int64 state, juce::uint64 steps) noexcept
{
    // The affine step composed with itself: x -> a x + c, squared while the
    // steps are halved. Arithmetic mod 2^64 keeps everything mod 2^48 right.
    juce::uint64 a = lcgMultiplier, c = lcgIncrement;
    juce::uint64 totalA = 1, totalC = 0;
    for (; steps != 0; steps >>= 1)
    {
        if ((steps & 1) != 0)
        {
            totalA *= a;
            totalC = totalC * a + c;
        }
        c = c * a + c;
        a *= a;
    }
    return (juce::int64) (((juce::uint64) state * totalA + totalC) & lcgMask);
}
} // namespace

namespace
{
constexpr float runScale = (float) std::numeric_limits<juce::uint32>::max() + 1.0f;

#if SX_RANDOM_VECTORS
constexpr int runLanes = 8;
constexpr int runChains = 4; // independent chains of eight lanes hide the multiply's latency
constexpr int runStep = runLanes * runChains;

#define SX_RANDOM_AVX512 __attribute__ ((target ("avx512f,avx512dq,avx512vl")))

/** The floats of eight states: the unsigned 32-bit value under the top 16 bits
    rounded to float, scaled by a power of two (exact), 1 - epsilon where that is 1. */
SX_RANDOM_AVX512 inline void storeDraws (__m512i states, float* out) noexcept
{
    const auto r = _mm256_mul_ps (_mm256_cvtepu32_ps (_mm512_cvtepi64_epi32 (_mm512_srli_epi64 (states, 16))),
                                  _mm256_set1_ps (1.0f / runScale));
    const auto belowOne = _mm256_set1_ps (1.0f - std::numeric_limits<float>::epsilon());
    _mm256_storeu_ps (out, _mm256_blendv_ps (r, belowOne, _mm256_cmp_ps (r, _mm256_set1_ps (1.0f), _CMP_EQ_OQ)));
}

/** The draws of readRun eight at a time: lane l of chain k steps from the
    state after 8 k + l + 1 draws, every lane by 32 draws at once (the step
    composed 32 times is again x -> a x + c mod 2^48). The floats are those of
    the plain loop. Returns how many draws it wrote (a multiple of eight) and
    leaves state after them. */
SX_RANDOM_AVX512 int readRunAvx512 (juce::uint64& state, float* out, int count) noexcept
{
    if (count < runLanes)
        return 0;

    alignas (64) juce::uint64 lanes[runStep];
    auto x = state;
    for (auto& lane : lanes)
    {
        x = (x * lcgMultiplier + lcgIncrement) & lcgMask;
        lane = x;
    }

    juce::uint64 a = 1, c = 0;
    for (int i = 0; i < runStep; ++i)
    {
        a *= lcgMultiplier;
        c = c * lcgMultiplier + lcgIncrement;
    }

    __m512i chains[runChains];
    for (int k = 0; k < runChains; ++k)
        chains[k] = _mm512_load_si512 (lanes + runLanes * k);

    const auto multiplier = _mm512_set1_epi64 ((long long) a), increment = _mm512_set1_epi64 ((long long) c);
    const auto mask = _mm512_set1_epi64 ((long long) lcgMask);
    auto last = chains[0];
    int i = 0;
    for (; i + runStep <= count; i += runStep)
    {
        for (int k = 0; k < runChains; ++k)
            storeDraws (chains[k], out + i + runLanes * k);
        last = chains[runChains - 1];
        for (auto& chain : chains)
            chain = _mm512_and_si512 (_mm512_add_epi64 (_mm512_mullo_epi64 (chain, multiplier), increment), mask);
    }

    // The chains already hold the next groups of eight in order.
    for (int k = 0; k < runChains && i + runLanes <= count; ++k, i += runLanes)
    {
        storeDraws (chains[k], out + i);
        last = chains[k];
    }

    _mm512_store_si512 (lanes, last);
    state = lanes[runLanes - 1];
    return i;
}
#endif
} // namespace

void SxRandomRun::read (juce::int64 first, float* out, int count) const noexcept
{
    if (count <= 0)
        return;

    // The framework generator's nextFloat, inline: its step from the run's
    // state after first draws, the top 32 of 48 bits scaled to [0, 1), and
    // 1 - epsilon where the float rounds up to 1.
    auto state = (juce::uint64) (first > 0 ? stateAfter (start, (juce::uint64) first) : start);
    constexpr float scale = runScale;
    int done = 0;
#if SX_RANDOM_VECTORS
    if (sxAvx512LoopsRun())
        done = readRunAvx512 (state, out, count);
#endif
    for (int i = done; i < count; ++i)
    {
        state = (state * lcgMultiplier + lcgIncrement) & lcgMask;
        const float r = (float) (juce::uint32) (int) (state >> 16) / scale;
        out[i] = r == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : r;
    }
}

SxRandomRun takeThreadRandomRun (juce::int64 count)
{
    auto& generator = threadGenerator();
    SxRandomRun run;
    run.start = generator.getSeed();
    if (count > 0)
    {
        threadDraws += (juce::uint64) count;
        generator.setSeed (stateAfter (run.start, (juce::uint64) count));
    }
    return run;
}

namespace
{
struct DitherSource
{
    std::mutex lock;
    SxRandomSource source;
};

DitherSource& ditherSource()
{
    static DitherSource instance;
    return instance;
}
} // namespace

SxRandomSource getDitherRandomSource()
{
    auto& d = ditherSource();
    std::lock_guard<std::mutex> guard (d.lock);
    if (d.source)
        return d.source;
    return [] { return randomFloat(); };
}

void setDitherRandomSource (SxRandomSource source)
{
    auto& d = ditherSource();
    std::lock_guard<std::mutex> guard (d.lock);
    d.source = std::move (source);
}

void seedDitherRandom (int seed)
{
    auto generator = std::make_shared<juce::Random> (seed);
    setDitherRandomSource ([generator] { return generator->nextFloat(); });
}

#include "imaging/SxRandom.h"

#include <algorithm>
#include <limits>
#include <mutex>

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
} // namespace

void seedSharedRandom (int seed)
{
    auto& s = shared();
    std::lock_guard<std::mutex> guard (s.lock);
    s.generator.setSeed (seed);
    s.seeded = true;
}

float sharedRandomFloat()
{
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
    return juce::Random::getSystemRandom().nextFloat();
}

namespace
{
juce::Random& threadGenerator()
{
    thread_local juce::Random generator = []
    {
        juce::Random r;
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

void SxRandomRun::read (juce::int64 first, float* out, int count) const noexcept
{
    if (count <= 0)
        return;

    // The framework generator's nextFloat, inline: its step from the run's
    // state after first draws, the top 32 of 48 bits scaled to [0, 1), and
    // 1 - epsilon where the float rounds up to 1.
    auto state = (juce::uint64) (first > 0 ? stateAfter (start, (juce::uint64) first) : start);
    constexpr float scale = (float) std::numeric_limits<juce::uint32>::max() + 1.0f;
    for (int i = 0; i < count; ++i)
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

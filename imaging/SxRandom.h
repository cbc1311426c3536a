#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/* The program's random sources.

   - The shared generator is one process-wide juce::Random. Tests seed it with
     seedSharedRandom; otherwise it seeds itself from the clock on first use.
     Calls are serialised by a lock, so a stray caller on another thread cannot
     tear its state; work that draws many values on several threads uses
     threadRandomFloat instead, so one thread's draws never shift another's.
   - randomForCoordinate is a pure function of its two arguments.
   - randomFloat draws from the framework's system generator (message thread). */

/** Seeds the shared generator; every later sharedRandomFloat follows from the seed. */
void seedSharedRandom (int seed);

/** The shared generator's next float in [0, 1) (seeded from the clock when never seeded). */
float sharedRandomFloat();

/** A float in [0, 1) that depends on (a, b) alone. */
float randomForCoordinate (juce::uint32 a, juce::uint32 b);

/** The next float of the framework's system generator. */
float randomFloat();

/** The next float of this thread's own generator (seeded randomly per thread):
    for dithers and other draws made on rendering threads. */
float threadRandomFloat();

/** The source of the draws of dithered tone mappings: randomFloat unless a caller
    (a test, a repeatable batch) installs another. Fetch it once per operation and
    call the copy: swapping the source while an operation runs does not affect it. */
using SxRandomSource = std::function<float()>;
SxRandomSource getDitherRandomSource();
/** Installs a source; null restores randomFloat. */
void setDitherRandomSource (SxRandomSource source);
/** Installs a private generator seeded with seed: the dithers repeat for a seed. */
void seedDitherRandom (int seed);

/** The next count floats of this thread's generator, in order (as count calls
    of threadRandomFloat would give them). */
void threadRandomFloats (float* out, int count);

/** A run of draws of the calling thread's generator, taken at once (the
    generator moves past all of them) and read later, in pieces, on any
    thread: the floats of the run are those count calls of threadRandomFloat
    would have given, in order. */
class SxRandomRun
{
public:
    /** Writes draws [first, first + count) of the run to out. */
    void read (juce::int64 first, float* out, int count) const noexcept;

private:
    friend SxRandomRun takeThreadRandomRun (juce::int64 count);
    juce::int64 start = 0;
};

/** Takes the next count draws of this thread's generator as a run. */
SxRandomRun takeThreadRandomRun (juce::int64 count);

/** How many draws this thread's generator has given so far (single draws and
    runs alike; seeding does not reset it). The difference across a piece of
    work tells whether that work drew anything. */
juce::uint64 threadRandomDrawCount() noexcept;

/** Seeds the calling thread's own generator, so that a render on that thread
    (its grain seed, its dithers) repeats exactly; other threads are unaffected. */
void seedThreadRandom (int seed);

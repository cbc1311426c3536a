// A test run's fixed seed (fixProgramRandom) is process-wide and cannot be
// undone, so each case runs in a child process of its own and reports there.

#include "imaging/ProgramRandom.h"
#include "imaging/SxGrain.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
std::vector<float> draws (float (*source)(), int count)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i)
        out.push_back (source());
    return out;
}

template <typename Work>
auto onOtherThread (Work&& work)
{
    decltype (work()) result {};
    std::thread ([&] { result = work(); }).join();
    return result;
}

/** Film grain the way a render draws it: its seed from the thread's generator. */
std::vector<juce::uint8> renderedGrain()
{
    restartRandomForRender();
    SxImageAlphaByte grain (96, 64);
    generateGrain (grain, 1.5f, 1.0f, (int) (1000.0f * threadRandomFloat()));
    return { grain.pixels, grain.pixels + (size_t) grain.width * (size_t) grain.height };
}

/** Runs check in a child process with the program's random sources fixed to seed. */
void expectInChild (int seed, bool (*check)())
{
    // A child started afresh: one forked from this process would inherit the
    // workers' pool of an earlier test without its threads, and a render in it
    // would wait for them for ever.
    const auto style = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            fixProgramRandom (seed);
            std::_Exit (check() ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
    GTEST_FLAG_SET (death_test_style, style);
}
} // namespace

// Every thread's shared, system and own generator starts from the seed: the
// message thread's draws are those of a run where no worker drew anything.
TEST (ProgramRandom, AWorkersDrawsNeverShiftTheMessageThreadsAndEveryThreadStartsFromTheSeed)
{
    expectInChild (7, []
    {
        const auto first = draws (sharedRandomFloat, 4);
        const auto onWorker = onOtherThread ([] { return draws (sharedRandomFloat, 100); });
        const auto next = draws (sharedRandomFloat, 4);
        const auto systemOnWorker = onOtherThread ([] { return draws (randomFloat, 4); });
        const auto ownOnWorker = onOtherThread ([] { return draws (threadRandomFloat, 4); });

        fixProgramRandom (7); // the calling thread starts again from the seed
        auto alone = draws (sharedRandomFloat, 8);
        const auto system = draws (randomFloat, 4);
        const auto own = draws (threadRandomFloat, 4);
        return std::vector<float> (alone.begin(), alone.begin() + 4) == first
               && std::vector<float> (alone.begin() + 4, alone.end()) == next
               && std::vector<float> (onWorker.begin(), onWorker.begin() + 8) == alone
               && systemOnWorker == system && ownOnWorker == own
               && system != own && std::vector<float> (alone.begin(), alone.begin() + 4) != system;
    });
}

// A render's grain repeats whatever ran before it on its thread and whichever
// thread renders: the generator starts from the seed at every render.
TEST (ProgramRandom, EveryRenderDrawsTheSameGrainOnAnyThreadAfterAnyDraws)
{
    expectInChild (11, []
    {
        const auto first = renderedGrain();
        (void) draws (threadRandomFloat, 1234);
        (void) draws (randomFloat, 77);
        const auto again = renderedGrain();
        const auto elsewhere = onOtherThread ([] { (void) draws (threadRandomFloat, 5); return renderedGrain(); });
        return ! first.empty() && first == again && first == elsewhere;
    });
}

// Another seed, other draws and another grain.
TEST (ProgramRandom, AnotherSeedGivesOtherDrawsAndOtherGrain)
{
    expectInChild (11, []
    {
        const auto shared = draws (sharedRandomFloat, 4);
        const auto grain = renderedGrain();
        fixProgramRandom (12);
        return draws (sharedRandomFloat, 4) != shared && renderedGrain() != grain;
    });
}

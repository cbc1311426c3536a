#pragma once

/* A test run's fixed seed for every random source of SxRandom.h.

   fixProgramRandom makes them all follow from one seed, so a test run shows the
   same pixels every time (the program calls it at start-up when
   CORVELLA_TEST_SEED is set). From then on:
   - the shared generator is one per thread, each starting from the seed, so a
     worker's draws (a style preview building its layers) never shift the
     draws the message thread makes for the user's layers; seedSharedRandom
     reseeds the calling thread's;
   - randomFloat, and through it the dithers' default source, draws from a
     per-thread generator started from the seed instead of the framework's
     clock-seeded one;
   - each thread's own generator starts from the seed, and every render of a
     layer stack starts it from the seed again (restartRandomForRender), so a
     render's grain and dithers depend neither on how many renders ran before
     it nor on the thread it runs on.
   It is not undone; call it before anything draws. */

/** Makes every random source of the process follow from seed. */
void fixProgramRandom (int seed);

/** Whether fixProgramRandom has run. */
bool isProgramRandomFixed() noexcept;

/** Called as a render of a layer stack starts, on its thread: once the sources
    are fixed, this thread's own generator and its randomFloat generator start
    from the seed again; otherwise nothing happens. */
void restartRandomForRender();

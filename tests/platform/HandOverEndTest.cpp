/*
 * Forks a child that calls installInApplication(), sends it endSignal and checks by its wait
 * status that it exited with 175 instead of being killed.
 */
#include "platform/HandOverEnd.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST (HandOverEnd, TheEndSignalEndsAnApplicationThatInstalledItWithTheEndedStatus)
{
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        platform::HandOverEnd::installInApplication();
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (ready[1], &byte, 1);
        for (;;)
            ::pause();
    }
    ::close (ready[1]);
    char byte = 0;
    // The byte comes only after the install, so the signal cannot arrive too early; a child that
    // died before would give 0 here.
    ASSERT_EQ (::read (ready[0], &byte, 1), 1);
    ::close (ready[0]);

    ASSERT_EQ (::kill (child, platform::HandOverEnd::endSignal), 0);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status)) << "ended by a signal instead";
    EXPECT_EQ (WEXITSTATUS (status), 175);
}

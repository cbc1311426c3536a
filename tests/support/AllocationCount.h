#pragma once

namespace testsupport
{
/** The bytes asked of operator new (every form but the aligned ones) on this
    thread since it started: a count of the work a reader does in strings,
    elements and containers that processor time, which other work on the
    machine changes, cannot give. A string appended to piece by piece asks for
    all it holds again at each growth. Linking this in (by calling it) replaces
    operator new and delete in the test program with counting ones over malloc
    and free, which the sanitizers still watch. */
long long bytesAllocatedOnThisThread() noexcept;
/** The blocks asked of operator new on this thread since it started. */
long long allocationsOnThisThread() noexcept;
} // namespace testsupport

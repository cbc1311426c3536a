#pragma once

namespace testsupport
{
/** The bytes zlib's inflate produced on this thread since it started (take a
    difference), whichever library called it: libpng inflating rows or a text
    chunk, libtiff a strip, JUCE or our own readers a stream. Counted where zlib
    does the work, by a test-only inflate in front of the system's, which every
    library in the test program reaches through the dynamic linker once this is
    linked in (by calling it). */
long long bytesInflatedOnThisThread() noexcept;
} // namespace testsupport

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

/** Bytes gathered piece by piece into room that doubles and is kept once made,
    so a text of n pieces costs n copies of its pieces, not of what came before.
    The XML readers pass every character event of a file through one, millions
    of them in a large file, so it stays a few plain steps even in an
    unoptimised build. */
class ByteRun
{
public:
    ByteRun() = default;
    ~ByteRun() { delete[] bytes; }
    ByteRun (const ByteRun&) = delete;
    ByteRun& operator= (const ByteRun&) = delete;

    void append (const char* data, size_t size)
    {
        if (size > room - used)
            grow (used + size);
        std::memcpy (bytes + used, data, size);
        used += size;
    }

    /** Never null, so the bytes can be handed on even when there are none. */
    char* data() const noexcept { return bytes; }
    size_t size() const noexcept { return used; }
    /** Keeps the room: the next run is gathered where this one was. */
    void clear() noexcept { used = 0; }

private:
    // Through operator new, as strings are, so the tests' count of bytes a reader
    // asks for sees this room too.
    void grow (size_t needed)
    {
        room = std::max (needed, room * 2);
        auto* larger = new char[room];
        std::memcpy (larger, bytes, used);
        delete[] bytes;
        bytes = larger;
    }

    // A plain pointer: in an unoptimised build each look through a smart one is
    // several calls, and this is looked through for every character event.
    size_t used = 0, room = 256;
    char* bytes = new char[room]; // after room, which sizes it
};

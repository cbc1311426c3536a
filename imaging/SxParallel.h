#pragma once

#include <functional>
#include <type_traits>
#include <utility>

/** A borrowed callable taking (firstRow, endRow): two words, no allocation, so
    a brush move that splits its box into bands allocates nothing. It names a
    callable that must outlive the call it is passed to. */
class SxRowsWork
{
public:
    template <class Work, std::enable_if_t<! std::is_same_v<std::decay_t<Work>, SxRowsWork>, int> = 0>
    SxRowsWork (Work&& work) noexcept // NOLINT: converts from any callable, as std::function does
        : object ((void*) std::addressof (work)),
          call ([] (void* o, int first, int end) { (*static_cast<std::remove_reference_t<Work>*> (o)) (first, end); })
    {
    }

    void operator() (int firstRow, int endRow) const { call (object, firstRow, endRow); }

private:
    void* object;
    void (*call) (void*, int, int);
};

/** Runs work (firstRow, endRow) over bands of rows 0..numRows - 1 on up to
    getNumCpusCached() threads and returns when all bands are done. Every band
    must compute its rows from the inputs alone (never from another band's
    output), so the bytes written are the same whatever the processor count.
    Small jobs stay on the calling thread. The bands are claimed from a job
    kept on the caller's stack: no call allocates. */
void sxParallelRows (int numRows, int minRowsPerBand, SxRowsWork work);

/** Work-sized bands for a box of rows rowPixels wide: the rows a band needs to hold at
    least minPixelsPerBand pixels, and never fewer than minRowsPerBand. Handing a band to
    another thread costs about as much as blending some tens of thousands of pixels, so a
    brush-sized box split by row count alone would run slower on more processors. */
int sxRowsPerBand (int rowPixels, int minPixelsPerBand, int minRowsPerBand) noexcept;

/** The pixels a band of an interactive box (a brush move's dab, its blend and the
    stack's render of the touched box) holds at least. */
constexpr int sxBoxPixelsPerBand = 40000;

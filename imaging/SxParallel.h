#pragma once

#include <functional>

/** Runs work (firstRow, endRow) over bands of rows 0..numRows - 1 on up to
    getNumCpusCached() threads and returns when all bands are done. Every band
    must compute its rows from the inputs alone (never from another band's
    output), so the bytes written are the same whatever the processor count.
    Small jobs stay on the calling thread. */
void sxParallelRows (int numRows, int minRowsPerBand, const std::function<void (int firstRow, int endRow)>& work);

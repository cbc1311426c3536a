#pragma once

/** Whether floatBoxFourRows runs here: the processor has AVX2 and the vector width is
    not capped below it. */
bool floatBoxFourRowsAvailable() noexcept;

/** Four output rows of the float box blur at once, one row a lane of AVX2 doubles, each
    lane taking exactly the double steps the one-row loop takes, so the floats are the
    same. current holds the column sums of the row before the first (with copyFirst,
    of the first row itself) and is left holding those of the fourth; leaving[k] and
    entering[k] are the source rows leaving and entering the window of row k (null when
    outside the plane); rowCount[k] the rows that window holds; first and last the
    window's offsets; columns is scratch for 4 w doubles. Writes out[k][left .. right]. */
void floatBoxFourRows (double* current, const float* const* leaving, const float* const* entering, bool copyFirst, int w,
                       float* const* out, const long long* rowCount, int left, int right, int first, int last,
                       double* columns) noexcept;

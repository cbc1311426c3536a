#pragma once

/** The widest vector loops this processor runs; every width gives the same bytes.
    The build targets baseline x86-64 (SSE2); wider loops are chosen at run time. */
enum class SxVectorWidth
{
    baseline, // SSE2, or plain C++ off x86
    avx,
    avx512
};

SxVectorWidth sxVectorWidth() noexcept;

/** True where the eight-lane integer loops may run: the processor has AVX2 and the
    width is not held to baseline. */
bool sxAvx2LoopsRun() noexcept;

/** Caps the width the loops may use (tests run every width against the plain loops);
    baseline .. avx512, where avx512 means whatever the processor has. */
void setVectorWidthLimitForTesting (SxVectorWidth limit) noexcept;

#pragma once

/** The widest tier of vector loops that may run; every tier gives the same bytes.
    The build targets baseline x86-64 (SSE2); the wider loops are chosen at run time,
    through this header alone, so that one switch caps them all:
    CORVELLA_MAX_ISA=sse2|avx2|avx512, read once at start. */
enum class SxVectorWidth
{
    baseline, // SSE2, or plain C++ off x86
    avx2,     // AVX2 with FMA, BMI1/2, POPCNT and F16C (x86-64-v3)
    avx512,   // AVX-512 F, BW, VL, DQ and CD (x86-64-v4)
};

/** The tier the loops use: the processor's, capped by CORVELLA_MAX_ISA (or by a test). */
SxVectorWidth sxVectorWidth() noexcept;

/** True where the eight-lane (AVX2 tier) loops may run. */
bool sxAvx2LoopsRun() noexcept;

/** True where the sixteen-lane (AVX-512 tier) loops may run. */
bool sxAvx512LoopsRun() noexcept;

/** True where the AVX-512 loops that permute bytes across the register (VBMI) may run. */
bool sxAvx512ByteShufflesRun() noexcept;

/** The widest tier this processor has, whatever the cap. */
SxVectorWidth sxProcessorVectorWidth() noexcept;

/** "sse2", "avx2" or "avx512": the names CORVELLA_MAX_ISA takes. */
const char* sxVectorWidthName (SxVectorWidth width) noexcept;

/** Reads a CORVELLA_MAX_ISA value (case aside); false for anything else. */
bool sxParseVectorWidth (const char* text, SxVectorWidth& width) noexcept;

/** Sets the cap in place of CORVELLA_MAX_ISA's until reset (tests run each tier
    against the plain loops); the processor still bounds it. */
void setVectorWidthLimitForTesting (SxVectorWidth limit) noexcept;

/** Back to the cap CORVELLA_MAX_ISA set at start. */
void resetVectorWidthLimitForTesting() noexcept;

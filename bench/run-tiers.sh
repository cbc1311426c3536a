#!/usr/bin/env bash
# Runs the benchmark binary once per vector tier this processor has (sse2, avx2,
# avx512), our loops capped with CORVELLA_MAX_ISA and OpenCV's with
# OPENCV_CPU_DISABLE, so that each side of a pair runs the same tier.
#   bench/run-tiers.sh [--tiers "avx2 sse2"] [benchmark arguments...]
# e.g. bench/run-tiers.sh --benchmark_filter='lab(Ours|OpenCV)/' --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
binary=${CORVELLA_BENCH_BINARY:-$root/build/bench/bench/corvella_bench}

tiers=
if [ "${1:-}" = --tiers ]; then
    tiers=$2
    shift 2
fi
if [ -z "$tiers" ]; then
    flags=$(grep -m 1 '^flags' /proc/cpuinfo)
    tiers=sse2
    has() { [[ " $flags " == *" $1 "* ]]; }
    if has avx2 && has fma && has bmi2; then tiers="$tiers avx2"; fi
    if has avx512f && has avx512bw && has avx512vl && has avx512dq && has avx512cd; then tiers="$tiers avx512"; fi
fi

# OpenCV's names for what lies above each tier (its dispatched levels and their parts).
avx512_names=AVX512F,AVX512BW,AVX512CD,AVX512DQ,AVX512VL,AVX512-COMMON,AVX512-SKX,AVX512-CLX,AVX512-CNL,AVX512-ICL,AVX512-KNL,AVX512-KNM
avx2_names=SSE3,SSSE3,SSE4.1,POPCNT,SSE4.2,FP16,AVX,AVX2,FMA3

for tier in $tiers; do
    case $tier in
        sse2) disable=$avx2_names,$avx512_names ;;
        avx2) disable=$avx512_names ;;
        avx512) disable= ;;
        *) echo "unknown tier $tier (sse2, avx2, avx512)" >&2; exit 2 ;;
    esac
    echo "=== tier $tier ===" >&2
    CORVELLA_MAX_ISA=$tier OPENCV_CPU_DISABLE=$disable "$binary" "$@"
done

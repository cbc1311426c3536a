#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then
# configures and builds one build tree.
#   scripts/setup.sh release   -> build/release (the application)
#   scripts/setup.sh test      -> build/test (tests, with ASan and UBSan)
#   scripts/setup.sh tsan      -> build/tsan (tests, with ThreadSanitizer)
set -euo pipefail
kind=${1:-release}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
    juce-modules-source
    libjpeg-dev libturbojpeg0-dev libpng-dev zlib1g-dev libtiff-dev libcurl4-gnutls-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    cimg-dev libpotrace-dev libimagequant-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox xdotool
    fonts-dejavu-core
)

# The drawing tests measure against glm's matrices and Clipper's polygon intersection.
[ "$kind" = test ] && packages+=(libglm-dev libpolyclipping-dev)
# The EXIF writer tests make their JPEG files with ImageMagick and exiftool and check the results with exiftool.
[ "$kind" = test ] && packages+=(imagemagick libimage-exiftool-perl)

# The ThreadSanitizer build compiles the same tests as the test build.
[ "$kind" = tsan ] && packages+=(libglm-dev libpolyclipping-dev libopencv-imgproc-dev libopencv-contrib-dev)

# The benchmarks compare with OpenCV in the same run; only bench builds need it.
[ "$kind" = bench ] && packages+=(libopencv-dev)
# The tracing benchmark also times the potrace command line on the same bitmap.
[ "$kind" = bench ] && packages+=(potrace)
# Test builds check some filters against OpenCV's.
[ "$kind" = test ] && packages+=(libopencv-imgproc-dev libopencv-contrib-dev)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
case "$kind" in
    release)
        dir="$root/build/release"
        flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_TESTS=OFF) ;;
    test)
        dir="$root/build/test"
        flags=(-DCMAKE_BUILD_TYPE=Debug -DCORVELLA_SANITIZE=ON -DCORVELLA_TESTS=ON) ;;
    tsan)
        dir="$root/build/tsan"
        flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_TSAN=ON -DCORVELLA_TESTS=ON) ;;
    bench)
        dir="$root/build/bench"
        flags=(-DCMAKE_BUILD_TYPE=Release -DCORVELLA_TESTS=OFF -DCORVELLA_BENCH=ON) ;;
    fuzz)
        dir="$root/build/fuzz"
        flags=(-DCMAKE_BUILD_TYPE=Debug -DCORVELLA_TESTS=OFF -DCORVELLA_FUZZ=ON
               -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    *) echo "usage: $0 release|test|tsan|bench|fuzz" >&2; exit 2 ;;
esac

echo "Building $kind in $dir (the first build takes a while)..." >&2
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" --parallel "$jobs" -- -k 0 >"$dir/build.log" 2>&1 || {
    grep -E 'error|Error|FAILED' -m 40 "$dir/build.log" >&2
    echo "Build failed; the whole log is $dir/build.log" >&2
    exit 1
}

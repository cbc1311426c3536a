#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then
# configures and builds one build tree.
#   scripts/setup.sh release   -> build/release (the application)
#   scripts/setup.sh test      -> build/test (tests, with ASan and UBSan)
#   scripts/setup.sh tsan      -> build/tsan (tests, with ThreadSanitizer)
#   scripts/setup.sh fuzz      -> build/fuzz (the fuzz targets only, clang and libFuzzer)
#   scripts/setup.sh packages  -> installs what every tree of the test run needs, builds nothing
set -euo pipefail
kind=${1:-release}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld
    juce-modules-source
    libjpeg-dev libturbojpeg0-dev libpng-dev zlib1g-dev libtiff-dev libcurl4-gnutls-dev libexpat1-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    cimg-dev libpotrace-dev libimagequant-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox xdotool
    fonts-dejavu-core
)

# What the tests need beyond the program; the ThreadSanitizer build compiles the same tests.
if [ "$kind" = test ] || [ "$kind" = tsan ] || [ "$kind" = packages ]; then
    # The drawing tests measure against glm's matrices and Clipper's polygon intersection.
    packages+=(libglm-dev libpolyclipping-dev)
    # Some filters are checked against OpenCV's.
    packages+=(libopencv-imgproc-dev libopencv-contrib-dev)
    # Written files are checked with ImageMagick (identify, resolution and opacity) and
    # exiftool (the EXIF writer); the plug-in's wait-window tests read window properties with xprop.
    # PIL and libtiff's tiffcp write some of the TIFF photographs the reader must open.
    packages+=(imagemagick libimage-exiftool-perl x11-utils python3-pil libtiff-tools)
    # The online features are tested against a local web server made with cpp-httplib.
    packages+=(libcpp-httplib-dev)
fi

# The benchmarks compare with OpenCV in the same run; only bench builds need it.
[ "$kind" = bench ] && packages+=(libopencv-dev)
# The tracing benchmark also times the potrace command line on the same bitmap.
[ "$kind" = bench ] && packages+=(potrace)

# Another package manager (an update, unattended-upgrades) may hold the package
# locks for minutes; we wait for it rather than fail, up to this many seconds.
lock_timeout=${CORVELLA_PACKAGE_LOCK_TIMEOUT:-900}
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock)

package_lock_holder() {
    command -v lslocks >/dev/null 2>&1 || return 1
    local held
    held=$(lslocks -n -o PATH,PID 2>/dev/null) || return 1
    local lock
    for lock in "${package_locks[@]}"; do
        local line
        line=$(grep -m 1 -E "^$lock[[:space:]]" <<<"$held") && { echo "${line##* }"; return 0; }
    done
    return 1
}

wait_for_package_locks() {
    local waited=0 holder told=
    while holder=$(package_lock_holder); do
        if [ -z "$told" ]; then
            echo "Waiting for another package manager to finish (process $holder holds the package lock; giving up after ${lock_timeout}s)..." >&2
            told=1
        fi
        if [ "$waited" -ge "$lock_timeout" ]; then
            echo "The package lock is still held after ${lock_timeout}s; run this again when the other package manager has finished." >&2
            exit 1
        fi
        sleep 1
        waited=$((waited + 1))
    done
    [ -n "$told" ] && echo "The package lock is free; going on." >&2
    return 0
}

# One query for the whole list: a start with nothing to install stays quick.
missing=()
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
for p in "${packages[@]}"; do
    grep -qx "$p install ok installed" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    wait_for_package_locks
    # apt waits as well, for a lock taken between our look and its start.
    apt_lock=(-o "DPkg::Lock::Timeout=$lock_timeout")
    "${sudo_cmd[@]}" apt-get "${apt_lock[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${apt_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ "$kind" = packages ] && exit 0

jobs=$(nproc 2>/dev/null || echo 2)
build_targets=()
case "$kind" in
    release)
        dir="$root/build/release"
        flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_TESTS=OFF) ;;
    test)
        dir="$root/build/test"
        # Line tables only: the sanitizers' reports keep their files and lines, and
        # compiling and linking cost about a third less than with full debug information.
        flags=(-DCMAKE_BUILD_TYPE=Debug -DCORVELLA_SANITIZE=ON -DCORVELLA_TESTS=ON
               -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1) ;;
    tsan)
        dir="$root/build/tsan"
        # -O1 with line tables only: the reports keep their file and line, and the
        # build, which is most of this step's time, is cheaper than at -O2 -g.
        flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_TSAN=ON -DCORVELLA_TESTS=ON
               "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
        # Only the suites that run threads (tests/CMakeLists.txt).
        build_targets=(corvella_tsan_tests) ;;
    bench)
        dir="$root/build/bench"
        flags=(-DCMAKE_BUILD_TYPE=Release -DCORVELLA_TESTS=OFF -DCORVELLA_BENCH=ON) ;;
    fuzz)
        dir="$root/build/fuzz"
        flags=(-DCMAKE_BUILD_TYPE=Debug -DCORVELLA_TESTS=OFF -DCORVELLA_FUZZ=ON
               -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
               -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
        build_targets=(corvella_fuzz_targets) ;;
    *) echo "usage: $0 release|test|tsan|bench|fuzz|packages" >&2; exit 2 ;;
esac

if [ ! -f "$dir/build.ninja" ]; then
    echo "Configuring $kind in $dir..." >&2
    cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
# Quiet when there is nothing to build; otherwise one progress line (a line
# per tenth of the work when the output is not a terminal). The whole output
# goes to build.log.
progress() {
    awk -v kind="$kind" -v dir="$dir" -v tty="$1" -v first="$2" '
        # Every run re-checks the globbed source folders first; that is no build.
        /Re-checking globbed directories/ { next }
        match($0, /^\[[0-9]+\/[0-9]+\]/) {
            split(substr($0, 2, RLENGTH - 2), n, "/")
            if (! started) { printf "Building %s in %s%s...\n", kind, dir, (first ? " (the first build takes a while)" : "") > "/dev/stderr"; started = 1 }
            step = int(n[1] * 10 / n[2])
            if (tty) printf "\r  %d of %d steps", n[1], n[2] > "/dev/stderr"
            else if (step > shown) { printf "  %d of %d steps\n", n[1], n[2] > "/dev/stderr"; shown = step }
            fflush("/dev/stderr")
        }
        END { if (started && tty) printf "\n" > "/dev/stderr" }'
}
tty=0 first=0
[ -t 2 ] && tty=1
[ -f "$dir/.ninja_log" ] || first=1
set +o pipefail
ninja -C "$dir" -j "$jobs" -k 0 "${build_targets[@]}" 2>&1 | tee "$dir/build.log" | progress "$tty" "$first"
status=${PIPESTATUS[0]}
set -o pipefail
if [ "$status" -ne 0 ]; then
    grep -E 'error|Error|FAILED' -m 40 "$dir/build.log" >&2
    echo "Build failed; the whole log is $dir/build.log" >&2
    exit 1
fi

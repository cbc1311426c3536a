#!/usr/bin/env bash
# scripts/check-sources.sh on small trees: each guarded call outside its place
# is listed with its file and line and fails the check; the same calls in their
# places, in comments, and the allowed folders pass.
set -uo pipefail
script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-sources.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
expect() { # expect <what> <status> <output> <status wanted> [lines that must appear...]
    local what=$1 status=$2 output=$3 wanted=$4
    shift 4
    if [ "$status" -ne "$wanted" ]; then
        echo "FAIL $what: status $status, wanted $wanted"; echo "$output"; failures=$((failures + 1)); return
    fi
    for line in "$@"; do
        if ! grep -qF -- "$line" <<<"$output"; then
            echo "FAIL $what: no line '$line' in:"; echo "$output"; failures=$((failures + 1))
        fi
    done
    echo "ok   $what"
}

mkdir -p "$tree"/{core,platform,app,tests/core,fuzz,imaging}
cat >"$tree/core/SafeXml.cpp" <<'X'
auto x = juce::parseXML (text);
X
cat >"$tree/platform/WorkingFolder.cpp" <<'X'
auto f = juce::File::getCurrentWorkingDirectory();
X
cat >"$tree/platform/StrictUtf8.cpp" <<'X'
return juce::String::fromUTF8 (data, length);
X
cat >"$tree/tests/core/ReaderTest.cpp" <<'X'
auto xml = juce::parseXML ("<a/>");
auto s = juce::String::fromUTF8 ("gr\xc3\xbcn");
X
cat >"$tree/fuzz/ReaderFuzz.cpp" <<'X'
juce::XmlDocument doc (text);
X
cat >"$tree/app/Reader.cpp" <<'X'
// juce::parseXML is not used here, nor String::fromUTF8, nor #pragma GCC target
/* getCurrentWorkingDirectory */
int plain = 0;
X
output=$(CORVELLA_CHECK_ROOT="$tree" bash "$script" 2>&1); status=$?
expect "calls in their places pass" "$status" "$output" 0

cat >"$tree/app/Bad.cpp" <<'X'
int a = 0;
auto xml = juce::parseXML (text);
juce::XmlDocument document (text);
auto here = juce::File::getCurrentWorkingDirectory();
auto s = juce::String::fromUTF8 (bytes, size);
X
cat >"$tree/imaging/Lanes.cpp" <<'X'
#pragma GCC push_options
#pragma GCC target("avx2")
X
output=$(CORVELLA_CHECK_ROOT="$tree" bash "$script" 2>&1); status=$?
expect "calls outside their places fail with their lines" "$status" "$output" 1 \
    "app/Bad.cpp:2:" "app/Bad.cpp:3:" "app/Bad.cpp:4:" "app/Bad.cpp:5:" "imaging/Lanes.cpp:2:"
if grep -q "app/Bad.cpp:1:\|Lanes.cpp:1:\|Reader.cpp" <<<"$output"; then
    echo "FAIL lines that break no rule were listed:"; echo "$output"; failures=$((failures + 1))
fi

# The layering: a layer that includes a workspace header (or the application's)
# fails with its line; the workspace including the layers, an include in a
# comment and a look-alike name pass.
rm -f "$tree/app/Bad.cpp" "$tree/imaging/Lanes.cpp"
mkdir -p "$tree"/{layers/stack,workspace/view}
cat >"$tree/workspace/view/View.cpp" <<'X'
#include "layers/stack/Layer.h"
#include "kit/SxComponent.h"
X
cat >"$tree/layers/stack/Layer.cpp" <<'X'
#include "layers/stack/Layer.h"
// #include "workspace/layerlist/LayerItem.h" went behind LayerWidgets
#include "layers/workspaceless/Thing.h"
X
output=$(CORVELLA_CHECK_ROOT="$tree" bash "$script" 2>&1); status=$?
expect "includes down the areas pass" "$status" "$output" 0
cat >"$tree/layers/stack/Tool.cpp" <<'X'
#include "layers/stack/Layer.h"
#include "workspace/tools/SxBrushLineTool.h"
  #  include <app/GenericAppComponent.h>
X
output=$(CORVELLA_CHECK_ROOT="$tree" bash "$script" 2>&1); status=$?
expect "a layer including a workspace or application header fails with its lines" "$status" "$output" 1 \
    "layers/stack/Tool.cpp:2:" "layers/stack/Tool.cpp:3:"
if grep -q "Tool.cpp:1:\|Layer.cpp\|View.cpp" <<<"$output"; then
    echo "FAIL lines that break no rule were listed:"; echo "$output"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "check-sources: every case as expected" || echo "check-sources: $failures cases wrong"
exit $((failures > 0))

#!/usr/bin/env bash
# Refuses sources that call the JUCE 7.0.5 functions known to fail on outside
# input, or that switch instruction sets in a way clang ignores:
#   - juce::parseXML / XmlDocument outside core/SafeXml* (and tests, benchmarks
#     and fuzz targets): they hang or read past the end on hostile XML;
#   - File::getCurrentWorkingDirectory outside platform/: it decodes the folder's
#     name unchecked (platform/WorkingFolder.h gives the folder);
#   - String::fromUTF8 outside the strict text layer (platform/StrictUtf8.cpp,
#     core/StrictUtf8.cpp, core/SafeXml.cpp) and tests: it corrupts the heap on
#     malformed UTF-8;
#   - #pragma GCC target: clang ignores it (use function target attributes);
#   - an include of a higher area's header (platform <- core <- imaging <- kit
#     <- layers <- workspace <- app; filters and drawing on imaging; the plug-in
#     on platform alone): the include roots refuse it in the build too.
# Prints every offending line as file:line: text and exits 1 when there is one.
# Comment lines are not read.
set -uo pipefail
# CORVELLA_CHECK_ROOT points it at another tree (its own test does).
root=${CORVELLA_CHECK_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.c' '*.cc' '*.inc' '*.mm')
else
    mapfile -t sources < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \
        -o -name '*.c' -o -name '*.cc' -o -name '*.inc' -o -name '*.mm' \) -print | sed 's|^\./||')
fi

failed=0

# check DESCRIPTION REGEX ALLOWED [ONLY]: prints the lines of every source not
# matching the ALLOWED path pattern (an extended regex on the path), and matching
# ONLY when given, that match REGEX.
check() {
    local description=$1 pattern=$2 allowed=$3 only=${4:-} hits
    local files=()
    for f in "${sources[@]}"; do
        [[ -n "$allowed" && "$f" =~ $allowed ]] && continue
        [[ -n "$only" && ! "$f" =~ $only ]] && continue
        files+=("$f")
    done
    [ ${#files[@]} -eq 0 ] && return
    hits=$(grep -nE -H -- "$pattern" "${files[@]}" 2>/dev/null | grep -vE '^[^:]+:[0-9]+:[[:space:]]*(//|/\*|\*)' || true)
    if [ -n "$hits" ]; then
        echo "check-sources: $description" >&2
        echo "$hits" >&2
        failed=1
    fi
}

check "XML read outside core/SafeXml (parse through core/SafeXml.h):" \
    '(\bparseXML|\bXmlDocument\b)' '^(core/SafeXml[^/]*|tests/.*|bench/.*|fuzz/.*)$'
check "working folder outside platform/ (use platform::workingFolder):" \
    'getCurrentWorkingDirectory' '^platform/'
# The text layer: platform/StrictUtf8.cpp and core's face of it, and the XML
# door core/SafeXml.cpp, whose calls each follow its own isStrictUtf8 check.
check "String::fromUTF8 outside the strict text layer (use platform/StrictUtf8.h):" \
    'fromUTF8[[:space:]]*\(' '^(platform/StrictUtf8\.cpp|core/StrictUtf8\.cpp|core/SafeXml\.cpp|tests/.*)$'
check "#pragma GCC target (clang ignores it; use function target attributes):" \
    '#[[:space:]]*pragma[[:space:]]+GCC[[:space:]]+target' ''

# check_layering AREA HIGHER: the sources of AREA/ include no header of the
# areas HIGHER (alternatives of an extended regex).
check_layering() {
    check "$1/ includes a header of a higher area (declare what it needs as an interface in $1/):" \
        "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($2)/" '' "^$1/"
}
check_layering platform 'core|imaging|kit|layers|workspace|app|filters|drawing|plugin'
check_layering core 'imaging|kit|layers|workspace|app|filters|drawing|plugin'
check_layering imaging 'kit|layers|workspace|app|filters|drawing|plugin'
check_layering filters 'kit|layers|workspace|app|drawing|plugin'
check_layering drawing 'kit|layers|workspace|app|plugin'
check_layering kit 'layers|workspace|app|plugin'
check_layering layers 'workspace|app|plugin'
check_layering workspace 'app|plugin'
check_layering plugin 'core|imaging|kit|layers|workspace|app|filters|drawing'

if [ "$failed" -ne 0 ]; then
    echo "check-sources: failed" >&2
    exit 1
fi
echo "check-sources: ${#sources[@]} files checked, no guarded call outside its place"

#!/usr/bin/env bash
# Turns the frames of a crash report (a ".crash" file from the crash-dump
# folder) into function names and source lines, for developers.
#   scripts/symbolise-crash.sh <report.crash>
# Each frame's address is looked up in the report's own copy of the memory map,
# so the program and libraries are found by their full paths and load
# addresses; the binaries on this machine must be the ones that crashed (built
# with -g for file and line). Needs addr2line (binutils).
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 <report.crash>" >&2
    exit 2
fi
command -v addr2line >/dev/null || { echo "$0: addr2line (binutils) is needed" >&2; exit 1; }
report=$1

# The mappings of files: start, end, file offset, path.
starts=() ends=() offsets=() paths=()
while read -r range _ offset _ _ path; do
    [[ "$path" == /* ]] || continue
    starts+=($((16#${range%-*}))) ends+=($((16#${range#*-}))) offsets+=($((16#$offset))) paths+=("$path")
done < <(sed -n '/^maps:$/,/^end$/p' "$report" | sed '1d;$d')

# symbolise ADDRESS LABEL ADJUST: ADJUST is 1 for return addresses, whose
# call instruction lies just before them.
symbolise() {
    local address=$1 label=$2 adjust=$3 i
    for i in "${!starts[@]}"; do
        if (( address >= starts[i] && address < ends[i] )); then
            local relative=$(( address - starts[i] + offsets[i] - adjust ))
            printf '%-6s %s\n' "$label" "$(addr2line -f -C -p -e "${paths[i]}" "$(printf '0x%x' "$relative")" 2>/dev/null) [${paths[i]##*/}]"
            return
        fi
    done
    printf '%-6s 0x%x (in no mapped file)\n' "$label" "$address"
}

sed -n '1,/^frames:$/p' "$report" | grep -E '^(signal|code|address):' || true
if rip=$(grep -m1 -E '^(rip|pc): 0x' "$report"); then
    symbolise $((16#${rip##*0x})) "fault" 0
fi
n=0
while read -r line; do
    if [[ "$line" =~ \[0x([0-9a-fA-F]+)\] ]]; then
        symbolise $((16#${BASH_REMATCH[1]})) "#$n" 1
        n=$((n + 1))
    fi
done < <(sed -n '/^frames:$/,/^maps:$/p' "$report" | sed '1d;$d')

#!/usr/bin/env bash
# Start-up of pQZ against a minimal Qt 6 Widgets program (bench/startup_minimal.cpp: one
# 331 x 394 window with one label), in a private Xvfb. Both run in turns, several rounds; each
# run is measured by bench/startup_probe from exec to the first painted window, with the
# processor time and the resident memory at that moment. Prints the medians and their ratios.
# Usage: bench/startup.sh [ROUNDS [PROGRAM]]: 21 rounds and the built pQZ unless given (another
# build of pQZ, for a before-and-after); the build folder is build/ or $QZ_BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD_DIR:-$root/build}
rounds=${1:-21}
measured=${2:-$build/ui/qt/pQZ}

if [[ ! -f $build/CMakeCache.txt ]]; then
    (cd "$root" && cmake --preset default -B "$build") >/dev/null
fi
cmake --build "$build" --parallel 2 --target pQZ startup_minimal startup_probe >/dev/null || {
    echo "bench/startup.sh: the build failed; scripts/install-deps.sh installs what it needs" >&2
    exit 1
}

# shellcheck source=../scripts/lib/session.sh
source "$root/scripts/lib/session.sh"
start_x
export XDG_RUNTIME_DIR="$session_dir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

declare -A program=([minimal]="$build/bench/startup_minimal" [pQZ]="$measured")
results="$session_dir/results"
probe() {
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 bounded 60 "the start of $1" \
        "$build/bench/startup_probe" "${program[$1]}" \
        2>>"$session_dir/probe.log" ||
        session_fail "$1 did not show its window (see $session_dir/probe.log)"
}

# One run each first, so the font cache and the shared libraries are warm for both.
probe minimal >/dev/null
probe pQZ >/dev/null
for ((round = 0; round < rounds; round++)); do
    # Alternating who goes first spreads a drift of the machine's load over both.
    if ((round % 2 == 0)); then order=(minimal pQZ); else order=(pQZ minimal); fi
    for name in "${order[@]}"; do
        echo "$name $(probe "$name")" >>"$results"
    done
done

median() { # program, column of the probe's line (1-based)
    awk -v name="$1" -v column="$(($2 + 1))" '$1 == name { print $column }' "$results" |
        sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "medians of $rounds interleaved runs each"
printf '%-26s %10s %10s %7s %s\n' "" minimal pQZ ratio goal
report() { # label, column, goal ratio (or empty)
    local minimal qz
    minimal=$(median minimal "$2")
    qz=$(median pQZ "$2")
    awk -v label="$1" -v a="$minimal" -v b="$qz" -v goal="$3" 'BEGIN {
        ratio = b / a
        verdict = goal == "" ? "" : (ratio <= goal ? "<= " goal ", met" : "> " goal ", missed")
        printf "%-26s %10.1f %10.1f %7.2f %s\n", label, a, b, ratio, verdict
    }'
}
report "window mapped (ms)" 1 ""
report "window painted (ms)" 2 1.2
report "processor time (ms)" 3 ""
report "resident memory (KiB)" 4 1.25
report "peak resident (KiB)" 5 ""

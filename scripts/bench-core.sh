#!/usr/bin/env bash
# What the software extended type costs: the largest single value (nine of each die at 200)
# and the largest distribution (nine of each die up to 100), each as the window's click,
# in the x87 build (build-core/, tests/web/window_reference), the software build (preset
# soft, build-soft/, the same program) and the site's own core.wasm under node
# (bench/core_wasm_time.js). The three run in turns, ROUNDS times, all pinned to one core
# (QZ_BENCH_CPU, the last one unless given); each turn gives the median of a few clicks.
# Prints each build's median over the rounds, then the lines "soft/x87 = R" and
# "wasm/x87 = R" under each case, and the machine's load. Judges no time; fails only when
# a build is missing or the three show different texts.
# Usage: scripts/bench-core.sh [ROUNDS]   (9 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}
cpu=${QZ_BENCH_CPU:-$(($(nproc) - 1))}
clicks=5

scripts/install-packages.sh util-linux cmake g++ libgtest-dev libcli11-dev nodejs >/dev/null
for preset in core soft; do
    folder=build-$preset
    [[ -f $folder/CMakeCache.txt ]] || cmake --preset "$preset" >/dev/null
    cmake --build "$folder" --parallel "$(nproc)" --target window_reference >/dev/null
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! site=$(scripts/build-site.sh 2>"$work/site.log") || [[ ! -f $site/core.wasm ]]; then
    tail -n 30 "$work/site.log" >&2
    echo "bench-core: the site's core.wasm did not build" >&2
    exit 1
fi

declare -A last_events
dice=(set:udw4=9 set:udw6=9 set:udw8=9 set:udw10=9 set:udw12=9 set:udw20=9)
last_events=([single]="set:udS=200 click:btncalc" [distribution]="set:udmax=100 click:btndraw")
builds=(x87 soft wasm)
run() { # build events...: the label's text, then the median milliseconds
    local build=$1
    shift
    case $build in
    x87) taskset -c "$cpu" build-core/tests/web/window_reference --time "$clicks" "$@" ;;
    soft) taskset -c "$cpu" build-soft/tests/web/window_reference --time "$clicks" "$@" ;;
    # The optimising compiler at once: pinned to a busy core, node's background tier-up can
    # miss the warm-up clicks, and the quick code is several times slower.
    wasm) taskset -c "$cpu" node --no-liftoff bench/core_wasm_time.js "$site/core.js" \
        --time "$clicks" "$@" ;;
    esac
}

status=0
for _ in $(seq 1 "$rounds"); do
    for case in single distribution; do
        read -ra last <<<"${last_events[$case]}"
        for build in "${builds[@]}"; do
            mapfile -t out < <(run "$build" "${dice[@]}" "${last[@]}" || echo failed)
            if ((${#out[@]} != 2)) || [[ ! ${out[1]} =~ ^[0-9]+\.[0-9]+$ ]]; then
                echo "bench-core: the $build build's $case click failed: ${out[*]}" >&2
                exit 1
            fi
            echo "${out[1]}" >>"$work/$case.$build"
            echo "${out[0]}" >"$work/$case.$build.label"
        done
    done
done

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for case in single distribution; do
    if [[ $case == single ]]; then
        echo "single value, nine of each die at 200 (medians of $rounds rounds, CPU $cpu):"
    else
        echo "distribution, nine of each die up to 100 (medians of $rounds rounds, CPU $cpu):"
    fi
    declare -A ms=()
    for build in "${builds[@]}"; do
        ms[$build]=$(median "$work/$case.$build")
        printf '  %-4s %9.3f ms\n' "$build" "${ms[$build]}"
        if ! cmp -s "$work/$case.x87.label" "$work/$case.$build.label"; then
            echo "  $build shows \"$(cat "$work/$case.$build.label")\"," \
                "x87 \"$(cat "$work/$case.x87.label")\"" >&2
            status=1
        fi
    done
    awk -v s="${ms[soft]}" -v w="${ms[wasm]}" -v x="${ms[x87]}" \
        'BEGIN { printf "soft/x87 = %.2f\nwasm/x87 = %.2f\n", s / x, w / x }'
    unset ms
done
echo "load: $(uptime | sed 's/.*load average: //')"
exit "$status"

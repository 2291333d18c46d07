#!/usr/bin/env bash
# Start-up of pQZ.exe under wine against a minimal Win32 program (bench/win32_startup_minimal.cpp:
# one window of the same client size with one label, built the same way: MinGW, static,
# stripped), in one private Xvfb and one wine prefix. Both run in turns, several rounds; each
# run is timed from its start to its window being visible on the X server. Prints the medians
# and their ratio. Then the largest "Einzelwert" (nine of each die at 200) in pQZ.exe, from
# the click to the buttons' return (bench/win32_click_probe.cpp), beside the same click in
# the native x87 build (build-core/'s window_reference). Usage: bench/win32_startup.sh
# [ROUNDS [pQZ.exe]]: 15 rounds and the package's pQZ.exe (scripts/package-windows.sh)
# unless given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-15}
measured=${2:-$(cd "$root" && scripts/package-windows.sh | head -n1)}

# shellcheck source=../scripts/lib/session.sh
source "$root/scripts/lib/session.sh"
# shellcheck source=../scripts/lib/win32_session.sh
source "$root/scripts/lib/win32_session.sh"
start_x
trap 'stop_wine; session_cleanup' EXIT
minimal=$session_dir/minimal.exe
x86_64-w64-mingw32-g++-posix -O2 -municode -mwindows -static -s \
    "$root/bench/win32_startup_minimal.cpp" -o "$minimal"
# The click probe reads the control table, which names the version from the build's header.
probe=$session_dir/click_probe.exe
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -DUNICODE -D_UNICODE -I"$root" \
    -I"$(dirname "$(dirname "$(dirname "$measured")")")/version" \
    "$root/bench/win32_click_probe.cpp" -static -o "$probe"
start_wine_prefix

run_once() { # program title: milliseconds from the start to the visible window
    local begin end pid
    begin=$(date +%s%N)
    wine "$1" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do
        sleep 0.005
    done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The next start finds no window of this one.
    while xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do sleep 0.01; done
    echo $(((end - begin) / 1000000))
}

# One start each first: wine loads its own libraries into the cache.
run_once "$minimal" '^Minimal$' >/dev/null
run_once "$measured" '^Wahrscheinlichkeitsrechner' >/dev/null
: >"$session_dir/minimal.ms"
: >"$session_dir/pQZ.ms"
for _ in $(seq 1 "$rounds"); do
    run_once "$minimal" '^Minimal$' >>"$session_dir/minimal.ms"
    run_once "$measured" '^Wahrscheinlichkeitsrechner' >>"$session_dir/pQZ.ms"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m=$(median "$session_dir/minimal.ms")
p=$(median "$session_dir/pQZ.ms")
echo "minimal Win32 window: median $m ms to a visible window ($rounds runs)"
echo "pQZ.exe:              median $p ms to a visible window ($rounds runs)"
awk -v m="$m" -v p="$p" 'BEGIN { printf "ratio pQZ.exe / minimal: %.2f\n", p / m }'

# The largest single value: pQZ.exe computes in the software type, the native build in the x87.
wine "$measured" >/dev/null 2>&1 &
program=$!
windows_ms=$(wine "$probe" 15 2>&1 | tr -d '\r' | tail -n1)
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
(cd "$root" && { [[ -f build-core/CMakeCache.txt ]] || cmake --preset core >/dev/null; } &&
    cmake --build build-core --target window_reference >/dev/null)
native_ms=$("$root/build-core/tests/web/window_reference" --time 15 set:udw4=9 set:udw6=9 \
    set:udw8=9 set:udw10=9 set:udw12=9 set:udw20=9 set:udS=200 click:btncalc | tail -n1)
echo "Einzelwert, nine of each die at 200, click to the buttons' return:" \
    "pQZ.exe under wine $windows_ms ms, native (x87) $native_ms ms"
awk -v w="$windows_ms" -v n="$native_ms" 'BEGIN { printf "ratio pQZ.exe / native: %.2f\n", w / n }'

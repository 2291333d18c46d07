#!/usr/bin/env bash
# The Quick start on a new machine: makes a minimal Debian 12 root (mmdebstrap --variant=minbase,
# nothing but apt) from this machine's Debian sources, clones the project into /root/qz there
# (a folder only root may enter), runs scripts/run.sh with the display of an Xvfb of this
# machine until the window shows, closes it, then runs scripts/test.sh; prints the time of
# each and whether it passed. Both run on QZ_CORES cores (2 unless set, as in CI) by taskset.
# Downloads a Debian root and everything the scripts install, so not part of CI. Needs root
# (chroot and mounts), mmdebstrap, Xvfb and xdotool.
# --window-only stops after the window. Usage: scripts/check-new-machine.sh [--window-only]
# [COMMIT]   (default: HEAD)
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
window_only=false
if [[ ${1:-} == --window-only ]]; then
    window_only=true
    shift
fi
commit=$(git -C "$project" rev-parse --verify "${1:-HEAD}^{commit}")
cores=${QZ_CORES:-2}
window_bound=${QZ_WINDOW_BOUND:-1800} # seconds for scripts/run.sh to show the window
test_bound=${QZ_TEST_BOUND:-10800}    # seconds for scripts/test.sh
[[ $(id -u) -eq 0 ]] || { echo "check-new-machine: needs root (chroot)" >&2; exit 1; }
"$project/scripts/install-packages.sh" mmdebstrap xvfb xdotool

# Under /var/tmp: a Debian root and its builds are too large for a /tmp in memory.
work=$(mktemp -d /var/tmp/qz-new-machine.XXXXXX)
target=$work/root
mounts=()
xvfb_pid=""
run_pid=""
cleanup() {
    [[ -z $run_pid ]] || kill -- "-$run_pid" 2>/dev/null || true
    [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" || true; done
    [[ -n ${QZ_KEEP_ROOT:-} ]] || rm -rf --one-file-system "$work"
}
trap cleanup EXIT
say() { echo "check-new-machine: $*"; }

# --- The root: Debian's essential packages and apt, from the sources this machine uses --------
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -s $file ]] && grep -q '^[^#]' "$file" && sources+=("$file")
done
((${#sources[@]})) || { echo "no Debian sources in /etc/apt" >&2; exit 1; }
say "making a minbase bookworm root from ${sources[*]}"
started=$SECONDS
mmdebstrap --quiet --variant=minbase bookworm "$target" "${sources[@]}"
say "root made in $((SECONDS - started)) s: $(du -sxm "$target" | cut -f1) MB"
cp /etc/resolv.conf "$target/etc/resolv.conf"
for place in proc sys dev dev/pts; do
    mount --bind "/$place" "$target/$place"
    mounts+=("$target/$place")
done

git clone --quiet --no-checkout "$project" "$target/root/qz"
git -C "$target/root/qz" checkout --quiet "$commit"
chmod 0700 "$target/root"
say "cloned $(git -C "$project" log -1 --format='%h %s' "$commit") into /root/qz" \
    "(/root: $(stat -c %a "$target/root"))"

# The command that runs its arguments in the root's clone as root, on the first $cores cores,
# in a session of its own, with a new user's environment (no locale set).
cpus=0-$((cores - 1))
in_root() { # sets command
    command=(setsid taskset -c "$cpus" chroot "$target" /usr/bin/env -i HOME=/root TERM=dumb
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
        ${DISPLAY:+"DISPLAY=$DISPLAY"} /bin/bash -c "cd /root/qz && $*")
}

# --- scripts/run.sh until the window shows ------------------------------------------------------
# The display of an Xvfb here: its abstract socket is reachable from the root as well.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 150); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# The machine's load: the cores are pinned, not reserved.
load() { cut -d' ' -f1-3 /proc/loadavg; }
say "scripts/run.sh on $cores cores (taskset -c $cpus of $(nproc)), load average $(load)"
started=$SECONDS
in_root scripts/run.sh
"${command[@]}" >"$work/run.log" 2>&1 &
run_pid=$! # setsid started as a background job: its pid names the session's process group
run_result=FAILED
# Polled once a second: the window, and the first compiler line (installs and configuring done).
window=""
build_started=""
while ((SECONDS - started < window_bound)) && kill -0 "$run_pid" 2>/dev/null; do
    if [[ -z $build_started ]] && grep -q '^\[ *[0-9]*%\] Building' "$work/run.log"; then
        build_started=$((SECONDS - started))
    fi
    window=$(xdotool search --onlyvisible --name "Wahrscheinlichkeitsrechner" 2>/dev/null |
        head -n1) || true
    [[ -z $window ]] || break
    sleep 1
done
run_seconds=$((SECONDS - started))
if [[ -n $window ]]; then
    run_result=passed
    say "the window after $run_seconds s (installs and configuring ${build_started:-?} s," \
        "the build and the start after them); closing it"
else
    say "no window within $run_seconds s; the end of the log:"
    tail -n 30 "$work/run.log"
fi
# No window manager to ask: the program ends on SIGTERM like on a session's end.
kill -TERM -- "-$run_pid" 2>/dev/null || true
wait "$run_pid" 2>/dev/null || true
run_pid=""
grep -E '^Installing:' "$work/run.log" | sed 's/^/  run.sh /' || true
installed_mb=$(du -sxm "$target" | cut -f1)
if $window_only; then
    printf '  scripts/run.sh   %-6s window after %4d s (installs and configuring %s s) on %d cores\n' \
        "$run_result" "$run_seconds" "${build_started:-?}" "$cores"
    echo "  load average at the end: $(load)"
    [[ $run_result == passed ]]
    exit
fi

# --- scripts/test.sh ----------------------------------------------------------------------------
unset DISPLAY
say "scripts/test.sh on $cores cores, load average $(load)"
started=$SECONDS
test_result=passed
in_root timeout "$test_bound" scripts/test.sh
"${command[@]}" >"$work/test.log" 2>&1 || test_result=FAILED
test_seconds=$((SECONDS - started))
summary=$(grep -E 'tests passed|tests failed' "$work/test.log" | tail -n1) || true
if [[ $test_result != passed ]]; then
    grep -A40 'The following tests FAILED' "$work/test.log" || tail -n 40 "$work/test.log"
fi
logs=${QZ_LOG_DIR:-/tmp}
cp "$work/run.log" "$logs/qz-new-machine-run.log"
cp "$work/test.log" "$logs/qz-new-machine-test.log"
say "logs: $logs/qz-new-machine-run.log, $logs/qz-new-machine-test.log"

echo
echo "A new Debian 12 root (minbase), the clone in /root/qz (mode 0700), $cores cores:"
printf '  scripts/run.sh   %-6s window after %4d s (installs and configuring %s s; root after it: %d MB)\n' \
    "$run_result" "$run_seconds" "${build_started:-?}" "$installed_mb"
printf '  scripts/test.sh  %-6s %4d s%s\n' "$test_result" "$test_seconds" \
    "${summary:+ ($summary)}"
echo "  load average at the end: $(load)"
[[ $run_result == passed && $test_result == passed ]]

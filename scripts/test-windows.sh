#!/usr/bin/env bash
# The Windows program under wine64 and Xvfb: packs pQZ.exe (scripts/package-windows.sh, in
# build-mingw/qz when scripts/test-platforms.sh made it), then runs its end-to-end test at
# 100 %, the scaled window at 200 % and the installer silently. Installs what is missing
# first. Screenshots go to build-windows-shots/. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
started=$SECONDS
say() {
    printf 'test-windows [%3d s]: %s\n' "$((SECONDS - started))" "$*"
}

"$root/scripts/install-packages.sh" wine wine64 fonts-wine xvfb xdotool x11-utils \
    x11-xkb-utils imagemagick locales cmake g++ libcli11-dev libgtest-dev
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

mapfile -t packed < <(scripts/package-windows.sh)
exe=${packed[0]}
installer=${packed[2]}
say "packed $(du -k "$exe" | cut -f1) KiB pQZ.exe, $(du -k "$installer" | cut -f1) KiB installer"

# The export is compared with the native qzcalc, the chart with the room's pixels
# (tests/win32/chart_pixels): from the README's build when there is one.
native=build
if [[ ! -f build/CMakeCache.txt ]]; then
    native=build-native
    cmake --preset native >/dev/null
fi
cmake --build "$native" --parallel "$(nproc)" --target qzcalc chart_pixels chart_cases \
    >/dev/null
qzcalc=$native/cli/qzcalc
mkdir -p "$root/build-windows-shots"
"$native/tests/win32/chart_pixels" 10 20 152 100 >"$root/build-windows-shots/chart-expected.txt"
export QZ_EXPECTED_CHART=$root/build-windows-shots/chart-expected.txt

shots=$root/build-windows-shots
mkdir -p "$shots"
failures=()
say "end-to-end test at 100 %"
tests/e2e/win32_e2e_test.sh "$exe" "$qzcalc" "$native/tests/support/chart_cases" "$shots" ||
    failures+=("end-to-end test")
say "the window at 200 %"
QZ_DPI=192 tests/e2e/win32_scaled_test.sh "$exe" "$shots/pQZ-win32-192.png" ||
    failures+=("200 %")
say "the installer"
tests/e2e/win32_installer_test.sh "$installer" || failures+=("installer")
if ((${#failures[@]})); then
    say "FAILED: ${failures[*]}"
    exit 1
fi
say "pQZ.exe, its window at 100 % and 200 % and its installer work under wine"

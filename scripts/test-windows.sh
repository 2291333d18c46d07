#!/usr/bin/env bash
# The Windows program under wine64 and Xvfb: packs pQZ.exe (scripts/package-windows.sh, in
# build-mingw/qz when scripts/test-platforms.sh made it), then runs its end-to-end test at
# 100 %, the scaled window at 200 %, its look and what assistive technology reads at 100 %,
# 150 % and 200 % and under a high-contrast scheme, and the installer with and without a
# running copy and as an upgrade of an install in another folder. Installs what is missing
# first. Screenshots go to build-windows-shots/.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
started=$SECONDS
say() {
    printf 'test-windows [%3d s]: %s\n' "$((SECONDS - started))" "$*"
}

"$root/scripts/install-packages.sh" wine wine64 fonts-wine xvfb xdotool x11-utils \
    x11-xkb-utils imagemagick locales cmake ninja-build ccache g++ libcli11-dev libgtest-dev
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

mapfile -t packed < <(scripts/package-windows.sh)
exe=${packed[0]}
installer=${packed[2]}
say "packed $(du -k "$exe" | cut -f1) KiB pQZ.exe, $(du -k "$installer" | cut -f1) KiB installer"
# What assistive technology reads of the running program (tests/win32/accessible_probe.cpp).
build_dir=${exe%/ui/win32/pQZ.exe}
probe=$build_dir/tests/win32/accessible_probe.exe
if ! cmake --build "$build_dir" --target accessible_probe >/dev/null 2>&1; then
    # A build without the tests (scripts/package-windows.sh's own): the probe alone.
    probe=$build_dir/accessible_probe.exe
    # window/controls.h names the version, from the header the build writes.
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -DUNICODE -D_UNICODE \
        -I"$root" -I"$build_dir/version" \
        tests/win32/accessible_probe.cpp -static -loleacc -loleaut32 -lole32 -o "$probe"
fi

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
for dpi in 96 144 192; do
    say "the look at $dpi dpi"
    QZ_DPI=$dpi tests/e2e/win32_look_test.sh "$exe" "$probe" || failures+=("look at $dpi dpi")
done
say "the look under high contrast"
QZ_HIGH_CONTRAST=1 tests/e2e/win32_look_test.sh "$exe" "$probe" || failures+=("high contrast")
say "the installer"
tests/e2e/win32_installer_test.sh "$installer" || failures+=("installer")
if ((${#failures[@]})); then
    say "FAILED: ${failures[*]}"
    exit 1
fi
say "pQZ.exe, its window at 100 %, 150 % and 200 % and under high contrast, and its installer work under wine"

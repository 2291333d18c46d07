#!/usr/bin/env bash
# Builds the core, qzcalc and the core tests without Qt three more ways and proves that they
# compute the same bits as the native build:
#   build-core/     the native reference: x86_64, x87 extended type (as scripts/test-core.sh)
#   build-soft/     x86_64 with the software extended type (QZ_SOFT_EXTENDED=ON)
#   build-aarch64/  64-bit ARM Linux, cross-compiled, run under qemu-aarch64 (its long
#                   double has 113 bits, so the build takes the software type by itself)
#   build-mingw/    Windows x86_64 with MinGW-w64 and QZ_SOFT_EXTENDED=ON (the type an MSVC
#                   build takes), run under wine
#   build-web/qz/   WebAssembly with emscripten (scripts/build-web.sh), run under node
# Each build runs its tests; then qzcalc's tables, distributions and single values of random
# pools are compared byte for byte with the native build's, and under wine the export's
# error messages are checked. Exits non-zero on any failure or difference.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
started=$SECONDS

say() {
    printf 'test-platforms [%3d s]: %s\n' "$((SECONDS - started))" "$*"
}

# --- What the cross builds need, installed when missing --------------------------------------
packages=(
    cmake ninja-build ccache g++ libgtest-dev googletest libcli11-dev
    g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user
    g++-mingw-w64-x86-64-posix wine wine64
    emscripten nodejs node-acorn
)
"$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" "${packages[@]}"
# The German locale gives the tables their ",".
"$(dirname "${BASH_SOURCE[0]}")/install-locales.sh"
installed=$SECONDS

# --- Builds -----------------------------------------------------------------------------------
# Each build by its preset (CMakePresets.json); QZ_WERROR=ON (as in CI) makes the project's
# warnings errors here too.

# GoogleTest from Debian's sources, built once per target with the target's toolchain.
# By Ninja, through ccache where it is installed, as the presets build.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
build_googletest() { # folder toolchain
    local folder=$1 toolchain=$2
    if [[ ! -f $folder/googletest-install/lib/cmake/GTest/GTestConfig.cmake ]]; then
        say "building GoogleTest into $folder"
        cmake -G Ninja "${launcher[@]}" -S /usr/src/googletest -B "$folder/googletest" \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
            -DCMAKE_INSTALL_PREFIX="$root/$folder/googletest-install" >/dev/null
        cmake --build "$folder/googletest" --parallel "$jobs" --target install >/dev/null
    fi
}

build_core() { # preset folder
    local preset=$1 folder=$2
    say "building $folder"
    cmake --preset "$preset" >/dev/null
    cmake --build "$folder" --parallel "$jobs" >/dev/null
}

# The native reference, never the developer's build/ (whose options may be anything): the
# preset of scripts/test-core.sh, so that CI builds it once for both.
build_core core build-core
native=(build-core/cli/qzcalc)

build_core soft build-soft

# The presets aarch64 and mingw take GoogleTest from these folders.
build_googletest build-aarch64 "$root/cmake/toolchains/aarch64-linux-gnu.cmake"
build_core aarch64 build-aarch64/qz

build_googletest build-mingw "$root/cmake/toolchains/mingw-w64-x86_64.cmake"
build_core mingw build-mingw/qz
mkdir -p build-web
say "building build-web/qz"
if ! scripts/build-web.sh >/dev/null 2>build-web/build.log; then
    tail -n 40 build-web/build.log
    exit 1
fi
built=$SECONDS

# --- Wine: a prefix of its own, no display, one server for all runs ----------------------------
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qz-platforms.XXXXXX")
# shellcheck source=lib/wine-env.sh
source "$root/scripts/lib/wine-env.sh" "$scratch/wine"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
say "creating a wine prefix"
mkdir "$WINEPREFIX"
# One server for the whole run, started before the prefix is made: every start of a program
# then takes a fraction of a second instead of several.
wineserver -p
if ! wineboot -i >"$scratch/wineboot.log" 2>&1; then
    cat "$scratch/wineboot.log"
    say "wine could not create its prefix"
    exit 1
fi

soft=(build-soft/cli/qzcalc)
aarch64=(qemu-aarch64 /usr/aarch64-linux-gnu/lib/ld-linux-aarch64.so.1
    --library-path /usr/aarch64-linux-gnu/lib build-aarch64/qz/cli/qzcalc)
windows=(wine build-mingw/qz/cli/qzcalc.exe)
web=(node build-web/qz/cli/qzcalc.js)

failures=()

# --- Tests of each build -------------------------------------------------------------------------
for folder in build-soft build-aarch64/qz build-mingw/qz build-web/qz; do
    say "running the tests of $folder"
    if ! ctest --test-dir "$folder" --parallel "$jobs" --output-on-failure --timeout 600 >"$scratch/ctest.log" 2>&1; then
        cat "$scratch/ctest.log"
        failures+=("tests of $folder")
    fi
done

# --- The same bytes as the native build ----------------------------------------------------------
# Every command of the comparison, one per line: the locale, then qzcalc's arguments.
commands=$scratch/commands
{
    echo "de_DE.UTF-8 table --max 100"
    echo "C table --max 100"
    for step in $(seq 3 50); do
        echo "C distribution --step $step --max 100 --hex"
    done
    echo "C single --dice 9,9,9,9,9,9 --threshold 200 --hex"
    echo "C single --dice 0,0,0,0,0,0 --threshold 0 --decimal-separator ,"
    RANDOM=20240610 # the same pools on every run
    for _ in $(seq 1 40); do
        dice="$((RANDOM % 10)),$((RANDOM % 10)),$((RANDOM % 10)),$((RANDOM % 10)),$((RANDOM % 10)),$((RANDOM % 10))"
        threshold=$((RANDOM % 201))
        echo "C single --dice $dice --threshold $threshold --hex"
        echo "C single --dice $dice --threshold $threshold --decimal-separator ,"
    done
    for _ in $(seq 1 6); do
        dice="$((RANDOM % 10)),$((RANDOM % 10)),$((RANDOM % 10)),$((RANDOM % 10)),$((RANDOM % 10)),$((RANDOM % 10))"
        echo "C distribution --dice $dice --max 100 --decimal-separator ,"
    done
} >"$commands"

run_commands() { # list runner...: each command's output and exit status, in one stream
    local list=$1 locale args status
    shift
    while read -r locale args; do
        echo "== $args"
        status=0
        # shellcheck disable=SC2086 # the arguments are words without spaces
        LC_ALL=$locale "$@" $args </dev/null || status=$?
        echo "== status $status"
    done <"$list"
}

outputs() { # name parts runner...: every command's output, the list split into parts run at once
    local name=$1 parts=$2 part
    shift 2
    split -n "l/$parts" -d "$commands" "$scratch/$name.part."
    for part in "$scratch/$name.part."??; do
        run_commands "$part" "$@" >"$part.out" &
    done
    wait
    cat "$scratch/$name.part."??.out >"$scratch/$name.out"
}

say "comparing $(wc -l <"$commands") outputs with the native build"
outputs native "$jobs" "${native[@]}"
outputs soft "$jobs" "${soft[@]}"
outputs aarch64 "$jobs" "${aarch64[@]}"
# One at a time: each wine program writes its locale's settings into the prefix's registry
# as it starts, and reads its separator back from there, so a program started at the same
# time under another locale could hand it the wrong one.
outputs windows 1 "${windows[@]}"
outputs web "$jobs" "${web[@]}"
for platform in soft aarch64 windows web; do
    if ! cmp -s "$scratch/native.out" "$scratch/$platform.out"; then
        # The first command whose output differs, and both outputs' beginnings.
        line=$(cmp "$scratch/native.out" "$scratch/$platform.out" | awk '{print $NF}' || true)
        say "$platform differs from the native build from line ${line:-?}, in the output of" \
            "$(head -n "${line:-1}" "$scratch/$platform.out" | grep '^== ' | tail -n 1)"
        diff "$scratch/native.out" "$scratch/$platform.out" | cut -c1-160 | head -n 12 || true
        failures+=("outputs of $platform")
    fi
done

# --- The export under wine: the file itself and the German messages -------------------------------
check() { # description expected actual
    if [[ $2 != "$3" ]]; then
        say "$1: expected $(printf %q "$2"), got $(printf %q "$3")"
        failures+=("$1")
    fi
}
exports=$scratch/exports
mkdir "$exports"
winpath() {
    winepath -w "$1" 2>/dev/null
}
export_run() { # path: status and standard error of a Windows export to path
    local status=0
    "${windows[@]}" distribution --step 10 --max 20 --decimal-separator , \
        --output "$(winpath "$1")" 2>"$scratch/err" >/dev/null || status=$?
    printf '%s %s' "$status" "$(cat "$scratch/err")"
}
"${native[@]}" distribution --step 10 --max 20 --decimal-separator , --output "$exports/native.xls"
check "Windows export" "0 " "$(export_run "$exports/windows.xls")"
cmp -s "$exports/native.xls" "$exports/windows.xls" || failures+=("Windows export file")
check "Windows export into a missing folder" "1 qzcalc: Ungültiger Dateiname" \
    "$(export_run "$exports/missing/verteilung.xls")"
[[ ! -e $exports/missing ]] || failures+=("Windows export created the missing folder")
printf 'old' >"$exports/read-only.xls"
chmod a-w "$exports/read-only.xls"
check "Windows export over a read-only file" "1 qzcalc: Dateizugriff verweigert" \
    "$(export_run "$exports/read-only.xls")"
check "read-only file after the export" "old" "$(cat "$exports/read-only.xls")"

say "install $((installed - started)) s, builds $((built - installed)) s, checks $((SECONDS - built)) s"
if ((${#failures[@]})); then
    say "FAILED: ${failures[*]}"
    exit 1
fi
say "x86_64 soft, aarch64, Windows and WebAssembly give the native build's bytes"

#!/usr/bin/env bash
# The loop to run while working: checks what changed since the branch left main (the commits
# since the merge base, the checkout's own changes and its new files) and nothing else:
#   1. clang-format of the changed C++ files, shellcheck of the changed shell scripts,
#      ESLint of the changed JavaScript;
#   2. clang-tidy of the changed C++ (scripts/check-tidy.sh FILE...: a source with the build
#      that compiles it, the Windows and WebAssembly ones too; a header through a source that
#      includes it);
#   3. in build/ (preset default), the tests of the rooms the changes touch, built and run by
#      their ctest labels (tests/CMakeLists.txt), without the long ones (label long); any
#      C++ change also runs room_layers. A change to the build's own files runs all of them.
# Every step runs; the last line names those that failed. .ci/run checks everything else
# (the end-to-end tests, the other builds, the sanitizers).
# Usage: scripts/check-fast.sh [BASE]   (the branch to compare with: main unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
base_ref=${1:-main}
build=build
jobs=$(nproc)
started=$SECONDS
say() {
    printf 'check-fast [%3d s]: %s\n' "$((SECONDS - started))" "$*"
}
failures=()

base=$(git merge-base HEAD "$base_ref") || {
    echo "check-fast: no common commit with $base_ref" >&2
    exit 2
}
# Deleted files count for the rooms they leave; only existing ones are checked.
mapfile -t changed < <({
    git diff --name-only "$base"
    git ls-files --others --exclude-standard
} | sort -u)
present=()
for file in "${changed[@]}"; do
    [[ -f $file && ! -L $file ]] && present+=("$file")
done
if ((${#changed[@]} == 0)); then
    say "nothing changed against $base_ref"
    exit 0
fi
say "${#changed[@]} files changed against $base_ref ($(git rev-parse --short "$base"))"

# --- 1. Format, shell scripts, JavaScript ---------------------------------------------------
cxx=()
scripts=()
javascript=()
for file in "${present[@]}"; do
    first=""
    IFS= read -r first <"$file" || true
    case $file in
    *.cpp | *.h) cxx+=("$file") ;;
    *.js | *.mjs | *.cjs) javascript+=("$file") ;;
    *.sh) scripts+=("$file") ;;
    *)
        if [[ $first =~ ^#!.*[/\ ](ba|da|k)?sh(\ |$) ]] || grep -q '^# shellcheck shell=' "$file"; then
            scripts+=("$file")
        fi
        ;;
    esac
done
if ((${#cxx[@]})); then
    clang-format --dry-run --Werror "${cxx[@]}" || failures+=(format)
fi
if ((${#scripts[@]})); then
    scripts/install-packages.sh shellcheck
    shellcheck "${scripts[@]}" || failures+=(shellcheck)
fi
if ((${#javascript[@]})); then
    scripts/check-eslint.sh "${javascript[@]}" || failures+=(eslint)
fi
say "format, shellcheck, eslint: ${#cxx[@]} C++ files, ${#scripts[@]} scripts, ${#javascript[@]} JavaScript files"

# --- 2. clang-tidy ---------------------------------------------------------------------------
if ((${#cxx[@]})); then
    scripts/check-tidy.sh "${cxx[@]}" | tail -n 40 || failures+=(tidy)
    say "clang-tidy done"
fi

# --- 3. The rooms' tests --------------------------------------------------------------------
if [[ ! -f $build/build.ninja ]]; then
    say "no build in $build/: building everything first (scripts/build.sh)"
    scripts/build.sh >/dev/null
fi
# The labels and test lists as the changed CMakeLists say (ninja configures again if they did).
cmake --build "$build" --target build.ninja >/dev/null
# The label of a tests/ folder is the one its CTestTestfile carries.
folder_label() {
    sed -n 's/^set_directory_properties(PROPERTIES LABELS "\([^"]*\)")$/\1/p' \
        "$build/tests/$1/CTestTestfile.cmake" 2>/dev/null | head -n1
}
declare -A labels=()
everything=""
notes=()
# The labels the tests carry: a room's label is its folder's name ("window", "ui/qt").
declare -A known_labels=()
while read -r label; do
    known_labels[$label]=1
done < <(ctest --test-dir "$build" --print-labels | sed -n 's/^  //p')
for file in "${changed[@]}"; do
    room=${file%%/*}
    [[ $room != ui ]] || room=$(cut -d/ -f1-2 <<<"$file")
    case $file in
    tests/support/* | CMakeLists.txt | CMakePresets.json | cmake/toolchains/* | cmake/*.in | \
        cmake/HostHeaders.cmake | cmake/Rooms.cmake)
        everything=yes ;;
    cmake/layers.txt | cmake/CheckLayers.cmake) labels[layers]=1 ;;
    data/*) labels[ui/qt]=1 ;;
    bench/*) labels[bench]=1 ;;
    ui/web/* | tests/web/*) notes+=("the page in a browser: scripts/test-web.sh") ;;
    tests/*/*)
        label=$(folder_label "$(cut -d/ -f2 <<<"$file")")
        [[ -z $label ]] || labels[$label]=1
        ;;
    *)
        [[ -z ${known_labels[$room]:-} ]] || labels[$room]=1
        [[ $room != ui/win32 ]] || notes+=("pQZ.exe under wine: scripts/test-windows.sh")
        ;;
    esac
    case $file in
    *.cpp | *.h | *.inc | */CMakeLists.txt) labels[layers]=1 ;;
    esac
done
if ((${#notes[@]})); then
    printf '%s\n' "${notes[@]}" | sort -u | sed 's/^/check-fast: not run here: /'
fi

if [[ -n $everything ]]; then
    say "the build's own files changed: building all, running every test but the long ones"
    if cmake --build "$build" --parallel "$jobs" >/dev/null; then
        ctest --test-dir "$build" -LE '^long$' --parallel "$jobs" --output-on-failure \
            --timeout 300 | tail -n 30 || failures+=(tests)
    else
        cmake --build "$build" --parallel 1 2>&1 | grep -v '^\[' | tail -n 40 || true
        failures+=(build)
    fi
elif ((${#labels[@]})); then
    if [[ -n ${labels[bench]:-} ]]; then
        unset 'labels[bench]'
        cmake --build "$build" --parallel "$jobs" >/dev/null || failures+=(build)
    fi
    wanted=$(printf '%s\n' "${!labels[@]}" | sort | paste -sd'|')
    regex="^($wanted)\$"
    # What the tests run: the build's files among their commands and arguments.
    mapfile -t targets < <(ctest --test-dir "$build" -N --show-only=json-v1 -L "$regex" \
        -LE '^long$' | python3 -c '
import json, os, sys
build = os.path.realpath(sys.argv[1])
seen = set()
for test in json.load(sys.stdin).get("tests", []):
    for word in test.get("command", []):
        path = os.path.realpath(word)
        if path.startswith(build + os.sep) and path not in seen:
            seen.add(path)
            print(os.path.relpath(path, build))
' "$build")
    mapfile -t known < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*\): .*/\1/p')
    declare -A outputs=()
    for output in "${known[@]}"; do
        outputs[$output]=1
    done
    build_targets=()
    for target in "${targets[@]}"; do
        [[ -n ${outputs[$target]:-} ]] && build_targets+=("$target")
    done
    say "rooms ${wanted//|/, }: building ${#build_targets[@]} programs"
    if ((${#build_targets[@]} == 0)) || cmake --build "$build" --parallel "$jobs" \
        --target "${build_targets[@]}" >"$build/check-fast-build.log" 2>&1; then
        say "running the tests labelled ${wanted//|/, }"
        ctest --test-dir "$build" -L "$regex" -LE '^long$' --parallel "$jobs" \
            --output-on-failure --timeout 300 >"$build/check-fast-tests.log" 2>&1 ||
            failures+=(tests)
        grep -E '^[0-9]+% tests passed' \
            "$build/check-fast-tests.log" || true
        if [[ " ${failures[*]} " == *" tests "* ]]; then
            sed -n '/^The following tests FAILED:/,$p' "$build/check-fast-tests.log"
            echo "(all output: $root/$build/check-fast-tests.log)"
        fi
    else
        grep -v '^\[[0-9]*/[0-9]*\] ' "$build/check-fast-build.log" | tail -n 40
        failures+=(build)
    fi
fi

if ((${#failures[@]})); then
    say "FAILED: ${failures[*]}"
    exit 1
fi
say "passed"

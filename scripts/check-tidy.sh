#!/usr/bin/env bash
# Fails when clang-tidy (checks: .clang-tidy, and a folder's own .clang-tidy below it) finds
# anything in the project's C++ sources, with the headers they include, compiled three ways:
#   native  every tracked source the native build compiles (build-tidy/, preset default,
#           configured with only moc's output built, which the Qt tests include; Qt and the
#           tests included)
#   mingw   ui/win32/ and platform/windows/ as the MinGW-w64 build compiles them, with its
#           headers, and the tests only that build compiles (build-tidy-mingw/, preset
#           windows with the tests, configured only)
#   web     ui/web/ and platform/browser/ as the WebAssembly build compiles them, with
#           emscripten's headers, and the tests only that build compiles (build-tidy-web/,
#           preset web with the tests, configured only)
# The cross folders find GoogleTest's headers alone (cmake/tidy/GTestConfig.cmake): nothing
# there is built.
# Tracked sources that none of them compiles are listed. A source found clean before is not
# checked again while nothing it depends on has changed (scripts/lib/tidy-cached.py: the
# cache in ~/.cache/qz-tidy, or QZ_TIDY_CACHE; QZ_TIDY_CACHE=off checks every source).
# Usage: scripts/check-tidy.sh [--only native|mingw|web] [FILE...]
#   FILE...: only these files (scripts/check-fast.sh): a source with the build that compiles
#   it, a header through a source that includes it.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(native mingw web)
if [[ ${1:-} == --only ]]; then
    [[ ${2:-} =~ ^(native|mingw|web)$ ]] || { echo "usage: $0 [--only native|mingw|web] [FILE...]" >&2; exit 2; }
    targets=("$2")
    shift 2
fi
files=("$@")
if ((${#files[@]})) && ((${#targets[@]} > 1)); then
    # The files' own builds: the cross ones only for their rooms.
    targets=(native)
    for file in "${files[@]}"; do
        case $file in
        ui/win32/* | platform/windows/* | tests/platform/windows/* | tests/win32/accessible_probe.cpp)
            [[ " ${targets[*]} " == *" mingw "* ]] || targets+=(mingw) ;;
        ui/web/* | platform/browser/* | tests/platform/browser/*)
            [[ " ${targets[*]} " == *" web "* ]] || targets+=(web) ;;
        esac
    done
fi
jobs=$(nproc)
scripts/install-packages.sh clang-tidy python3

folder_of() {
    case $1 in
    native) echo build-tidy ;;
    mingw) echo build-tidy-mingw ;;
    web) echo build-tidy-web ;;
    esac
}

# Configures the target's folder of its own with its compile commands, so that a build in
# the preset's folder may run meanwhile.
configure() {
    local target=$1 folder
    folder=$(folder_of "$target")
    # Warnings as errors as in CI, whatever the caller's QZ_WERROR: clang-tidy counts every
    # warning as a finding anyway, and the same compile commands let a developer's run and
    # CI's share the cache of clean results.
    local export=(-DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DQZ_WERROR=ON)
    case $target in
    native)
        scripts/install-packages.sh cmake ninja-build
        cmake --preset default -B "$folder" "${export[@]}" >/dev/null
        local autogen
        mapfile -t autogen < <(cmake --build "$folder" --target help |
            sed -n 's/^\(\.\.\. \)\{0,1\}\([A-Za-z0-9_.-]*_autogen\)\(: .*\)\{0,1\}$/\2/p')
        if ((${#autogen[@]})); then
            cmake --build "$folder" --parallel "$jobs" --target "${autogen[@]}" >/dev/null
        fi
        ;;
    mingw)
        scripts/install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-posix
        cmake --preset windows -B "$folder" -DQZ_BUILD_TESTS=ON -DGTest_DIR="$PWD/cmake/tidy" \
            "${export[@]}" >/dev/null
        ;;
    web)
        scripts/install-packages.sh cmake ninja-build emscripten nodejs node-acorn libcli11-dev
        NODE_PATH=/usr/share/nodejs cmake --preset web -B "$folder" -DQZ_BUILD_TESTS=ON \
            -DGTest_DIR="$PWD/cmake/tidy" "${export[@]}" >/dev/null
        ;;
    esac
}

# What clang-tidy adds to the cross compilers' command lines: their target, and the headers
# their drivers find by themselves.
tidy_args() {
    local target=$1 flag skip=0
    case $target in
    mingw)
        echo "-extra-arg=--target=x86_64-w64-mingw32"
        # GCC's C++ headers for the target, which clang does not look for beside a
        # "12-posix" compiler.
        x86_64-w64-mingw32-g++-posix -E -x c++ - -v </dev/null 2>&1 |
            sed -n '/^#include <...> search starts here:/,/^End of search list/{s/^ \(.*c++.*\)$/-extra-arg=-isystem\1/p}'
        ;;
    web)
        # em++'s own flags for clang (target, sysroot, defines), less the code generator's.
        for flag in $(em++ --cflags); do
            if ((skip)); then
                skip=0
            elif [[ $flag == -mllvm ]]; then
                skip=1
            elif [[ $flag != -fignore-exceptions ]]; then
                echo "-extra-arg=$flag"
            fi
        done
        ;;
    esac
}

# The sources of each target, one "target pattern" a line: from its folder's compile commands,
# the files asked for (a header by a source that includes it) or else all of its rooms.
select_sources() {
    python3 - "$@" <<'PY'
import json, os, re, subprocess, sys

root = os.getcwd()
args = sys.argv[1:]
split = args.index("--")
targets = [a.split("=", 1) for a in args[:split]]
asked = [os.path.relpath(os.path.abspath(f), root) for f in args[split + 1:]]
# The cross builds' own rooms and the tests that only they compile.
rooms = {"native": None,
         "mingw": ("ui/win32/", "platform/windows/", "tests/platform/windows/",
                   "tests/win32/accessible_probe.cpp"),
         "web": ("ui/web/", "platform/browser/", "tests/platform/browser/")}
tracked = set(subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True, text=True,
                             check=True).stdout.split())
compiled = {}  # target -> set of relative paths
for target, folder in targets:
    entries = json.load(open(os.path.join(folder, "compile_commands.json")))
    names = {os.path.relpath(e["file"], root) for e in entries}
    prefixes = rooms[target]
    compiled[target] = {n for n in names if prefixes is None or n.startswith(prefixes)}

def where(source):
    for target, _ in targets:
        if source in compiled[target]:
            return target
    return None

chosen = set()
if asked:
    for name in asked:
        if name.endswith(".cpp"):
            target = where(name)
            if target:
                chosen.add((target, name))
            else:
                print("not in these builds:", name, file=sys.stderr)
        elif name.endswith(".h"):
            pattern = re.compile(r'#\s*include\s*"' + re.escape(name) + '"')
            stem = os.path.splitext(name)[0] + ".cpp"
            # Tracked sources only: a generated one may not exist before its build.
            candidates = sorted(s for t, _ in targets for s in compiled[t] if s in tracked)
            users = [s for s in candidates if s == stem]
            users += [s for s in candidates if s != stem and
                      pattern.search(open(s, errors="replace").read())]
            if users:
                chosen.add((where(users[0]), users[0]))
            else:
                print("no source of these builds includes", name, file=sys.stderr)
else:
    for target, _ in targets:
        chosen.update((target, s) for s in compiled[target] if s in tracked)
    if len(targets) == len(rooms):
        everywhere = set().union(*compiled.values())
        for name in sorted(tracked - everywhere):
            print("in none of the builds:", name, file=sys.stderr)
for target, name in sorted(chosen):
    print(target, os.path.join(root, name))
PY
}

for target in "${targets[@]}"; do
    configure "$target"
done
pairs=()
for target in "${targets[@]}"; do
    pairs+=("$target=$(folder_of "$target")")
done
# Not read through a process substitution, whose failure would pass for "no sources".
selection=$(select_sources "${pairs[@]}" -- "${files[@]}")
mapfile -t selected <<<"$selection"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
count=0
for target in "${targets[@]}"; do
    sources=()
    for line in "${selected[@]}"; do
        [[ ${line%% *} == "$target" ]] || continue
        sources+=("${line#* }")
    done
    ((${#sources[@]})) || continue
    count=$((count + ${#sources[@]}))
    mapfile -t extra < <(tidy_args "$target")
    python3 scripts/lib/tidy-cached.py "$PWD" "$(folder_of "$target")" "$jobs" "${extra[@]}" \
        -- "${sources[@]}" >>"$log" 2>&1 || status=$?
done
grep -v ': no findings\( (cached)\)\?$\|^[0-9]* warnings\( and [0-9]* errors\)\? generated\.$' "$log" || true
findings=$({ grep -E '^/[^ ]*:[0-9]+:[0-9]+: (warning|error):' "$log" || true; } | sort -u | wc -l)
echo "clang-tidy (${targets[*]}): $findings findings in $count sources and their headers"
((status == 0 && findings == 0))

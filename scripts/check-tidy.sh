#!/usr/bin/env bash
# Fails when clang-tidy (checks: .clang-tidy) finds anything in the project's C++ sources:
# every file git knows that the native build in build/ (preset default) compiles (Qt and tests
# included), with their headers. The configure adds the compile commands to build/ and keeps
# what it holds; only moc's output is built, which the Qt tests include.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh clang-tidy python3
build=build
cmake --preset default -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t autogen < <(cmake --build "$build" --target help |
    sed -n 's/^\(\.\.\. \)\{0,1\}\([A-Za-z0-9_.-]*_autogen\)\(: .*\)\{0,1\}$/\2/p')
if ((${#autogen[@]})); then
    cmake --build "$build" --parallel "$(nproc)" --target "${autogen[@]}" >/dev/null
fi

# The sources: tracked by git and compiled here. The Win32 program's sources and the page's
# need MinGW's and Emscripten's headers, which a native build lacks; they are named below.
mapfile -t sources < <(python3 - "$build/compile_commands.json" <<'PY'
import json, os, re, subprocess, sys
root = os.getcwd()
tracked = set(subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True, text=True,
                             check=True).stdout.split())
compiled = {os.path.relpath(entry["file"], root) for entry in json.load(open(sys.argv[1]))}
for name in sorted(tracked - compiled):
    print("not in the native build:", name, file=sys.stderr)
for name in sorted(tracked & compiled):  # run-clang-tidy takes patterns
    print("^" + re.escape(os.path.join(root, name)) + "$")
PY
)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -j "$(nproc)" -p "$build" "${sources[@]}" >"$log" 2>&1 || status=$?
# run-clang-tidy colours always; the log is read as text.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v '^clang-tidy-14 \|^[0-9]* warnings\? generated\.$' || true
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" |
    { grep -E '^/[^ ]*:[0-9]+:[0-9]+: (warning|error):' || true; } | sort -u | wc -l)
echo "clang-tidy: $findings findings in ${#sources[@]} sources and their headers"
((status == 0 && findings == 0))

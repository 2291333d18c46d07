#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs every test there (the Qt tests offscreen, the end-to-end tests in their own Xvfb);
# any report of either fails the test it comes from. Expects the packages of
# scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# Without UBSan's vptr check: its runtime reads an object's vtable through a pipe it opens,
# so in a process without a free descriptor (the test of EMFILE) every such check reports
# an invalid vptr, and its reports there cannot be suppressed.
sanitize="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all"
sanitize+=" -fno-omit-frame-pointer"
# The comparison with the x87 unit on a tenth of its operands: the main build runs all.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BUILD_BENCH=OFF \
    -DQZ_X87_COMPARISON_PAIRS=1000000 \
    -DQZ_WERROR="${QZ_WERROR:-OFF}" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
cmake --build build-asan --parallel "$(nproc)"

# The runtime options of the tests and of every program they start. A report stops the
# program with a failure status; print_stacktrace shows where an undefined operation was.
# Leaks of other libraries are listed in tests/sanitizers/lsan.supp.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tests/sanitizers/lsan.supp
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$(nproc)" | tee "$log"
grep -E '^[0-9]+% tests passed' "$log" | sed 's/^/sanitizers: /'

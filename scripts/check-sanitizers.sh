#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (CMakePresets.json: asan) and runs every test there (the Qt tests offscreen, the
# end-to-end tests in their own Xvfb); any report of either fails the test it comes from.
# The preset leaves out UBSan's vptr check, whose runtime reads vtables through a pipe it
# opens: in a process without a free descriptor (the test of EMFILE) every such check
# reports an invalid vptr, and those reports cannot be suppressed. It also turns off
# -Wmaybe-uninitialized, which the instrumentation makes misfire inside the standard headers
# (std::regex in texts_test), as GCC's manual warns. Its test preset lists the
# leaks inside other libraries (tests/sanitizers/lsan.supp). Expects the packages of
# scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --preset asan --parallel "$(nproc)" | tee "$log"
grep -E '^[0-9]+% tests passed' "$log" | sed 's/^/sanitizers: /'

#!/usr/bin/env bash
# The page in a real browser. Builds the page (scripts/build-web.sh), the native qzcalc and
# window_reference (the window room run natively), installs puppeteer-core from the
# committed lock file, and runs tests/web/*.test.mjs in Debian's headless Chromium at a
# phone's and a desktop's viewport; then prints the time of the largest clicks in the page
# against the native build's (tests/web/speed.mjs). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

packages=(chromium nodejs fonts-liberation2 cmake g++ libcli11-dev)
scripts/install-packages.sh "${packages[@]}"
# Node from elsewhere brings its own npm; Debian's node needs Debian's.
command -v npm >/dev/null || scripts/install-packages.sh npm

# The page: in the WebAssembly build there is (scripts/test-platforms.sh makes one with the
# tests), else in one of its own without them.
if [[ -f build-web/qz/CMakeCache.txt ]]; then
    NODE_PATH=/usr/share/nodejs cmake --build build-web/qz --parallel "$jobs" --target qz_page >&2
    page=$root/build-web/qz/ui/web/qz-rechner.html
else
    page=$(scripts/build-web.sh --no-tests | tail -n 1)
fi

# The native reference: the README's build when there is one, else a core build of its own.
if [[ -f build/CMakeCache.txt ]]; then
    native=build
else
    native=build-native
    cmake --preset native >/dev/null
fi
cmake --build "$native" --parallel "$jobs" --target qzcalc window_reference >/dev/null

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

export QZ_PAGE=$page
export QZ_QZCALC=$root/$native/cli/qzcalc
export QZ_WINDOW_REFERENCE=$root/$native/tests/web/window_reference
node --test tests/web/page.test.mjs
node tests/web/speed.mjs

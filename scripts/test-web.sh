#!/usr/bin/env bash
# The page in a real browser. Builds the one-file page and the site (scripts/build-web.sh,
# scripts/build-site.sh), the native qzcalc and window_reference (the window room run
# natively), installs puppeteer-core and lighthouse from the committed lock file, and runs in
# Debian's headless Chromium: the page tests (tests/web/page.test.mjs) on the one-file page
# from file:// and again on the site from 127.0.0.1, and the site's own tests
# (tests/web/site.test.mjs); then prints the site's speed at full speed, with the page's
# thread slowed x4 and with the whole browser held to 25 % of one core by a cgroup, against
# the native build's, and Lighthouse's scores (tests/web/speed.mjs), which judges nothing.
# Exits non-zero on any failed test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

packages=(chromium nodejs fonts-liberation2 cmake ninja-build ccache g++ libcli11-dev)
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
site=$(scripts/build-site.sh | tail -n 1)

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
export QZ_SITE=$site
export QZ_WEB_SOURCE=$root/ui/web
QZ_WEB_BUILD=$(dirname "$site")
export QZ_WEB_BUILD
export QZ_QZCALC=$root/$native/cli/qzcalc
export QZ_WINDOW_REFERENCE=$root/$native/tests/web/window_reference
QZ_FORM=page node --test tests/web/page.test.mjs
QZ_FORM=site node --test tests/web/page.test.mjs
node --test tests/web/site.test.mjs
node tests/web/speed.mjs

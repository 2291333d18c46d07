#!/usr/bin/env bash
# Builds the site: a folder that any static web host serves as it is (over HTTPS, or from
# localhost over http): the page, its style and script, the core's worker and its
# WebAssembly, the web app manifest, the icons and the service worker that keeps it offline.
# The same sources as the one-file page of scripts/build-web.sh, in the same build. The
# folder depends on the sources alone (no times, sorted lists), so two clones give the same
# bytes. Progress goes to standard error; the last line of standard output is the folder.
# Usage: scripts/build-site.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [[ -f build-web/qz/CMakeCache.txt ]]; then
    NODE_PATH=/usr/share/nodejs cmake --build build-web/qz --parallel "$(nproc)" \
        --target qz_site >&2
else
    scripts/build-web.sh --no-tests >/dev/null
fi
echo "$root/build-web/qz/ui/web/site"

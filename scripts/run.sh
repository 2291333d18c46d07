#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
# Checked first: without a display there is nothing to start, so say so before installing
# and building.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found: start scripts/run.sh from a desktop session, or build" \
        "(scripts/build.sh) and start it without one: xvfb-run build/ui/qt/pQZ" >&2
    exit 1
fi
scripts/install-deps.sh
scripts/build.sh
exec build/ui/qt/pQZ

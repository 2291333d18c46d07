#!/usr/bin/env bash
# Installs what the desktop program needs and is missing, builds the program alone (no tests,
# no benchmarks) into build-run/, and starts it. scripts/test.sh builds and runs the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
# Checked first: without a display there is nothing to start, so say so before installing
# and building.
# The advice works on a new machine too: the first command installs the virtual screen, the
# second gives this script one, and it installs and builds the rest itself.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): start scripts/run.sh" \
        "from a desktop session, or without one on a virtual screen:" \
        "scripts/install-packages.sh xvfb xauth && xvfb-run -a scripts/run.sh" >&2
    exit 1
fi
# The preset builds with Ninja, through ccache where it is installed.
scripts/install-packages.sh cmake ninja-build ccache g++ libcli11-dev qt6-base-dev libxcb1-dev \
    fonts-liberation2 qt6-translations-l10n
cmake --preset run >/dev/null
cmake --build --preset run --parallel "$(nproc)"
exec build-run/ui/qt/pQZ

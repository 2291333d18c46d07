#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; only what is missing.
set -euo pipefail

packages=(
    # build: the presets build with Ninja, through ccache (its cache in ~/.cache/ccache)
    cmake ninja-build ccache g++ libgtest-dev libbenchmark-dev
    # the scripts: git (the file lists of the format check and the packages), and the
    # certificates a clone over https needs
    git ca-certificates
    # the command line of qzcalc (header-only)
    libcli11-dev
    # the desktop program
    qt6-base-dev qt6-qpa-plugins fonts-liberation2 qt6-translations-l10n
    # tests: a German locale, a real X server driven like a user, screenshots
    locales xvfb xauth xdotool x11-apps imagemagick
    # CI: the formatting check
    clang-format
    # the end-to-end test's window-close helper
    libx11-dev
    # the end-to-end test's window properties (xprop)
    x11-utils
    # the desktop test: a window manager, the accessibility bus and a screen reader's reading
    openbox dbus-daemon at-spi2-core python3-pyatspi
    # the info window's X11 window type and the display check (Qt's own X library)
    libxcb1-dev
    # bench/startup.sh: the probe that sees the first painted window, and the DAMAGE extension
    libxdamage-dev
    # the file tests: ACLs, extended attributes, a writer stopped at each system call
    acl attr strace
)

"$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" "${packages[@]}"

# Locales for the decimal-separator tests ("," and a separator of two bytes) and for the
# windows under languages written right to left.
"$(dirname "${BASH_SOURCE[0]}")/install-locales.sh"

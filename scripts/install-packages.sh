#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing (apt-get update first), with
# sudo when not root (said first; without sudo, how to go on). Progress goes to standard
# error, so callers keep standard output.
# Usage: scripts/install-packages.sh PACKAGE...
set -euo pipefail
# shellcheck source=lib/as-root.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/as-root.sh"
missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    need_root "Installing the missing packages"
    echo "Installing: ${missing[*]}" >&2
    # Another apt run (a second build, an unattended upgrade) may hold the lock for a while.
    as_root apt-get -o DPkg::Lock::Timeout=900 update >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
        install -y --no-install-recommends "${missing[@]}" >&2
fi

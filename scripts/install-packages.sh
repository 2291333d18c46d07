#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing (apt-get update first), with
# sudo when not root. Progress goes to standard error, so callers keep standard output.
# Usage: scripts/install-packages.sh PACKAGE...
set -euo pipefail
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}" >&2
    # Another apt run (a second build, an unattended upgrade) may hold the lock for a while.
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update >&2
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 \
        install -y --no-install-recommends "${missing[@]}" >&2
fi

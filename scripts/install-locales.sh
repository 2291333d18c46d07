#!/usr/bin/env bash
# Generates the locales the tests read their decimal separator from, where missing:
# de_DE.UTF-8 (",") and ps_AF.UTF-8 (a separator of two bytes, which gives ".").
set -euo pipefail
"$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" locales
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
for name in de_DE ps_AF; do
    if ! locale -a 2>/dev/null | grep -qi "^${name}\.utf8$"; then
        "${sudo_cmd[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
    fi
done

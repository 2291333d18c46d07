#!/usr/bin/env bash
# Generates the locales the tests read their decimal separator from, where missing:
# de_DE.UTF-8 (","), ps_AF.UTF-8 (a separator of two bytes, which gives ".") and ar_EG.UTF-8 and
# fa_IR.UTF-8 (languages written right to left, whose Qt translations must not turn the
# windows round).
set -euo pipefail
"$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" locales
# shellcheck source=lib/as-root.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/as-root.sh"
missing=()
for name in de_DE ps_AF ar_EG fa_IR; do
    if ! locale -a 2>/dev/null | grep -qi "^${name}\.utf8$"; then
        missing+=("$name")
    fi
done
if ((${#missing[@]})); then
    need_root "Generating the locales ${missing[*]}"
    for name in "${missing[@]}"; do
        as_root localedef -i "$name" -f UTF-8 "$name.UTF-8"
    done
fi

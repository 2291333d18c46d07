#!/usr/bin/env bash
# Fails when shellcheck finds anything in a shell script of the project: the files git knows
# that end in .sh, start with a shell's #! line, or carry a "# shellcheck shell=" line (the
# sourced libraries). Settings: .shellcheckrc.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh shellcheck
declare -A seen=()
scripts=()
add() {
    [[ -n ${seen[$1]:-} ]] && return
    seen[$1]=1
    scripts+=("$1")
}
while IFS= read -r -d '' file; do
    [[ -f $file && ! -L $file ]] || continue
    first=""
    IFS= read -r first <"$file" || true
    if [[ $file == *.sh || $first =~ ^#!.*[/\ ](ba|da|k)?sh(\ |$) ]]; then
        add "$file"
    fi
done < <(git ls-files -z)
while IFS= read -r -d '' file; do
    add "$file"
done < <(git grep -lz '^# shellcheck shell=' || true)
shellcheck --version | sed -n 2p
shellcheck "${scripts[@]}"
echo "shellcheck: no findings in ${#scripts[@]} scripts"

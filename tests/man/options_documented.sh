#!/usr/bin/env bash
# Every command and option that `qzcalc --help` names must have its own entry (a tagged
# paragraph) in the manual page, so the page cannot fall behind the program. Arguments:
# the qzcalc executable, qzcalc.1.
set -euo pipefail
help=$("$1" --help)
# The first word of each tag: the line after .TP, its macro dropped, "\-" as "-".
terms=$(awk 'tag { print $2; tag = 0 } /^\.TP/ { tag = 1 }' "$2" | sed 's/\\-/-/g')
missing=0
for word in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u) \
    $(grep -oE '^ *qzcalc [a-z]+' <<<"$help" | awk '{ print $2 }' | sort -u); do
    if ! grep -qxF -- "$word" <<<"$terms"; then
        echo "qzcalc.1 has no entry for $word" >&2
        missing=1
    fi
done
exit "$missing"

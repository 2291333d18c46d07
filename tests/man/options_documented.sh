#!/usr/bin/env bash
# Every command and option that the help of `qzcalc` and of each of its commands names must
# have its own entry (a tagged paragraph) in the manual page, so the page cannot fall behind
# the program. Arguments: the qzcalc executable, qzcalc.1.
set -euo pipefail
top=$("$1" --help)
# The commands: the lines of the "Subcommands:" list.
commands=$(awk '/^Subcommands:/ { list = 1; next } list && /^  [a-z]/ { print $1 } list && /^$/ { list = 0 }' <<<"$top")
if [ -z "$commands" ]; then
    echo "qzcalc --help lists no commands" >&2
    exit 1
fi
help=$top
for command in $commands; do
    help+=$'\n'$("$1" "$command" --help)
done
# The first word of each tag: the line after .TP, its macro dropped, "\-" as "-".
terms=$(awk 'tag { print $2; tag = 0 } /^\.TP/ { tag = 1 }' "$2" | sed 's/\\-/-/g')
missing=0
for word in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u) $commands; do
    if ! grep -qxF -- "$word" <<<"$terms"; then
        echo "qzcalc.1 has no entry for $word" >&2
        missing=1
    fi
done
exit "$missing"

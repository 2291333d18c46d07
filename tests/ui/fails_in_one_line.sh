#!/usr/bin/env bash
# Runs a program that must fail cleanly: status 1 (not a signal), nothing on standard output,
# exactly one line on standard error, matching the extended regular expression $1.
# Usage: fails_in_one_line.sh REGEX PROGRAM [ARGUMENTS...]
set -uo pipefail
pattern=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$@" >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/err" >&2
fail() { echo "FAIL: $*" >&2; exit 1; }
((status == 1)) || fail "status $status, expected 1"
[[ ! -s $dir/out ]] || fail "standard output is not empty"
[[ $(wc -l <"$dir/err") -eq 1 ]] || fail "standard error is not one line"
grep -Eq -- "$pattern" "$dir/err" || fail "the message does not match: $pattern"
echo "PASS"

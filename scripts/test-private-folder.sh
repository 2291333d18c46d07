#!/usr/bin/env bash
# Runs the file tests of build/ once with the clone in a folder only its owner may enter
# (mode 0700, as a clone in /root), so that a test which runs something as another user
# keeps running a copy that user can reach. The clone's mode is put back at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=$(stat -c %a "$root")
trap 'chmod "$mode" "$root"' EXIT
chmod 0700 "$root"
for tests in build/tests/platform/platform_tests build/tests/cli/cli_tests; do
    timeout 600 "$tests" --gtest_brief=1
done

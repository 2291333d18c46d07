#!/usr/bin/env bash
# Builds the file room with the POSIX calls alone (preset posix: no O_PATH, O_TMPFILE,
# getrandom, fallocate or /proc) into build-posix/ and runs its tests, so the
# path that other POSIX systems take is built and tested on Linux too. Only the platform
# tests: the rest does not depend on the option.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset posix >/dev/null
cmake --build build-posix --parallel "$(nproc)" --target platform_tests test_writer
timeout 900 build-posix/tests/platform/platform_tests --gtest_brief=1

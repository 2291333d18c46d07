#!/usr/bin/env bash
# Builds the file room with the POSIX calls alone (-DQZ_POSIX_FALLBACK=ON: no O_PATH,
# O_TMPFILE, getrandom, fallocate or /proc) into build-posix/ and runs its tests, so the
# path that other POSIX systems take is built and tested on Linux too. Only the platform
# tests: the rest does not depend on the option.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-posix -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_UI=OFF -DQZ_BUILD_BENCH=OFF \
    -DQZ_X87_COMPARISON_TESTS=OFF -DQZ_POSIX_FALLBACK=ON -DQZ_WERROR="${QZ_WERROR:-OFF}" >/dev/null
cmake --build build-posix --parallel "$(nproc)" --target platform_tests test_writer
timeout 900 build-posix/tests/platform/platform_tests --gtest_brief=1

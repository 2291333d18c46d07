#!/usr/bin/env bash
# Builds the core, the command-line tool and their tests without Qt (-DQZ_BUILD_UI=OFF) into
# build-core/ and runs those tests, so the Qt-free build keeps working. Expects the packages
# of scripts/install-deps.sh. The long comparison of the extended types runs in the main build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-core -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_UI=OFF -DQZ_BUILD_BENCH=OFF \
    -DQZ_X87_COMPARISON_TESTS=OFF -DQZ_WERROR="${QZ_WERROR:-OFF}"
cmake --build build-core --parallel "$(nproc)"
ctest --test-dir build-core --output-on-failure --timeout 600

#!/usr/bin/env bash
# Builds the core, the command-line tool and their tests without Qt (preset core) into
# build-core/ and runs those tests, so the Qt-free build keeps working. Expects the packages
# of scripts/install-deps.sh. The long comparison of the extended types runs in the main build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset core
cmake --build build-core --parallel "$(nproc)"
ctest --test-dir build-core --output-on-failure --timeout 600

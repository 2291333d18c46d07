#!/usr/bin/env bash
# Configures (CMakePresets.json: default) and builds everything into build/; QZ_WERROR=ON (as
# in CI) makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default
cmake --build build --parallel "$(nproc)"

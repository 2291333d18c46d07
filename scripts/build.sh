#!/usr/bin/env bash
# Configures and builds everything into build/; QZ_WERROR=ON (as in CI) makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQZ_WERROR="${QZ_WERROR:-OFF}"
cmake --build build --parallel "$(nproc)"

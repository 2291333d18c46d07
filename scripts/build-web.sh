#!/usr/bin/env bash
# Builds the calculator for WebAssembly with Debian's emscripten into build-web/: the page
# (one HTML file that holds everything: ui/web/) and, beside it, the site's folder
# (scripts/build-site.sh names it), and qzcalc and the core's tests for node.
# Installs what is missing first. Progress goes to standard error; the last line of standard
# output is the path of the page.
# Usage: scripts/build-web.sh [--no-tests]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tests=ON
if [[ ${1:-} == --no-tests ]]; then
    tests=OFF
fi
jobs=$(nproc)

packages=(cmake ninja-build ccache emscripten nodejs node-acorn libcli11-dev)
[[ $tests == OFF ]] || packages+=(googletest)
scripts/install-packages.sh "${packages[@]}"

# emcc's JavaScript optimiser needs acorn from Debian's folder of node modules.
export NODE_PATH=/usr/share/nodejs
toolchain=$root/cmake/toolchains/emscripten.cmake
build="build-web"

if [[ $tests == ON ]]; then
    # GoogleTest from Debian's sources, built once with the same toolchain (no threads in
    # the WebAssembly programs), where the preset web looks for it; by Ninja, through ccache
    # where it is installed, as the presets build.
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    if [[ ! -f $build/googletest-install/lib/cmake/GTest/GTestConfig.cmake ]]; then
        echo "build-web: building GoogleTest" >&2
        cmake -G Ninja "${launcher[@]}" -S /usr/src/googletest -B "$build/googletest" \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
            -Dgtest_disable_pthreads=ON \
            -DCMAKE_INSTALL_PREFIX="$root/$build/googletest-install" >&2
        cmake --build "$build/googletest" --parallel "$jobs" --target install >&2
    fi
fi

echo "build-web: building $build/qz" >&2
cmake --preset web -DQZ_BUILD_TESTS="$tests" >&2
cmake --build "$build/qz" --parallel "$jobs" >&2
echo "$root/$build/qz/ui/web/qz-rechner.html"

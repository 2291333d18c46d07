# Build for WebAssembly with Debian's emscripten (3.1.6), for the browser page (ui/web/)
# and for node, which runs qzcalc and the tests. Its long double has 113 bits, so the build
# picks the software extended type by itself.
#
# Emscripten searches only its own sysroot: the header-only Boost and CLI11 come from the
# build machine (cmake/HostHeaders.cmake; scripts/build-web.sh passes their folders).
# Programs are linked for node with the real file system (NODERAWFS: standard output is the
# process's own, byte for byte) and the WebAssembly inside the .js file; the page's target
# replaces these settings with its own.
find_program(QZ_EMCC emcc REQUIRED)
execute_process(COMMAND em-config EMSCRIPTEN_ROOT
    OUTPUT_VARIABLE QZ_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${QZ_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript optimiser needs acorn, which Debian keeps in /usr/share/nodejs; a node
# that is not Debian's own does not look there.
set(QZ_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${QZ_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${QZ_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_CXX_LINKER_LAUNCHER})

# Errors are exceptions in the core; without this emscripten aborts at the first throw.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sNODERAWFS=1 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")

# Cross build for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu,
# libc6-dev-arm64-cross). Its long double has 113 bits, so the build picks the software
# extended type by itself. Programs and tests run under qemu-aarch64 when it is installed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QZ_TARGET_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QZ_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QZ_TARGET_TRIPLE}-g++)

# Libraries, headers and packages only from the target's own tree; tools from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QZ_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's loader runs the program, not qemu's -L: -L maps every absolute path that
# exists under the prefix, "/" among them, so a walk from the root would land in the prefix.
find_program(QZ_QEMU_AARCH64 qemu-aarch64)
if(QZ_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QZ_QEMU_AARCH64}
        /usr/${QZ_TARGET_TRIPLE}/lib/ld-linux-aarch64.so.1
        --library-path /usr/${QZ_TARGET_TRIPLE}/lib)
endif()

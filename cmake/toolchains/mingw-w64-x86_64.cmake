# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# Programs are linked statically, so they need no DLL beside them, and run under wine
# when it is installed. MinGW's long double is the x87 format; configure with
# -DQZ_SOFT_EXTENDED=ON for the type that an MSVC build, whose long double is a double,
# takes.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QZ_TARGET_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QZ_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QZ_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QZ_TARGET_TRIPLE}-windres)
# No link time in the PE header (nor the checksum it changes): one commit, the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

set(CMAKE_FIND_ROOT_PATH /usr/${QZ_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QZ_WINE wine)
if(QZ_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QZ_WINE})
endif()

# CMake toolchain for 64-bit Windows executables built with Debian's mingw-w64.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-posix.cmake \
#     -DCLOUDPLANE_WINDOWS_PREFIX=/abs/prefix
#
# The -posix compilers, because the win32 threading model of GCC 12 has no
# std::thread or std::mutex. Everything links statically, so an executable
# needs only the DLLs that come with Windows. Libraries and headers are looked
# for only in mingw-w64's own tree and in CLOUDPLANE_WINDOWS_PREFIX (where
# scripts/windows/libraries.sh installs SDL2, libpng, giflib, libwebp and
# CLI11), never among the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CLOUDPLANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CLOUDPLANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CLOUDPLANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${CLOUDPLANE_MINGW}-windres)

set(CLOUDPLANE_WINDOWS_PREFIX "" CACHE PATH "Where the Windows libraries are installed")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CLOUDPLANE_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${CLOUDPLANE_MINGW} ${CLOUDPLANE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's zlib for Windows ships an import library beside the static one.
set(ZLIB_USE_STATIC_LIBS ON)

# GCC cannot realign the stack for 32-byte AVX values on Windows, so an
# aligned vector move to a stack slot could fault; the assembler writes every
# such move unaligned (no slower on aligned data).
set(CMAKE_C_FLAGS_INIT -Wa,-muse-unaligned-vector-move)
set(CMAKE_CXX_FLAGS_INIT -Wa,-muse-unaligned-vector-move)

# Static, so an executable needs no MinGW DLLs; stripped in release builds.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)

# Cross-compiles for Windows x64 with Debian's MinGW-w64 (posix thread model), e.g.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW64Toolchain.cmake -DZVX_WINDOWS_PREFIX=<libraries> ...
# ZVX_WINDOWS_PREFIX is the folder with the statically cross-built zlib, libpng, libjpeg and
# expat (scripts/build-windows.sh makes it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZVX_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZVX_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The binaries carry their C and C++ runtimes, so no MinGW DLL is needed beside them. The
# flags go on every final link here, since options on the shared code never reach those.
# JUCE links a bare "z", hence the library folder.
set(zvx_windows_link_flags "-static -static-libgcc -static-libstdc++")
if(ZVX_WINDOWS_PREFIX)
    string(APPEND zvx_windows_link_flags " -L${ZVX_WINDOWS_PREFIX}/lib")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${zvx_windows_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${zvx_windows_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${zvx_windows_link_flags}")

#!/usr/bin/env bash
# Cross-compiles the Windows x64 deliverables into ./build-windows (or the folder in
# BUILD_DIR) with MinGW-w64. The image and XML libraries JUCE and the plug-in use, and
# GoogleTest for the tests, are cross-built statically from Debian's sources first into
# <build>/libraries, again only when their versions or the recipe below change.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-windows}"
jobs="${BUILD_JOBS:-$(nproc)}"
toolchain="$root/cmake/MinGW64Toolchain.cmake"
work="$build/library-sources"

# Debian source packages, "name=version" as apt-get source takes them.
sources=(zlib=1:1.2.13.dfsg-1 libpng1.6=1.6.39-2+deb12u5 libjpeg-turbo=1:2.1.5-2 expat=2.5.0-1+deb12u2)

# cmake_library <source folder> <cmake options...>: a static library built and installed
# into the prefix.
cmake_library() {
    local folder="$1"
    shift
    local folder_build="$work/build-$(basename "$folder")"
    cmake -S "$folder" -B "$folder_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZVX_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev "$@" >/dev/null
    cmake --build "$folder_build" --parallel "$jobs" --target install >/dev/null
}

build_libraries() {
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    (cd "$work" && apt-get source --download-only "${sources[@]}" >/dev/null)
    for dsc in "$work"/*.dsc; do
        (cd "$work" && dpkg-source --no-check -x "$dsc" >/dev/null 2>&1)
    done

    (cd "$work"/zlib-*/ && CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
        ./configure --static --prefix="$prefix" >/dev/null && make -j"$jobs" install >/dev/null)

    cmake_library "$(echo "$work"/libpng1.6-*/)" \
        -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

    local jpeg
    jpeg="$(echo "$work"/libjpeg-turbo-*/)"
    cmake_library "$jpeg" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    # JUCE reads the library's internals and declares it inside its own namespace, where the
    # type "boolean" must exist even though the Windows headers already declared one.
    cp "$jpeg/jpegint.h" "$prefix/include/"
    sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#ifndef/d;/^#endif/d}' "$prefix/include/jconfig.h"

    local expat
    expat="$(echo "$work"/expat-*/expat/)"
    # Debian's patches test "XML_DTD == 1", as its autotools build defines it.
    sed -i 's|^#cmakedefine XML_DTD$|#cmakedefine XML_DTD 1|' "$expat/expat_config.h.cmake"
    cmake_library "$expat" \
        -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF

    # GoogleTest for the Windows test host, from the sources Debian's libgtest-dev installs.
    cmake_library /usr/src/googletest -DBUILD_GMOCK=OFF

    rm -rf "$work"
    echo "$key" > "$prefix/recipe"
}

prefix="$build/libraries"
key="$(printf '%s\n' "${sources[@]}" "$(dpkg-query -W -f='${Version}' googletest)" "$(declare -f cmake_library build_libraries)" | sha1sum)"
[ "$(cat "$prefix/recipe" 2>/dev/null)" = "$key" ] || build_libraries

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZVX_WINDOWS_PREFIX="$prefix" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"

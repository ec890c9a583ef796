#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent, and quiet when everything is already there.
set -euo pipefail

packages=(
    # build; patch applies the fixes to JUCE (cmake/juce-patches)
    build-essential cmake ninja-build pkg-config ccache patch
    # JUCE and the system libraries it uses here
    juce-modules-source libpng-dev libjpeg-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libasound2-dev libgl-dev
    # the XML parser for project blobs and preset files
    libexpat1-dev
    # tests
    libgtest-dev xvfb xauth x11-utils iproute2 util-linux file
    # the threads of a program that a test found hanging, printed before it is killed
    gdb
    # a small window manager, for the tests of how windows behave under one
    openbox
    # the fuzz targets: clang and its libFuzzer
    clang libclang-rt-14-dev
    # a third-party plug-in host whose scanner lists the VST2 and CLAP plug-ins
    qtractor
    # the art generator (tools/art) and the fonts it draws with and ships
    python3-pil python3-numpy fonts-open-sans fonts-urw-base35
    # the Windows x64 build (scripts/build-windows.sh) and wine to run it
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev wine64
)

# The Windows build cross-compiles zlib, libpng, libjpeg-turbo and expat from Debian's source
# packages, which apt-get source finds through these entries.
source_list=/etc/apt/sources.list.d/debian-sources.sources
source_entries="Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

sources_missing=false
[ "$(cat "$source_list" 2>/dev/null)" = "$source_entries" ] || sources_missing=true

[ ${#missing[@]} -eq 0 ] && ! $sources_missing && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: installing ${missing[*]:-the source package entries} needs root (run with sudo)" >&2
    exit 1
fi

$sources_missing && echo "$source_entries" > "$source_list"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

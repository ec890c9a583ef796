#!/usr/bin/env bash
# `cmake --install` puts every deliverable where Linux hosts look for it: for all users under
# the prefix (lib/vst3, lib/vst, lib/clap, the Standalone in bin), for one user in the home
# folder (~/.vst3, ~/.vst, ~/.clap, the Standalone in ~/.local/bin); and nothing else.
set -uo pipefail
cmake="$1"
build="$2"

work=$(mktemp -d /tmp/zvx-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $1"; exit 1; }

# Installs into a fresh folder and compares the files there with the expected list.
check() {
    local name="$1" expected="$2"
    shift 2
    local prefix="$work/$name"
    "$cmake" --install "$build" --prefix "$prefix" "$@" >"$work/$name.log" 2>&1 \
        || { cat "$work/$name.log"; fail "$name: install failed"; }
    local found
    found=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
    [ "$found" = "$(sort <<<"$expected")" ] || fail "$name: installed
$found
expected
$expected"

    for file in $found; do
        file -L "$prefix/$file" | grep -q "ELF 64-bit" || fail "$name: $file is not a 64-bit ELF file"
    done

    [ -x "$prefix/$(grep Zentravoxv2$ <<<"$found")" ] || fail "$name: the Standalone is not executable"
    echo "$name:"
    echo "$found"
}

check all-users "lib/vst3/Zentravoxv2.vst3/Contents/x86_64-linux/Zentravoxv2.so
lib/vst/Zentravoxv2.so
lib/clap/Zentravoxv2.clap
bin/Zentravoxv2"

check one-user ".vst3/Zentravoxv2.vst3/Contents/x86_64-linux/Zentravoxv2.so
.vst/Zentravoxv2.so
.clap/Zentravoxv2.clap
.local/bin/Zentravoxv2" --component user
echo "both layouts installed"

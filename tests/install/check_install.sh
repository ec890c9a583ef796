#!/usr/bin/env bash
# Installs a build's deliverables with --strip into a fresh prefix and checks that exactly
# the given files are there, each at most 25 MB; then makes the download archive and checks
# that it holds the same files, byte for byte, with the install note, the licence and the
# third-party notices beside them. The prefix stays for the checks that follow.
#   check_install.sh <cmake> <cpack> <build folder> <work folder> <deliverables under the prefix...>
set -euo pipefail
cmake="$1"
cpack="$2"
build="$3"
work="$4"
shift 4
max_bytes=$((25 * 1024 * 1024))
# Windows' strip stamps each binary with the time it ran, unless told the time to use.
export SOURCE_DATE_EPOCH="$(date +%s)"
prefix="$work/prefix"
status=0

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --strip --prefix "$prefix" >/dev/null

expected="$(printf '%s\n' "$@" | sort)"
installed="$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
if [ "$installed" != "$expected" ]; then
    echo "installed:"; echo "$installed"; echo "expected:"; echo "$expected"
    status=1
fi

for file in "$@"; do
    [ -f "$prefix/$file" ] || continue
    bytes="$(stat -c %s "$prefix/$file")"
    echo "$file: $bytes bytes"
    if [ "$bytes" -gt "$max_bytes" ]; then
        echo "$file is larger than $max_bytes bytes"
        status=1
    fi
done

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
shopt -s nullglob
archives=("$work"/package/*.tar.gz "$work"/package/*.zip)
if [ "${#archives[@]}" -ne 1 ]; then
    echo "archives made: ${archives[*]:-none}"
    exit 1
fi
echo "archive: $(basename "${archives[0]}")"

mkdir -p "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "${archives[0]}")
top="$(ls "$work/unpacked")"
listed="$(cd "$work/unpacked/$top" && find . -type f | sed 's|^\./||' | sort)"
expected_listed="$(printf '%s\n' "$@" INSTALL.txt LICENSE THIRD-PARTY-NOTICES.txt | sort)"
if [ "$listed" != "$expected_listed" ]; then
    echo "archived:"; echo "$listed"; echo "expected:"; echo "$expected_listed"
    status=1
fi

for file in "$@"; do
    if [ -f "$prefix/$file" ] && ! cmp -s "$prefix/$file" "$work/unpacked/$top/$file"; then
        echo "$file differs between the archive and the install"
        status=1
    fi
done
exit $status

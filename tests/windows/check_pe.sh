#!/usr/bin/env bash
# Checks a Windows binary: its subsystem (unless "-": a DLL's says nothing), that it exports
# exactly the given names, and that it needs no DLL of the MinGW runtime (libstdc++, libgcc,
# winpthread) beside it.
#   check_pe.sh <binary> <subsystem>|- [exported names...]
set -euo pipefail
binary="$1"
subsystem="$2"
shift 2
headers="$(x86_64-w64-mingw32-objdump -p "$binary")"

status=0
actual_subsystem="$(sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*(\(.*\))$/\1/p' <<< "$headers")"
if [ "$subsystem" != - ] && [ "$actual_subsystem" != "$subsystem" ]; then
    echo "subsystem: '$actual_subsystem', expected '$subsystem'"
    status=1
fi

# The name table of the export section: "[ordinal] name" lines.
exports="$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<< "$headers" | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' | sort)"
expected="$(printf '%s\n' "$@" | sed '/^$/d' | sort)"
if [ "$exports" != "$expected" ]; then
    echo "exports:"; echo "$exports"; echo "expected:"; echo "$expected"
    status=1
fi

imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers")"
echo "imports: $(echo $imports)"
if grep -Eiq 'libstdc\+\+|libgcc|libwinpthread' <<< "$imports"; then
    echo "a MinGW runtime DLL is imported"
    status=1
fi
exit $status

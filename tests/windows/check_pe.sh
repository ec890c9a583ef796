#!/usr/bin/env bash
# Checks a Windows binary: its subsystem (unless "-": a DLL's says nothing), that it exports
# exactly the given names, that it needs no DLL of the MinGW runtime (libstdc++, libgcc,
# winpthread) beside it and imports only DLLs that come with Windows, and that it carries
# the version resource with the product, company and version the plug-in reports to hosts.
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
# DLLs that every Windows 10 and 11 installation has.
system_dlls='advapi32 comctl32 comdlg32 crypt32 d2d1 dwmapi dwrite dxgi gdi32 imm32 iphlpapi kernel32
    msvcrt ole32 oleaut32 opengl32 setupapi shell32 shlwapi user32 uxtheme version wininet winmm
    ws2_32 wsock32'
for dll in $imports; do
    name="$(tr '[:upper:]' '[:lower:]' <<< "${dll%.*}")"
    if ! grep -qw -- "$name" <<< "$system_dlls"; then
        echo "$dll is not a DLL of Windows"
        status=1
    fi
done

version="$(x86_64-w64-mingw32-windres -i "$binary" -O rc 2>/dev/null || true)"
for value in '"CompanyName", "Ravolt"' '"ProductName", "Zentravoxv2"' '"FileVersion", "2.6.0"' '"ProductVersion", "2.6.0"'; do
    if ! grep -qF "VALUE $value" <<< "$version"; then
        echo "the version resource lacks $value"
        status=1
    fi
done
exit $status

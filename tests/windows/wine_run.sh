#!/usr/bin/env bash
# Runs a Windows program under wine with a wine prefix and a home folder of its own below
# the given folder; the prefix is made on first use. JUCE posts messages to a hidden window,
# so even console programs need a display: run this under xvfb-run, inside scripts/netns-run.
#   wine_run.sh <state folder> <program.exe> [arguments...]
set -euo pipefail
state="$1"
shift
export WINEPREFIX="$state/prefix" HOME="$state/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
    /usr/lib/wine/wineserver64 -w
fi
exec /usr/lib/wine/wine64 "$@"

#!/usr/bin/env bash
# Runs a Windows program under wine with a wine prefix and a home folder of its own below
# the given folder. The prefix is made on first use; every run starts as a fresh user, with
# the user profile and the all-users data as the new prefix had them and an empty home, as
# the Linux tests run in a private home. JUCE posts messages to a hidden window, so even
# console programs need a display: run this under xvfb-run, inside scripts/netns-run.
#   wine_run.sh <state folder> <program.exe> [arguments...]
set -euo pipefail
state="$1"
shift
export WINEPREFIX="$state/prefix" HOME="$state/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
profile="$state/fresh-profile.tar"

if [ ! -f "$profile" ]; then
    rm -rf "$WINEPREFIX" "$HOME"
    mkdir -p "$HOME"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
    /usr/lib/wine/wineserver64 -w
    tar -C "$WINEPREFIX/drive_c" -cf "$profile" users ProgramData
fi

# Wine's sockets are made by its server, which outlives its last program by a few seconds: a
# server left by an earlier run may sit in another network namespace. Wait until it is gone.
/usr/lib/wine/wineserver64 -w
rm -rf "$WINEPREFIX/drive_c/users" "$WINEPREFIX/drive_c/ProgramData" "$HOME"
mkdir -p "$HOME"
tar -C "$WINEPREFIX/drive_c" -xf "$profile"
exec /usr/lib/wine/wine64 "$@"

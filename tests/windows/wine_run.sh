#!/usr/bin/env bash
# Runs a Windows program under wine with a wine prefix and a home folder of its own below
# the given folder. The prefix is made on first use; every run starts as a fresh user, with
# the user profile and the all-users data as the new prefix had them and an empty home, as
# the Linux tests run in a private home. JUCE posts messages to a hidden window, so even
# console programs need a display: run this under xvfb-run, inside scripts/netns-run.
#   wine_run.sh <state folder> <program.exe> [arguments...]
set -euo pipefail
# A step that fails says which it was; the test otherwise fails without a word.
trap 'echo "wine_run.sh: \"$BASH_COMMAND\" failed with exit code $?" >&2' ERR
state="$1"
shift
export WINEPREFIX="$state/prefix" HOME="$state/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
profile="$state/fresh-profile.tar"

# make_profile: a new prefix, and the tar of its fresh user profile. Wine's own output goes to
# a log that is shown only when a step fails.
make_profile() {
    rm -rf "$WINEPREFIX" "$HOME" "$profile"
    mkdir -p "$HOME"
    /usr/lib/wine/wine64 wineboot --init >"$state/wineboot.log" 2>&1 &&
        /usr/lib/wine/wineserver64 -w &&
        tar -C "$WINEPREFIX/drive_c" -cf "$profile.part" users ProgramData &&
        mv "$profile.part" "$profile"
}

# Making a prefix has failed, rarely, without a word while other prefixes were being made;
# a second try starts it over.
if [ ! -f "$profile" ] && ! make_profile; then
    echo "wine_run.sh: making the wine prefix in $WINEPREFIX failed; wineboot said:" >&2
    cat "$state/wineboot.log" >&2
    /usr/lib/wine/wineserver64 -k || true
    make_profile
fi

# Wine's sockets are made by its server, which outlives its last program by a few seconds: a
# server left by an earlier run may sit in another network namespace. Wait until it is gone.
/usr/lib/wine/wineserver64 -w
rm -rf "$WINEPREFIX/drive_c/users" "$WINEPREFIX/drive_c/ProgramData" "$HOME"
mkdir -p "$HOME"
tar -C "$WINEPREFIX/drive_c" -xf "$profile"
exec /usr/lib/wine/wine64 "$@"

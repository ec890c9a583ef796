#!/usr/bin/env bash
# Runs a command on an X display of its own that has a window manager (openbox), for the
# tests of how the plug-in's windows behave under one. The command's exit status is the
# script's.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 command [arguments...]"; exit 2; }

work="$(mktemp -d /tmp/zvx-wm.XXXXXX)"
server=""
manager=""

finish() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# The server picks a free display number and writes it to descriptor 3. It does not reset when
# its last client goes, so the checks below do not make it reset between two window managers.
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!

for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# The window manager keeps its own files in a home of its own. Its first connection can fail
# now and then although the server is up and answers a moment later (seen with several servers
# starting at once), so a window manager that exits before it is running is started again.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for _ in 1 2 3; do
    HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
        openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    manager=$!
    for _ in $(seq 1 100); do
        wm_running && break
        kill -0 "$manager" 2>/dev/null || break
        sleep 0.1
    done
    wm_running && break
    kill "$manager" 2>/dev/null
    wait "$manager" 2>/dev/null
    manager=""
done
wm_running || { echo "the window manager did not start"; cat "$work/openbox.log"; exit 1; }

"$@"

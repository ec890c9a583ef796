#!/usr/bin/env bash
# Starts the standalone program on the X display, waits for its window, asks it to quit
# (SIGINT, which JUCE's message loop turns into a normal quit) and expects a clean exit.
# Given a third argument, a file, the program starts with that file as its editor settings
# file, and must have replaced it by a settings file of its own when it quits.
set -uo pipefail
program="$1"
title="$2"
settings_given="${3:-}"
[ -n "${DISPLAY:-}" ] || { echo "needs an X display"; exit 1; }

# The program keeps its settings, presets and logs in a private home of its own.
home="$(mktemp -d /tmp/zvx-standalone-home.XXXXXX)"
trap 'rm -rf "$home"' EXIT
settings="$home/config/Zentravox/Zentravox.settings"

if [ -n "$settings_given" ]; then
    mkdir -p "$(dirname "$settings")"
    cp "$settings_given" "$settings"
fi

HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_DOCUMENTS_DIR="$home/Documents" \
    "$program" >/tmp/zvx-standalone.$$.log 2>&1 &
pid=$!

# Whether a window with the title belongs to this program. Other tests may show windows of
# the same title on the same display, and a SIGINT sent before the program has set up its
# handler is lost.
window_of_program_shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{ print $1 }'); do
        if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -qx "_NET_WM_PID(CARDINAL) = $pid"; then
            return 0
        fi
    done
    return 1
}

shown=0
for _ in $(seq 1 300); do
    if window_of_program_shown; then shown=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

if [ "$shown" != 1 ]; then
    echo "no window titled $title appeared"
    cat /tmp/zvx-standalone.$$.log
    kill -9 "$pid" 2>/dev/null
    exit 1
fi

kill -INT "$pid"
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

if kill -0 "$pid" 2>/dev/null; then
    echo "still running 20 s after being asked to quit; its output and threads:"
    cat /tmp/zvx-standalone.$$.log
    gdb -p "$pid" -batch -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' | head -c 30000
    kill -9 "$pid"
    exit 1
fi

wait "$pid"
status=$?
rm -f /tmp/zvx-standalone.$$.log
echo "window shown, exit status $status"

if [ -n "$settings_given" ] && ! { [ "$(stat -c %s "$settings")" -lt 1024 ] && grep -q '<VALUE name="scaleFactor"' "$settings"; }; then
    echo "the settings file was not replaced by one of the program's own:"
    head -c 300 "$settings"
    exit 1
fi

exit "$status"

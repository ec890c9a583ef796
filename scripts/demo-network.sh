#!/usr/bin/env bash
# Runs inside the private network namespace (through scripts/netns-run): wires a virtual host
# to this namespace, starts a lively simulated unit there (it turns a knob and swings its
# meters now and then) and then runs the given command beside it. The unit stops when the
# command ends.
#
#   usage: demo-network.sh SIM_UNIT_PROGRAM COMMAND [ARGS...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: demo-network.sh SIM_UNIT_PROGRAM COMMAND [ARGS...]" >&2; exit 2; }
unit_program="$1"
shift

computer=10.61.1.1
unit=10.61.1.10

ip link add zvx0 type veth peer name zvxunit
ip addr add "$computer/24" dev zvx0
ip link set zvx0 up

# The unit's host is a namespace of its own; it takes its end of the link once it is there.
unshare --net -- sh -c '
    while ! ip link show zvxunit >/dev/null 2>&1; do sleep 0.05; done
    ip link set lo up
    ip addr add "$1/24" dev zvxunit
    ip link set zvxunit up
    exec "$0" --bind "$1" --broadcast "${1%.*}.255" --report-target "$2" --lively' \
    "$unit_program" "$unit" "$computer" &
unit_pid=$!
trap 'kill "$unit_pid" 2>/dev/null || true; wait "$unit_pid" 2>/dev/null || true' EXIT

own_namespace="$(readlink /proc/self/ns/net)"
while [ "$(readlink "/proc/$unit_pid/ns/net")" = "$own_namespace" ]; do sleep 0.05; done
ip link set zvxunit netns "$unit_pid"

"$@"

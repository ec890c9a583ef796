#!/usr/bin/env bash
# Runs a command beside the Linux simulated unit on a virtual LAN. Inside the private network
# namespace (scripts/netns-run) the computer gets 10.61.1.1/24 on one end of a veth link; the
# unit runs at 10.61.1.10 in a namespace of its own on the other end, answers discovery probes
# to the link's broadcast address and reports to the computer. The unit prints every HTTP
# request it receives into the given file. The command sees ZVX_UNIT_ADDRESS and
# ZVX_UNIT_REQUESTS; the unit stops when it ends.
#   unit_lan.sh <zvx-sim-unit> <requests file> <command...>
set -euo pipefail
unit_program="$1"
requests="$2"
shift 2

computer=10.61.1.1
unit=10.61.1.10

ip link add zvxwin0 type veth peer name zvxwinunit
ip addr add "$computer/24" dev zvxwin0
ip link set zvxwin0 up

: > "$requests"
unshare --net -- sh -c '
    while ! ip link show zvxwinunit >/dev/null 2>&1; do sleep 0.05; done
    ip link set lo up
    ip addr add "$1/24" dev zvxwinunit
    ip link set zvxwinunit up
    exec "$0" --bind "$1" --broadcast "${1%.*}.255" --report-target "$2" --print-requests' \
    "$unit_program" "$unit" "$computer" > "$requests" &
unit_pid=$!
trap 'kill "$unit_pid" 2>/dev/null || true; wait "$unit_pid" 2>/dev/null || true' EXIT

own_namespace="$(readlink /proc/self/ns/net)"
while [ "$(readlink "/proc/$unit_pid/ns/net")" = "$own_namespace" ]; do sleep 0.05; done
ip link set zvxwinunit netns "$unit_pid"
# The unit names its address once everything is bound.
timeout 30 sh -c 'until grep -q "^unit " "$0"; do sleep 0.05; done' "$requests"

ZVX_UNIT_ADDRESS="$unit" ZVX_UNIT_REQUESTS="$requests" "$@"

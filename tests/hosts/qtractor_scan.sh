#!/usr/bin/env bash
# Qtractor's plug-in scanner, a real third-party host, loads and lists both plug-ins. It reads
# lines "HINT:path" on standard input and prints one line per plug-in it could load:
# type|name|audio ins:outs|MIDI ins:outs|parameter ins:outs|flags|path|index|id
set -uo pipefail
vst2="$1"
clap="$2"
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
[ -x "$scanner" ] || { echo "missing $scanner (package qtractor)"; exit 1; }

home=$(mktemp -d /tmp/zvx-qtractor-home-XXXXXX)
trap 'rm -rf "$home"' EXIT

output=$(printf 'VST:%s\nCLAP:%s\n' "$vst2" "$clap" | HOME="$home" timeout 120 "$scanner" 2>"$home/scan.log")
status=$?
echo "$output"

fail() { echo "FAIL: $1"; cat "$home/scan.log"; exit 1; }
[ "$status" -eq 0 ] || fail "scanner exit status $status"
[ "$(wc -l <<<"$output")" -eq 2 ] || fail "expected two plug-in lines"

# JUCE's VST2 wrapper announces the most channels the processor's buses accept: two each.
grep -qxF "VST|Zentravoxv2|2:2|0:0|20:0|GUI,EXT,RT|$vst2|0|0x5a767852" <<<"$output" || fail "VST2 line"
# The scanner makes the CLAP line's id up from the plug-in's id string; it is not ours.
grep -qE "^CLAP\|Zentravoxv2\|2:2\|0:0\|20:0\|GUI,EXT,RT\|$clap\|0\|0x[0-9a-f]+$" <<<"$output" || fail "CLAP line"
echo "both plug-ins listed"

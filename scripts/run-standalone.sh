#!/usr/bin/env bash
# Sets up, builds and starts the standalone program inside a private network namespace,
# beside a lively simulated unit on a virtual host of its own (scripts/demo-network.sh): the
# program finds the unit, follows its knobs and meters and sends changes back.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

exec "$root/scripts/netns-run" "$root/scripts/demo-network.sh" "$build/tools/sim_unit/zvx-sim-unit" \
    "$build/Zentravoxv2_artefacts/RelWithDebInfo/Standalone/Zentravoxv2"

#!/usr/bin/env bash
# Sets up, builds and starts the standalone program inside a private network namespace.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

exec "$root/scripts/netns-run" "$build/Zentravoxv2_artefacts/RelWithDebInfo/Standalone/Zentravoxv2"

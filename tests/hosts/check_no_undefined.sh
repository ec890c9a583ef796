#!/usr/bin/env bash
# Fails when a shared module has symbols that no library it depends on provides.
set -euo pipefail
module="$1"
[ -f "$module" ] || { echo "missing: $module"; exit 1; }
report=$(ldd -r "$module" 2>&1 || true)
if grep -q "undefined symbol" <<<"$report"; then
    grep "undefined symbol" <<<"$report" | head -20
    exit 1
fi
echo "no unresolved symbols in $(basename "$module")"

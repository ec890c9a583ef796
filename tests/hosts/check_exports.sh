#!/usr/bin/env bash
# Fails unless the module's strong dynamic exports are exactly the given symbols (weak
# template copies aside, which the linker may publish from inline code).
set -euo pipefail
module="$1"
shift
actual=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBR]$/ { print $3 }' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$actual" != "$expected" ]; then
    echo "exports of $(basename "$module"):"
    echo "$actual"
    echo "expected:"
    echo "$expected"
    exit 1
fi
echo "$(basename "$module") exports $*"

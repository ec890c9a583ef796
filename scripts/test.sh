#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite inside a private network namespace, on a
# virtual X display; then builds the system's code and its own tests once more with
# ThreadSanitizer and runs them again, where any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
tsan_build="${TSAN_BUILD_DIR:-$root/build-tsan}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

"$root/scripts/netns-run" xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"

tsan_flags="-fsanitize=thread"
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$tsan_flags" -DCMAKE_CXX_FLAGS="$tsan_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$tsan_flags" -DCMAKE_SHARED_LINKER_FLAGS="$tsan_flags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$tsan_flags" >/dev/null
cmake --build "$tsan_build" --parallel "$(nproc)" --target zvx_tests zvx_vst2_host zvx_clap_host zvx_vst3_host

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$root/scripts/netns-run" \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$tsan_build" --output-on-failure --parallel "$(nproc)" --label-regex system "$@"

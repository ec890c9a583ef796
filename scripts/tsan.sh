#!/usr/bin/env bash
# Builds the system's code and its tests with ThreadSanitizer into build-tsan (or the folder
# in TSAN_BUILD_DIR) and runs the tests of the threaded roads (the report receiver, the
# project state across threads and the end-to-end connected road) inside a private network
# namespace. Any ThreadSanitizer report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TSAN_BUILD_DIR:-$root/build-tsan}"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$build" --parallel "${BUILD_JOBS:-$(nproc)}" --target zvx_tests

TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$root/scripts/netns-run" "$build/tests/zvx_tests" \
    --gtest_filter='ConnectedRoadTest.*:UDPReceiverTest.*:ProjectStateThreadTest.*:RestoreWithUnitTest.*'

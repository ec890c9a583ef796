#!/usr/bin/env bash
# Builds the fuzz targets: the shared code compiled for libFuzzer with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer (an UndefinedBehaviorSanitizer report ends the process), in a
# build folder of its own (FUZZ_BUILD_DIR, by default build-fuzz); libFuzzer's own main comes
# in only where the targets are linked. Further arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fuzz_build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
link_flags="-fsanitize=address,undefined"

cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZVX_FUZZING=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link_flags" -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$link_flags" "$@" >/dev/null
cmake --build "$fuzz_build" --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}" --target zvx_fuzzers

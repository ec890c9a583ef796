#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite inside a private network namespace, on a
# virtual X display; then builds the system's code and its own tests once more with
# ThreadSanitizer, and once more with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs them again, where any report fails the run. Last, the fuzz targets (clang, libFuzzer)
# run for a bounded time each and over every input that ever crashed them. Then the Windows
# x64 build is cross-compiled and its tests run, the Windows test host under wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
tsan_build="${TSAN_BUILD_DIR:-$root/build-tsan}"
asan_build="${ASAN_BUILD_DIR:-$root/build-asan}"
fuzz_build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
windows_build="${WINDOWS_BUILD_DIR:-$root/build-windows}"

# Configures a build folder whose code is compiled with the given flags and linked with the
# given link flags; further arguments go to cmake.
configure_instrumented() {
    local folder="$1" flags="$2" link_flags="$3"
    shift 3
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$link_flags" -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" \
        -DCMAKE_MODULE_LINKER_FLAGS="$link_flags" "$@" >/dev/null
}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

"$root/scripts/netns-run" xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"

tsan_flags="-fsanitize=thread"
configure_instrumented "$tsan_build" "$tsan_flags" "$tsan_flags"
cmake --build "$tsan_build" --parallel "$(nproc)" --target zvx_tests zvx_juce_tests zvx_vst2_host zvx_clap_host zvx_vst3_host

# The suppressions pass over one race between two parts of JUCE, named in the file.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/hosts/tsan-suppressions.txt" \
    "$root/scripts/netns-run" xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$tsan_build" --output-on-failure --parallel "$(nproc)" --label-regex system "$@"

# An UndefinedBehaviorSanitizer report ends the process, as an AddressSanitizer report does.
asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
configure_instrumented "$asan_build" "$asan_flags" "$asan_flags"
cmake --build "$asan_build" --parallel "$(nproc)" --target zvx_tests zvx_juce_tests zvx_vst2_host zvx_clap_host zvx_vst3_host

# LeakSanitizer's scan at exit (GCC 12's runtime) crashes on a dynamic TLS entry it recorded
# wrongly for the main thread when a CLAP test alone loads the probe plug-in, whose gestures run
# on the plug-in's own message thread; the same tests on the host's main loop are scanned. These
# two run with every check but the leak scan.
leak_scan_crashes='ClapWrapperTest\.Gestures.*/OwnMessageThread'
asan_options="halt_on_error=1 detect_stack_use_after_return=1"
ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
    "$root/scripts/netns-run" xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$asan_build" --output-on-failure --parallel "$(nproc)" --label-regex system \
    --exclude-regex "$leak_scan_crashes" "$@"
ASAN_OPTIONS="$asan_options detect_leaks=0" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
    "$root/scripts/netns-run" xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$asan_build" --output-on-failure --label-regex system \
    --tests-regex "$leak_scan_crashes" --no-tests=error "$@"

FUZZ_BUILD_DIR="$fuzz_build" "$root/scripts/fuzz-build.sh"

"$root/scripts/netns-run" \
    ctest --test-dir "$fuzz_build" --output-on-failure --parallel "$(nproc)" --label-regex fuzz "$@"

# The Windows x64 deliverables, cross-compiled with MinGW-w64: their export tables, imports and
# version resources, built and installed with --strip, the .zip made from them,
# the Windows test host under wine (a prefix of its own inside the build folder), the plug-in
# beside the Linux build's simulated unit and the plug-in's window drawn offscreen.
BUILD_DIR="$windows_build" "$root/scripts/build-windows.sh" -DBUILD_TESTING=ON \
    -DZVX_LINUX_SIM_UNIT="$build/tools/sim_unit/zvx-sim-unit"
"$root/scripts/netns-run" xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$windows_build" --output-on-failure --parallel "$(nproc)" "$@"

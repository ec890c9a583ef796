#!/usr/bin/env bash
# A longer fuzzing campaign than the test run's minute:
#   scripts/fuzz-long.sh TARGET MINUTES        (TARGET: a folder name in tests/fuzz)
# Builds the fuzz targets (scripts/fuzz-build.sh), runs TARGET for MINUTES minutes inside a
# private network namespace, starting from its seeds and the corpus kept in the repository,
# then merges every input that reached new code into tests/fuzz/TARGET/corpus, which the test
# run's fuzzing starts from too. A crash stops the run; its input is left in the build
# folder's artifacts: mend the fault and add the input to tests/fuzz/TARGET/crashes.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: scripts/fuzz-long.sh TARGET MINUTES" >&2; exit 2; }
target="$1" minutes="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
fuzz_build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
folder="$root/tests/fuzz/$target"
[ -d "$folder/seeds" ] || { echo "no fuzz target named $target in tests/fuzz" >&2; exit 2; }
[[ "$minutes" =~ ^[1-9][0-9]*$ ]] || { echo "MINUTES must be a whole number above 0" >&2; exit 2; }

FUZZ_BUILD_DIR="$fuzz_build" "$root/scripts/fuzz-build.sh"

fuzzer="$fuzz_build/tests/fuzz/zvx_fuzz_$target"
work="$fuzz_build/tests/fuzz/$target"
mkdir -p "$folder/corpus" "$work/long-corpus" "$work/artifacts"

# The limits of the test run's fuzzing (tests/fuzz/CMakeLists.txt).
"$root/scripts/netns-run" "$fuzzer" -max_total_time=$((minutes * 60)) -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=1 "-artifact_prefix=$work/artifacts/" "$work/long-corpus" "$folder/seeds" "$folder/corpus"

"$root/scripts/netns-run" "$fuzzer" -merge=1 -timeout=5 -rss_limit_mb=2048 "$folder/corpus" "$work/long-corpus"
echo "tests/fuzz/$target/corpus now holds $(find "$folder/corpus" -type f | wc -l) inputs"

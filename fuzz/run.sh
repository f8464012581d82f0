#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang++ and runs each for a bounded time. Fails on the first
# crash, sanitizer report or broken invariant, leaving the input that caused it in the build folder.
# Usage: fuzz/run.sh [BUILD_FOLDER] [SECONDS_EACH]   (defaults: build-fuzz, 60)
# A failing input belongs in fuzz/corpus/<harness>/ once fixed: the unit tests replay that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
harnesses=(conversion_run_fuzz readers_fuzz normalize_fuzz morphology_fuzz speechd_protocol_fuzz)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DMOWA_FUZZ=ON -DMOWA_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for harness in "${harnesses[@]}"; do
    # New inputs go to a working corpus in the build folder; the seeds in the source tree stay as they are.
    mkdir -p "$build/corpus/$harness" "$build/artifacts"
    echo "fuzzing $harness for $seconds s" >&2
    if ! "$build/fuzz/$harness" -max_total_time="$seconds" -max_len=20000 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$harness-" "$build/corpus/$harness" "fuzz/corpus/$harness" \
        > "$build/$harness.log" 2>&1; then
        tail -n 60 "$build/$harness.log" >&2
        echo "fuzz: $harness failed; the input is in $build/artifacts/" >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$harness.log" | sed "s/^/$harness /" >&2
done
echo "fuzz: no crash in ${#harnesses[@]} harnesses, $seconds s each" >&2

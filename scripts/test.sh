#!/usr/bin/env bash
# Builds mowa and runs every test, then the whole suite again under the sanitizers, then the fuzzers.
# Installs what is missing first (as root, with apt-get).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leaks included.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOWA_SANITIZE=ON -DMOWA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# And under ThreadSanitizer: long texts are transcribed on several threads.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOWA_TSAN=ON -DMOWA_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$(nproc)"

# The fuzzers, for a bounded time each (MOWA_FUZZ_SECONDS, 30 by default).
fuzz/run.sh build-fuzz "${MOWA_FUZZ_SECONDS:-30}"

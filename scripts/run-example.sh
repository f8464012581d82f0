#!/usr/bin/env bash
# Builds mowa and speaks the bundled example text (or leaves it as build/example/mowa.wav where the
# machine has no audio output), and returns when the speech has ended. Installs what is missing first (as root, with apt-get).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target mowa phoplayer

mkdir -p build/example
cd build/example
rm -f mowa.wav
../mowa ../../examples/przyklad.txt
echo

# mowa starts the player and returns at once. The player holds a lock on mowa.lock while it waits for
# its turn and speaks: wait until it has taken it (or already made the sound file), then until it ends.
held() { [ -e mowa.lock ] && grep -q ":$(stat -c %i mowa.lock) " /proc/locks; }
for _ in $(seq 100); do
    held || [ -s mowa.wav ] && break
    sleep 0.05
done
while held; do sleep 0.1; done
if [ -s mowa.wav ]; then echo "run-example: no audio output here; the speech is in build/example/mowa.wav"; fi

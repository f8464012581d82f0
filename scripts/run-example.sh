#!/usr/bin/env bash
# Builds mowa and speaks the bundled example text (or leaves it as build/example/mowa.wav where the
# machine has no audio output). Installs what is missing first (as root, with apt-get).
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

# mowa starts the player and returns at once; wait until it has made the sound and finished playing.
for _ in $(seq 600); do
    [ -s mowa.wav ] && break
    sleep 0.1
done
[ -s mowa.wav ] || { echo "run-example: the player made no mowa.wav" >&2; exit 1; }
flock mowa.lock true

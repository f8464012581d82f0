#!/usr/bin/env bash
# Speaks real sentences with the built mowa in both prosodies (no player) and prints the table of the
# prosody targets, plain against natural, in both readings of a syllable.
# Usage: bench/prosody/measure.sh [BUILD_FOLDER] [SENTENCES] [SERIES_OUT]   (defaults: build and
#        bench/prosody/sentences.txt, the tuning set; bench/prosody/check.txt is the check set; needs
#        BUILD_FOLDER/mowa and BUILD_FOLDER/bench/mowa_prosody_measure). With SERIES_OUT it also writes
#        the pitch and phonemes of the sentences there, for bench/prosody/plot.sh. MEASURE_STRICT=1
#        takes each vowel's pitch from its own points and a word's end from its last vowel.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
sentences=${2:-bench/prosody/sentences.txt}
series=${3:-}
strict=${MEASURE_STRICT:+--strict}
for f in "$build/mowa" "$build/bench/mowa_prosody_measure"; do
    [ -x "$f" ] || { echo "measure: $f is missing; build with: cmake --build $build" >&2; exit 1; }
done
tmp=$(mktemp -d /tmp/mowa-prosody-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# One paragraph, as a text would hold the sentences: each after the last and a space.
paste -s -d ' ' "$sentences" > "$tmp/text.txt"
"$build/mowa" -q --no-play -o "$tmp/plain.pho" "$tmp/text.txt"
"$build/mowa" -q --no-play --prosody=natural -o "$tmp/natural.pho" "$tmp/text.txt"
if [ -n "$series" ]; then
    "$build/bench/mowa_prosody_measure" "$sentences" "$tmp/plain.pho" "$tmp/natural.pho" \
        --series 0 200 "$series"
else
    "$build/bench/mowa_prosody_measure" $strict "$sentences" "$tmp/plain.pho" "$tmp/natural.pho"
fi

#!/usr/bin/env bash
# Speaks the real sentences of bench/prosody/sentences.txt with the built mowa in both prosodies (no player)
# and prints the table of the prosody targets, plain against natural.
# Usage: bench/prosody/measure.sh [BUILD_FOLDER] [SERIES_OUT]   (default: build; needs BUILD_FOLDER/mowa and
#        BUILD_FOLDER/bench/mowa_prosody_measure). With SERIES_OUT it also writes the pitch and phonemes
#        of a few sentences there, for bench/prosody/plot.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
series=${2:-}
for f in "$build/mowa" "$build/bench/mowa_prosody_measure"; do
    [ -x "$f" ] || { echo "measure: $f is missing; build with: cmake --build $build" >&2; exit 1; }
done
tmp=$(mktemp -d /tmp/mowa-prosody-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# One paragraph, as a text would hold the sentences: each after the last and a space.
paste -s -d ' ' bench/prosody/sentences.txt > "$tmp/text.txt"
"$build/mowa" -q --no-play -o "$tmp/plain.pho" "$tmp/text.txt"
"$build/mowa" -q --no-play --prosody=natural -o "$tmp/natural.pho" "$tmp/text.txt"
if [ -n "$series" ]; then
    "$build/bench/mowa_prosody_measure" bench/prosody/sentences.txt "$tmp/plain.pho" "$tmp/natural.pho" \
        --series 0 200 "$series"
else
    "$build/bench/mowa_prosody_measure" bench/prosody/sentences.txt "$tmp/plain.pho" "$tmp/natural.pho"
    echo
    echo "The same with every vowel line counted as a syllable (an \"i\" before a vowel too):"
    "$build/bench/mowa_prosody_measure" --every-vowel bench/prosody/sentences.txt "$tmp/plain.pho" "$tmp/natural.pho" |
        grep -E '^\| (target|T1|T8)|met:'
fi

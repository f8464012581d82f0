#!/usr/bin/env bash
# End-to-end speed and memory of the built mowa on big inputs, run as `mowa --no-play FILE`.
# Usage: bench/end_to_end.sh [BUILD_FOLDER]   (default: build; needs BUILD_FOLDER/mowa,
#        BUILD_FOLDER/bench/mowa_menu_soak and BUILD_FOLDER/bench/mowa_io_floor, so configure with
#        -DMOWA_BENCH=ON, the default)
# Prints input MB/s and peak resident memory per input byte for each case (the corpus also with
# --normalize and with --prosody=natural, and how their speed compares, and one long sentence natural);
# mowa's wall time against the I/O floor (the same input read
# and as many bytes written the same way, with no transcription), in pairs of runs taken by turns; the
# instructions per input byte on the first 1 MB of the corpus, without and with --normalize, where
# valgrind is installed; and the
# resident memory of one menu session after 100 and after 1,000 conversions.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for f in "$build/mowa" "$build/bench/mowa_menu_soak" "$build/bench/mowa_io_floor"; do
    [ -x "$f" ] || { echo "end_to_end: $f is missing; build with: cmake --build $build" >&2; exit 1; }
done
mowa=$(realpath "$build/mowa")
soak=$(realpath "$build/bench/mowa_menu_soak")
floor=$(realpath "$build/bench/mowa_io_floor")
[ -x /usr/bin/time ] || scripts/install-deps.sh time
dpkg-query -W -f='${Status}' manpages-pl 2>/dev/null | grep -q 'install ok installed' ||
    scripts/install-deps.sh manpages-pl

tmp=$(mktemp -d /tmp/mowa-bench-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin" "$tmp/work" "$tmp/nothing"
cp "$mowa" "$tmp/bin/mowa"  # alone in its folder: no player beside it

# The corpus: Polish manual pages as plain text, in code page 1250, repeated to 20 MB.
echo "building the corpus from manpages-pl..." >&2
bench/polish_pages.sh 3000000 "$tmp/pages.1250"
repeat_to() {  # repeat_to BYTES FILE: FILE repeated and cut to BYTES
    local bytes=$1 file=$2 size
    # A short file is first doubled up to 1 MB, so the copying below takes a few dozen steps.
    while [ "$(stat -c %s "$file")" -lt 1000000 ]; do
        cat "$file" "$file" > "$tmp/doubled" && mv "$tmp/doubled" "$file"
    done
    size=$(stat -c %s "$file")
    # head stops reading once it has enough, which ends the copying loop with a broken pipe.
    (set +o pipefail; for _ in $(seq $((bytes / size + 1))); do cat "$file"; done | head -c "$bytes")
}
repeat_to 20000000 "$tmp/pages.1250" > "$tmp/corpus.txt"
# One sentence: the corpus without its marks, and one mark at the end.
tr -d '.!?' < "$tmp/pages.1250" > "$tmp/nomarks.1250"
# One word: letters only (Polish ones among them), and one mark at the end.
printf 'chrz\xB9szczgrzmiwtrzcinie\xBF\xF3\xB3\xE6g\xEAl\xB9ja\x9F\xF1' > "$tmp/word.1250"
for mb in 10 50; do
    { repeat_to $((mb * 1000000 - 1)) "$tmp/nomarks.1250"; printf '.'; } > "$tmp/sentence$mb.txt"
    { repeat_to $((mb * 1000000 - 1)) "$tmp/word.1250"; printf '.'; } > "$tmp/word$mb.txt"
done
# Short sentences (300 KB of the corpus), then one 50 MB sentence: the long one must cost no more memory
# than it does alone.
{ head -c 300000 "$tmp/corpus.txt"; printf '.'; cat "$tmp/sentence50.txt"; } > "$tmp/mixed50.txt"
rm "$tmp/nomarks.1250"

echo "machine: $(nproc) cores"
# measure NAME FILE [OPTION...]: the best of five runs for the speed (this shared machine has slow
# moments), the largest peak for the memory.
measure() {
    local name=$1 file=$2 bytes best=0 peak=0
    shift 2
    bytes=$(stat -c %s "$file")
    for _ in 1 2 3 4 5; do
        local start end ns kb
        start=$(date +%s%N)
        (cd "$tmp/work" && PATH="$tmp/nothing" /usr/bin/time -f %M -o "$tmp/time" "$tmp/bin/mowa" --no-play "$@" "$file" >/dev/null) ||
            { echo "end_to_end: mowa failed on $name" >&2; exit 1; }
        end=$(date +%s%N)
        ns=$((end - start))
        kb=$(tail -n 1 "$tmp/time")
        if [ "$best" -eq 0 ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
        if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
        rm -f "$tmp/work/mowa.pho"
    done
    awk -v n="$name" -v b="$bytes" -v ns="$best" -v kb="$peak" 'BEGIN {
        printf "%-22s %6.1f MB in %6.2f s: %6.1f MB/s, peak resident %7.1f MB = %5.1f bytes per input byte\n",
               n, b / 1e6, ns / 1e9, b / 1e6 / (ns / 1e9), kb * 1024 / 1e6, kb * 1024 / b }'
    echo "$name $((best / (bytes / 1000000)))" >> "$tmp/per-mb"
}
measure "corpus" "$tmp/corpus.txt"
measure "corpus --normalize" "$tmp/corpus.txt" --normalize
measure "corpus --prosody=natural" "$tmp/corpus.txt" --prosody=natural
awk '$1 == "corpus" { if ($2 == "--normalize") normalized = $3; else if ($2 == "--prosody=natural") natural = $3; else plain = $2 }
     END { printf "corpus with --normalize: %.0f%% of the speed without it\n", 100 * plain / normalized
           printf "corpus with --prosody=natural: %.0f%% of the speed without it\n", 100 * plain / natural }' "$tmp/per-mb"
measure "natural, one sentence 10 MB" "$tmp/sentence10.txt" --prosody=natural
for mb in 10 50; do measure "one sentence $mb MB" "$tmp/sentence$mb.txt"; done
for mb in 10 50; do measure "one word $mb MB" "$tmp/word$mb.txt"; done
measure "short, then 50 MB one" "$tmp/mixed50.txt"
# Linear cost: the time per input MB of the 50 MB cases against the 10 MB ones.
awk '$1 == "one" { key = $2; per[key, $3] = $NF }
     END { printf "linearity (time per MB, 50 MB / 10 MB): one sentence %.2f, one word %.2f\n",
                  per["sentence", 50] / per["sentence", 10], per["word", 50] / per["word", 10] }' "$tmp/per-mb"

# paired NAME FILE: mowa and the I/O floor by turns, seven pairs, each median; the floor writes as many
# bytes as mowa's phoneme file holds (one more: mowa cuts the last line end off).
paired() {
    local name=$1 file=$2 bytes out
    bytes=$(stat -c %s "$file")
    (cd "$tmp/work" && PATH="$tmp/nothing" "$tmp/bin/mowa" --no-play "$file" >/dev/null)
    out=$(($(stat -c %s "$tmp/work/mowa.pho") + 1))
    rm -f "$tmp/work/mowa.pho" "$tmp/pairs"
    for _ in 1 2 3 4 5 6 7; do
        local start middle end
        start=$(date +%s%N)
        (cd "$tmp/work" && PATH="$tmp/nothing" "$tmp/bin/mowa" --no-play "$file" >/dev/null)
        middle=$(date +%s%N)
        (cd "$tmp/work" && "$floor" "$file" "$out" >/dev/null)
        end=$(date +%s%N)
        echo "$((middle - start)) $((end - middle))" >> "$tmp/pairs"
        rm -f "$tmp/work/mowa.pho" "$tmp/work/floor.pho"
    done
    local mowaMedian floorMedian
    mowaMedian=$(sort -n -k1,1 "$tmp/pairs" | awk 'NR == 4 { print $1 }')
    floorMedian=$(sort -n -k2,2 "$tmp/pairs" | awk 'NR == 4 { print $2 }')
    awk -v n="$name" -v b="$bytes" -v o="$out" -v m="$mowaMedian" -v f="$floorMedian" 'BEGIN {
        printf "%-22s %6.1f MB in, %6.1f MB out: mowa %5.2f s, I/O floor %5.2f s (medians of 7 pairs): mowa/floor %.2f\n",
               n, b / 1e6, o / 1e6, m / 1e9, f / 1e9, m / f }'
}
paired "corpus" "$tmp/corpus.txt"
paired "one sentence 10 MB" "$tmp/sentence10.txt"

# Instructions per input byte (callgrind) on the first 1 MB of the corpus, without and with --normalize:
# unlike the times above, the machine's load does not change them.
if valgrind=$(command -v valgrind); then
    head -c 1000000 "$tmp/corpus.txt" > "$tmp/corpus1m.txt"
    for option in "" --normalize; do
        (cd "$tmp/work" && PATH="$tmp/nothing" "$valgrind" --tool=callgrind --callgrind-out-file="$tmp/callgrind.out" \
            "$tmp/bin/mowa" --no-play $option "$tmp/corpus1m.txt" >/dev/null 2>"$tmp/callgrind.log")
        rm -f "$tmp/work/mowa.pho"
        awk -v o="${option:+ with $option}" '/refs:/ { gsub(",", "", $NF); if ($NF > most) most = $NF }
             END { printf "instructions%s: %.1f per input byte on the first 1 MB of the corpus (callgrind)\n", o, most / 1e6 }' \
            "$tmp/callgrind.log" | tee -a "$tmp/instructions"
    done
    awk '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "per") per[NR] = $i }
         END { printf "corpus with --normalize, in instructions: %.0f%% of the speed without it\n", 100 * per[1] / per[2] }' \
        "$tmp/instructions"
fi

# One menu session of 1,000 conversions at a terminal.
printf '%s\n' 'Dzień dobry! Nazywam się Mowa i czytam polskie teksty na głos.' \
    'Wpisz zdanie, a ja je wypowiem. Czy to nie proste?' \
    'Chrząszcz brzmi w trzcinie, a żaba skacze przez źródło.' > "$tmp/typed.txt"
PATH="$tmp/nothing" "$soak" "$tmp/bin/mowa" "$tmp/work" 1000 "$tmp/typed.txt" |
    awk '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] } }
         END { printf "menu session: %d conversions in %.1f s, resident %d KB after 100, %d KB after 1000 (growth %d KB), exit %d\n",
                      v["conversions"], v["seconds"], v["rss_kb_after_100"], v["rss_kb_after_1000"],
                      v["rss_kb_after_1000"] - v["rss_kb_after_100"], v["status"] }'

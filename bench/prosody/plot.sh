#!/usr/bin/env bash
# Draws the pitch and timing of three of the measured sentences, plain against natural, into a PNG:
# the pitch line the synthesiser follows (Hz, over ms from the sentence's start) and, below it, each
# vowel as a bar as long as it lasts.
# Usage: bench/prosody/plot.sh [BUILD_FOLDER] [OUTPUT.png]   (default: build, docs/prosody.png; needs
#        gnuplot, from Debian's gnuplot-nox)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
output=${2:-docs/prosody.png}
command -v gnuplot >/dev/null || { echo "plot: gnuplot is missing (apt-get install gnuplot-nox)" >&2; exit 1; }
tmp=$(mktemp -d /tmp/mowa-plot-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
bench/prosody/measure.sh "$build" bench/prosody/sentences.txt "$tmp/series" >/dev/null
mkdir -p "$(dirname "$output")"

# The sentences drawn, by their line in bench/prosody/sentences.txt counted from 0: a statement with a
# comma, a yes/no question, an exclamation.
sentences=(45 64 3)
{
    echo "set terminal pngcairo size 1400,1100 font 'DejaVu Sans,11'"
    echo "set output '$output'"
    echo "set multiplot layout 3,1"
    echo "set ylabel 'Hz'"
    echo "set xlabel 'ms'"
    echo "set yrange [110:340]"
    echo "set grid ytics"
    echo "set key top right"
    for n in "${sentences[@]}"; do
        title=$(sed -n "$((n + 1))p" bench/prosody/sentences.txt | sed "s/'/''/g")
        echo "set title '$title'"
        # Columns: mode, start, end, symbol, pitch at start, middle and end, vowel.
        echo "plot '$tmp/series' index $((2 * n)) using 2:5:(\$3-\$2):(\$7-\$5) with vectors nohead lw 2 lc rgb '#999999' title 'plain', \\"
        echo "     '' index $((2 * n + 1)) using 2:5:(\$3-\$2):(\$7-\$5) with vectors nohead lw 2.5 lc rgb '#c0392b' title 'natural', \\"
        echo "     '' index $((2 * n)) using 2:(\$8 > 0 ? 125 : 1/0):(\$3-\$2):(0) with vectors nohead lw 6 lc rgb '#999999' notitle, \\"
        echo "     '' index $((2 * n + 1)) using 2:(\$8 > 0 ? 117 : 1/0):(\$3-\$2):(0) with vectors nohead lw 6 lc rgb '#c0392b' notitle"
    done
    echo "unset multiplot"
} > "$tmp/plot.gp"
gnuplot "$tmp/plot.gp"
echo "plot: $output" >&2

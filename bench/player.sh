#!/usr/bin/env bash
# The speaking player as a listener meets it: how soon the first sample reaches the audio player after
# `mowa FILE` returns, for texts of 1 KB, 100 KB and 1 MB; and the peak resident memory of phoplayer with
# its mbrola and audio player for 1 KB and 10 MB of phonemes. The audio player is a stand-in first on
# PATH that notes when its first byte arrives and takes the rest as fast as it comes.
# Usage: bench/player.sh [BUILD_FOLDER]   (default: build; needs BUILD_FOLDER/mowa and phoplayer)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for f in "$build/mowa" "$build/phoplayer"; do
    [ -x "$f" ] || { echo "player bench: $f is missing; build with: cmake --build $build" >&2; exit 1; }
done
mowa=$(realpath "$build/mowa")
phoplayer=$(realpath "$build/phoplayer")
[ -x /usr/bin/mbrola ] && [ -f /usr/share/mbrola/pl1/pl1 ] || scripts/install-deps.sh
dpkg-query -W -f='${Status}' manpages-pl 2>/dev/null | grep -q 'install ok installed' ||
    scripts/install-deps.sh manpages-pl

tmp=$(mktemp -d /tmp/mowa-player-bench-XXXXXX)
cleanup() {
    "$phoplayer" --stop "$tmp/work/mowa.pho" || true
    rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/bin" "$tmp/work"

# The stand-in audio player: the time its first byte came, then everything else into nothing.
cat > "$tmp/bin/aplay" <<STANDIN
#!/bin/bash
read -r -N 1 _ && echo "\$EPOCHREALTIME" > "$tmp/first.tmp" && mv "$tmp/first.tmp" "$tmp/first"
exec cat > /dev/null
STANDIN
chmod +x "$tmp/bin/aplay"
export PATH="$tmp/bin:/usr/bin:/bin"

# The texts: Polish manual pages as plain text, code page 1250, cut to size and ended by a full stop.
echo "building the texts from manpages-pl..." >&2
bench/polish_pages.sh 1200000 "$tmp/pages.1250"
for bytes in 1000 100000 1000000; do
    { head -c $((bytes - 1)) "$tmp/pages.1250"; printf '.'; } > "$tmp/text$bytes.txt"
done

echo "machine: $(nproc) cores"
echo "time from mowa FILE returning to the first sample at the audio player (best and median of 5):"
for bytes in 1000 100000 1000000; do
    times=()
    for _ in 1 2 3 4 5; do
        rm -f "$tmp/first"
        (cd "$tmp/work" && "$mowa" "$tmp/text$bytes.txt" > /dev/null)
        returned=$EPOCHREALTIME
        for _ in $(seq 2000); do [ -e "$tmp/first" ] && break; sleep 0.005; done
        [ -e "$tmp/first" ] || { echo "player bench: no sound within 10 s" >&2; exit 1; }
        times+=("$(awk -v a="$returned" -v b="$(cat "$tmp/first")" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
        "$phoplayer" --stop "$tmp/work/mowa.pho"
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v n="$bytes" '{ t[NR] = $1 }
        END { printf "  %8d-byte text: best %6.1f ms, median %6.1f ms\n", n, t[1], t[3] }'
done

# Peak memory: each process of the player's tree tells its own peak resident memory, and the figure is
# their sum (at least the peak of the sum): mbrola through GNU time, the audio player (cat taking the
# sound) likewise, and phoplayer through its VmHWM, read by the audio player once the sound has ended.
cat > "$tmp/bin/mbrola" <<STANDIN
#!/bin/sh
exec /usr/bin/time -f %M -o "$tmp/mbrola.kb" /usr/bin/mbrola "\$@"
STANDIN
cat > "$tmp/bin/aplay" <<STANDIN
#!/bin/sh
/usr/bin/time -f %M -o "$tmp/aplay.kb" cat > /dev/null
awk '/^VmHWM:/ { print \$2 }' /proc/\$PPID/status > "$tmp/phoplayer.kb"
STANDIN
chmod +x "$tmp/bin/mbrola" "$tmp/bin/aplay"
[ -x /usr/bin/time ] || scripts/install-deps.sh time

(cd "$tmp/work" && "$mowa" "$tmp/text1000000.txt" > /dev/null && "$phoplayer" --stop mowa.pho)
pho="$tmp/work/mowa.pho"
# 10 MB of phonemes: the 1 MB text's, repeated, in whole lines; 1 KB: its first lines.
while [ "$(stat -c %s "$tmp/big.pho" 2>/dev/null || echo 0)" -lt 10000000 ]; do
    cat "$pho" >> "$tmp/big.pho"
    echo >> "$tmp/big.pho"
done
head -c 10000000 "$tmp/big.pho" | sed '$d' > "$tmp/work/ten-mb.pho"
head -c 1000 "$pho" | sed '$d' > "$tmp/work/one-kb.pho"
echo "peak resident memory of phoplayer, mbrola and the audio player, each and together:"
for name in one-kb ten-mb; do
    file="$tmp/work/$name.pho"
    rm -f "$tmp"/*.kb
    start=$EPOCHREALTIME
    "$phoplayer" database=pl1 vol=1.5 "$file" 2>/dev/null ||
        { echo "player bench: phoplayer failed on $name" >&2; exit 1; }
    awk -v n="$name" -v b="$(stat -c %s "$file")" -v s="$start" -v e="$EPOCHREALTIME" \
        -v p="$(cat "$tmp/phoplayer.kb")" -v m="$(tail -n 1 "$tmp/mbrola.kb")" -v a="$(tail -n 1 "$tmp/aplay.kb")" 'BEGIN {
        printf "  %-6s phonemes (%8d bytes, spoken in %5.1f s): phoplayer %5.2f MB, mbrola %5.2f MB, " \
               "audio player %5.2f MB, together %5.2f MB\n",
               n, b, e - s, p * 1024 / 1e6, m * 1024 / 1e6, a * 1024 / 1e6, (p + m + a) * 1024 / 1e6 }'
done

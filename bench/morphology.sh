#!/usr/bin/env bash
# The morphological dictionary on real Polish text from Debian: the manual pages (manpages-pl, rendered
# by groff), the fortunes (fortunes-pl) and the judged sentences of tests/normalize_real/dev.txt, each in
# code page 1250. For each: the coverage of the words that follow a number and the resident memory
# added, then the open time and look-ups a second.
# Usage: bench/morphology.sh [BUILD_FOLDER] [benchmark options]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
bench="$build/bench/mowa_morphology_bench"
[ -x "$bench" ] || { echo "morphology: $bench is missing; build with: cmake --build $build" >&2; exit 1; }
for package in manpages-pl fortunes-pl; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        scripts/install-deps.sh "$package"
done

tmp=$(mktemp -d /tmp/mowa-morphology-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
echo "building the texts from manpages-pl and fortunes-pl..." >&2
bench/polish_pages.sh 100000000 "$tmp/manpages.1250"
for fortunes in /usr/share/games/fortunes/pl/*; do
    case $fortunes in *.dat | *.u8) continue ;; esac
    [ -f "$fortunes" ] && iconv -c -f UTF-8 -t CP1250 "$fortunes" || true
done > "$tmp/fortunes.1250"
sed -n 's/^< //p' tests/normalize_real/dev.txt | iconv -c -f UTF-8 -t CP1250 > "$tmp/sentences.1250"

"$bench" "$tmp/manpages.1250" "$@"
"$bench" "$tmp/fortunes.1250" --benchmark_filter=LookUp "$@"
"$bench" "$tmp/sentences.1250" --benchmark_filter=LookUpWordsAfterNumbers "$@"

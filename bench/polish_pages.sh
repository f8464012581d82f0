#!/usr/bin/env bash
# Writes Polish manual pages (Debian's manpages-pl, rendered by groff) as plain text in code page 1250,
# the benchmarks' Polish text: pages are added until there are more than BYTES of UTF-8 text.
# Usage: bench/polish_pages.sh BYTES OUTPUT
set -euo pipefail
bytes=$1 output=$2
utf8=$(mktemp /tmp/mowa-pages-XXXXXX)
trap 'rm -f "$utf8"' EXIT
for page in /usr/share/man/pl/man*/*; do
    case $page in *.gz) zcat "$page" ;; *) cat "$page" ;; esac |
        groff -k -t -man -Tutf8 -P-cbou 2>/dev/null || true
    if [ "$(stat -c %s "$utf8")" -gt "$bytes" ]; then break; fi
done >> "$utf8"
iconv -c -f UTF-8 -t CP1250 "$utf8" > "$output"

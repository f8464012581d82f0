#!/usr/bin/env bash
# The manual pages render without a single warning, and each names every long option its program's
# --help shows.
# Usage: tests/man_pages_test.sh SOURCE_FOLDER MOWA PHOPLAYER
set -euo pipefail
source=$1 mowa=$2 phoplayer=$3
status=0
for page in "$source"/man/mowa.1 "$source"/man/phoplayer.1; do
    warnings=$(groff -man -ww -z "$page" 2>&1) || { echo "groff failed on $page" >&2; status=1; }
    if [ -n "$warnings" ]; then
        echo "$page:" >&2
        echo "$warnings" >&2
        status=1
    fi
done
check_options() {  # check_options PROGRAM PAGE
    local option
    for option in $("$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        # groff writes a minus as \- in a page's source
        grep -q -- "${option//-/\\\\-}" "$2" || { echo "$2 does not mention $option" >&2; status=1; }
    done
}
check_options "$mowa" "$source/man/mowa.1"
check_options "$phoplayer" "$source/man/phoplayer.1"
exit $status

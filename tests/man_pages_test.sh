#!/usr/bin/env bash
# The manual pages render without a single warning, each names every long option its program's --help
# shows, and phoplayer's page and the README name the audio players of player/audio_players.h in order.
# Usage: tests/man_pages_test.sh SOURCE_FOLDER MOWA PHOPLAYER SD_MOWA
set -euo pipefail
source=$1 mowa=$2 phoplayer=$3 sd_mowa=$4
status=0
for page in "$source"/man/mowa.1 "$source"/man/phoplayer.1 "$source"/man/sd_mowa.8; do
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
check_options "$sd_mowa" "$source/man/sd_mowa.8"

players=$(sed -n 's/^ *{"\([^"]*\)", "[^"]*", .*/\1/p' "$source/player/audio_players.h")
[ -n "$players" ] || { echo "no audio players in player/audio_players.h" >&2; exit 1; }
# The page lists them one a line (.BR aplay (1),), the README in one run (`aplay`, `paplay`, ...).
page=$(for p in $players; do printf '.BR %s (1)%s\n' "${p//-/\\-}" "$([ "$p" = "${players##*$'\n'}" ] && echo . || echo ,)"; done)
tr '\n' '\001' < "$source/man/phoplayer.1" | grep -qF -- "$(printf '%s\n' "$page" | tr '\n' '\001')" || {
    echo "phoplayer.1 does not list the audio players as:" >&2
    echo "$page" >&2
    status=1
}
readme=$(for p in $players; do printf '`%s`, ' "$p"; done)
readme=${readme%, }
tr '\n' ' ' < "$source/README.md" | grep -qF -- "$readme" || {
    echo "README.md does not name the audio players as: $readme" >&2
    status=1
}
exit $status

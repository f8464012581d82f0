#!/usr/bin/env bash
# Installs what mowa needs to build, test and speak on a Debian machine, when it is missing.
# Usage: scripts/install-deps.sh [extra Debian packages...]
# The synthesiser (mbrola) lives in Debian's contrib component and its Polish voice (mbrola-pl1)
# in non-free; both components are added to the machine's existing Debian source entries when needed.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
          mbrola mbrola-pl1 alsa-utils time groff-base manpages-pl dpkg-dev file
          pulseaudio pulseaudio-utils speech-dispatcher speech-dispatcher-espeak-ng python3-speechd "$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "mowa: missing Debian packages: ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
    exit 1
fi

# Add contrib and non-free to the machine's Debian source entries (those whose address ends in
# /debian or /debian-security), in both source formats.
add_components() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # deb822: a stanza (blank-line separated) with a Debian URI gets its Components line extended.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             {
                 if ($0 ~ /URIs:[^\n]*\/debian(-security)?\/?([[:space:]]|$)/) {
                     n = split($0, lines, "\n"); out = ""
                     for (i = 1; i <= n; i++) {
                         l = lines[i]
                         if (l ~ /^Components:/) {
                             if (l !~ /[[:space:]]contrib([[:space:]]|$)/) l = l " contrib"
                             if (l !~ /[[:space:]]non-free([[:space:]]|$)/) l = l " non-free"
                         }
                         out = out (i > 1 ? "\n" : "") l
                     }
                     print out
                 } else print
             }' "$f" > "$f.mowa-tmp" && mv "$f.mowa-tmp" "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        # one-line entries: "deb URI SUITE main ..." with a Debian URI gains the two components.
        sed -i -E '/^[[:space:]]*deb(-src)?[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]*\/debian(-security)?\/?[[:space:]].*[[:space:]]main([[:space:]]|$)/{
            /[[:space:]]contrib([[:space:]]|$)/!s/[[:space:]]*$/ contrib/
            /[[:space:]]non-free([[:space:]]|$)/!s/[[:space:]]*$/ non-free/
        }' "$f"
    done
}

export DEBIAN_FRONTEND=noninteractive
add_components
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

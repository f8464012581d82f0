#!/usr/bin/env bash
# Installs what mowa needs to build, test and speak on a Debian machine, when it is missing.
# Usage: scripts/install-deps.sh [extra Debian packages...]
# The synthesiser (mbrola) lives in Debian's contrib component and its Polish voice (mbrola-pl1)
# in non-free; both components are added to the machine's existing Debian source entries when needed.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
          mbrola mbrola-pl1 alsa-utils time groff-base manpages-pl dpkg-dev file
          pulseaudio pulseaudio-utils speech-dispatcher speech-dispatcher-espeak-ng python3-speechd "$@")

# The Polish morphological dictionary (Morfologik's polish.dict and polish.info) comes inside
# morfologik-polish.jar of Debian's libmorfologik-stemming2-java (main). The package is downloaded and
# unpacked, not installed (it would bring a Java runtime), and the jar kept where the build looks for it
# (MOWA_DICTIONARY_JAR in CMake); the build takes the two files out of it.
dictionaryPackage=libmorfologik-stemming2-java
dictionaryJar=/var/cache/mowa/morfologik-polish.jar

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ -f "$dictionaryJar" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    [ ${#missing[@]} -eq 0 ] ||
        echo "mowa: missing Debian packages: ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
    [ -f "$dictionaryJar" ] ||
        echo "mowa: missing $dictionaryJar (from $dictionaryPackage); run $0 as root" >&2
    exit 1
fi

# Downloads the dictionary's package into a new folder and keeps its jar. Each step is checked here:
# the caller tries twice, and a shell does not stop on errors inside a function called so.
fetch_dictionary() {
    local tmp status=0
    tmp=$(mktemp -d /tmp/mowa-dictionary-XXXXXX) || return 1
    # apt fetches as its own user where that user can write the folder.
    if id _apt >/dev/null 2>&1; then chown _apt "$tmp"; fi
    (cd "$tmp" && apt-get download -qq "$dictionaryPackage") &&
        dpkg-deb -x "$tmp"/"$dictionaryPackage"_*.deb "$tmp/root" &&
        mkdir -p "$(dirname "$dictionaryJar")" &&
        cp "$tmp/root/usr/share/java/morfologik-polish.jar" "$dictionaryJar.new" &&
        mv "$dictionaryJar.new" "$dictionaryJar" || status=1
    rm -rf "$tmp"
    return $status
}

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
if [ ${#missing[@]} -gt 0 ]; then
    add_components
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ ! -f "$dictionaryJar" ]; then
    # A machine whose package lists are old or missing gets them first.
    fetch_dictionary 2>/dev/null || { apt-get update -qq && fetch_dictionary; }
fi

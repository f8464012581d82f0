#!/usr/bin/env bash
# The Debian package: built with cpack in the build folder, named and described as Debian expects, with
# the programs, their manual pages, the Polish dictionary and the copyright file, and a mowa that
# converts the bundled example once unpacked.
# Usage: tests/package_test.sh SOURCE_FOLDER BUILD_FOLDER VERSION
set -euo pipefail
source=$1 build=$2 version=$3
tmp=$(mktemp -d /tmp/mowa-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/out" > "$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
deb="$tmp/out/mowa_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$tmp/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mowa ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
# One of the audio players' packages, in the order the player tries them (player/audio_players.h).
recommends=$(sed -n 's/^ *{"[^"]*", "\([^"]*\)", .*/\1/p' "$source/player/audio_players.h" | sed ':a;N;s/\n/ | /;ba')
[ -n "$recommends" ] || fail "no audio players in player/audio_players.h"
# and speech-dispatcher, which runs sd_mowa for screen readers.
recommends="$recommends, speech-dispatcher"
[ "$(field Recommends)" = "$recommends" ] || fail "Recommends: $(field Recommends), not $recommends"
depends=$(field Depends)
# The C and C++ runtimes come from the libraries the programs link, with versions dpkg-shlibdeps found.
for needed in 'libc6 (>= ' 'libstdc++6 (>= ' 'mbrola' 'mbrola-pl1'; do
    case ", $depends," in *", $needed"*) ;; *) fail "Depends lacks '$needed': $depends" ;; esac
done

dpkg-deb -c "$deb" | awk '{ print $NF }' | sort > "$tmp/contents"
for path in ./usr/bin/mowa ./usr/bin/phoplayer ./usr/share/man/man1/mowa.1.gz \
            ./usr/share/man/man1/phoplayer.1.gz ./usr/share/doc/mowa/copyright \
            ./usr/lib/speech-dispatcher-modules/sd_mowa ./etc/speech-dispatcher/modules/mowa.conf \
            ./usr/share/man/man8/sd_mowa.8.gz ./usr/share/mowa/polish.dict ./usr/share/mowa/polish.info; do
    grep -qx -- "$path" "$tmp/contents" || fail "$path is not in the package"
done

# The module's configuration is a conffile: an upgrade keeps what the administrator made of it.
dpkg-deb -e "$deb" "$tmp/control"
[ "$(cat "$tmp/control/conffiles")" = /etc/speech-dispatcher/modules/mowa.conf ] ||
    fail "conffiles: $(cat "$tmp/control/conffiles")"

# The unpacked mowa converts the bundled example exactly as the golden file has it.
dpkg-deb -x "$deb" "$tmp/root"
mkdir "$tmp/work"
(cd "$tmp/work" && "$tmp/root/usr/bin/mowa" -q --no-play "$source/examples/przyklad.txt") || fail "the packaged mowa failed"
cmp "$tmp/work/mowa.pho" "$source/tests/golden/przyklad.pho" || fail "the packaged mowa wrote another phoneme file"
zcat "$tmp/root/usr/share/man/man1/mowa.1.gz" | cmp - "$source/man/mowa.1" || fail "mowa.1.gz is not the manual page"
zcat "$tmp/root/usr/share/man/man8/sd_mowa.8.gz" | cmp - "$source/man/sd_mowa.8" || fail "sd_mowa.8.gz is not its page"
cmp "$tmp/root/etc/speech-dispatcher/modules/mowa.conf" "$source/speechd/mowa.conf" || fail "mowa.conf is not the module's"

# The unpacked module answers the server's first line, with mbrola and the voice found.
printf 'INIT\nQUIT\n' | "$tmp/root/usr/lib/speech-dispatcher-modules/sd_mowa" \
    "$tmp/root/etc/speech-dispatcher/modules/mowa.conf" > "$tmp/module.out" 2> "$tmp/module.err" ||
    fail "the packaged sd_mowa failed: $(cat "$tmp/module.err")"
grep -qx '299 OK LOADED SUCCESSFULLY' "$tmp/module.out" || fail "the packaged sd_mowa did not start: $(cat "$tmp/module.out")"
# With -n it reads with the dictionary installed beside it.
read=$(cd "$tmp/work" && echo 'Jadę z 3 kolegami.' | env -u MOWA_DICTIONARY "$tmp/root/usr/bin/mowa" -q -n -t - 2>&1) ||
    fail "the packaged mowa -n -t failed: $read"
[ "$read" = 'Jadę z trzema kolegami.' ] || fail "the packaged mowa -n read: $read"
# The dictionary it reads is the one installed beside it, not the build's: spoilt, it is named as
# missing, and the text is still read.
cp -p "$tmp/root/usr/share/mowa/polish.dict" "$tmp/polish.dict.whole"
printf 'not a dictionary' > "$tmp/root/usr/share/mowa/polish.dict"
read=$(cd "$tmp/work" && echo 'Jadę z 3 kolegami.' | env -u MOWA_DICTIONARY "$tmp/root/usr/bin/mowa" -q -n -t - 2>"$tmp/err") ||
    fail "the packaged mowa -n -t failed with a spoilt dictionary: $read"
grep -q "^mowa: no Polish dictionary.*$tmp/root/usr/share/mowa/polish.dict" "$tmp/err" ||
    fail "the packaged mowa did not name its installed dictionary: $(cat "$tmp/err")"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "more than one line on a missing dictionary: $(cat "$tmp/err")"
[ "$read" = 'Jadę z trzech kolegami.' ] || fail "the packaged mowa -n without its dictionary read: $read"
mv "$tmp/polish.dict.whole" "$tmp/root/usr/share/mowa/polish.dict"
# The dictionary as the build took it out of Debian's package, with both of its licences.
for part in polish.dict polish.info; do
    cmp "$tmp/root/usr/share/mowa/$part" "$build/share/mowa/$part" || fail "$part is not the build's $part"
done
for licence in 'License: BSD-2-clause' 'License: BSD-3-clause' 'Files: usr/share/mowa/polish.dict usr/share/mowa/polish.info'; do
    grep -qx -- "$licence" "$tmp/root/usr/share/doc/mowa/copyright" || fail "the copyright file lacks '$licence'"
done
echo "package: $(basename "$deb") is whole"

#!/usr/bin/env bash
# How many real Polish sentences `mowa -n` reads wholly right: each sentence of the files is given to
# `BUILD_FOLDER/mowa -q -n -t -` as UTF-8 on standard input, and what mowa prints is compared with the
# sentence's right readings, after runs of white space are made one space, the ends are trimmed and
# letters are made lower case (mowa reads every sentence in lower case, so case is never heard). The
# reading of a sentence of plain ASCII may come back in code page 1250 or in UTF-8.
# Usage: bench/normalize_accuracy.sh BUILD_FOLDER [FILE...]
#        (default files: tests/normalize_real/dev.txt and tests/normalize_real/heldout.txt)
# A file holds entries parted by blank lines: `# package: file` (where the sentence comes from),
# `< sentence`, then one `> reading` line for each right reading. Prints every sentence read wrong (the
# sentence, what mowa read, the expected readings), then per file the sentences wholly right out of all
# and the percentage. Exits 0 whatever the figures: this is a measurement, not a test.
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: bench/normalize_accuracy.sh BUILD_FOLDER [FILE...]" >&2
    exit 2
fi
build=$1
shift
here=$(cd "$(dirname "$0")/.." && pwd)
files=("$@")
names=("$@")  # as given, for the report
if [ ${#files[@]} -eq 0 ]; then
    names=(tests/normalize_real/dev.txt tests/normalize_real/heldout.txt)
    files=("$here/${names[0]}" "$here/${names[1]}")
fi
mowa=$(realpath "$build/mowa" 2>/dev/null) || mowa=$build/mowa
[ -x "$mowa" ] || { echo "normalize_accuracy: $build/mowa is missing; build with: cmake --build $build" >&2; exit 1; }
for i in "${!files[@]}"; do
    [ -r "${files[i]}" ] || { echo "normalize_accuracy: cannot read ${files[i]}" >&2; exit 1; }
    files[i]=$(realpath "${files[i]}")
done
export LC_ALL=C.UTF-8

# mowa runs in a folder of its own, so nothing it might write lands in the tree.
work=$(mktemp -d /tmp/mowa-accuracy-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# -t prints the text as mowa will read it and does nothing else; a mowa without it refuses the
# command line with status 2.
status=0
probe=$("$mowa" -q -n -t - < /dev/null 2>&1) || status=$?
if [ $status -eq 2 ]; then
    echo "normalize_accuracy: $mowa does not know -t (--print-text), which prints the text as mowa" \
        "will read it; build a mowa that has it" >&2
    echo "  mowa said: ${probe%%$'\n'*}" >&2
    exit 1
fi

# norm: the text on standard input with its white space made single spaces, its ends trimmed, and its
# letters in lower case.
norm() { sed -z -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//' -e 's/.*/\L&/'; }

total_right=0 total_all=0
report() {  # report FILE RIGHT ALL
    local pct
    pct=$(awk -v r="$2" -v a="$3" 'BEGIN { if (a) printf "%.1f", 100 * r / a; else print "0.0" }')
    echo "$1: $2/$3 sentences wholly right ($pct%)"
}
for i in "${!files[@]}"; do
    f=${files[i]} name=${names[i]}
    right=0 all=0
    source='' sentence='' readings=()
    check() {  # the entry gathered so far, if any
        [ -n "$sentence" ] || return 0
        [ ${#readings[@]} -gt 0 ] || readings=("(no reading given in the file)")
        local read got want ok=0 r
        read=$(printf '%s\n' "$sentence" | "$mowa" -q -n -t - 2>&1) || read="(mowa failed) $read"
        # A sentence of plain ASCII is code page 1250 as much as UTF-8, so its reading (Polish letters
        # and all) may come back in code page 1250.
        if [[ $sentence != *[^[:ascii:]]* ]] && ! printf '%s' "$read" | iconv -f UTF-8 -t UTF-8 > /dev/null 2>&1; then
            read=$(printf '%s' "$read" | iconv -f CP1250 -t UTF-8)
        fi
        got=$(printf '%s' "$read" | norm)
        for r in "${readings[@]}"; do
            want=$(printf '%s' "$r" | norm)
            if [ "$got" = "$want" ]; then ok=1; break; fi
        done
        all=$((all + 1))
        if [ $ok -eq 1 ]; then
            right=$((right + 1))
        else
            echo "-- $name: $source"
            echo "   text:     $sentence"
            echo "   mowa:     $read"
            echo "   expected: ${readings[0]}"
            for r in "${readings[@]:1}"; do echo "         or: $r"; done
        fi
        sentence='' readings=()
    }
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
            '# '*) check; source=${line#\# } ;;
            '< '*) check; sentence=${line#< } ;;
            '> '*) readings+=("${line#> }") ;;
            '') check ;;
        esac
    done < "$f"
    check
    report "$name" "$right" "$all"
    total_right=$((total_right + right)) total_all=$((total_all + all))
done
[ ${#files[@]} -lt 2 ] || report "all" "$total_right" "$total_all"
exit 0

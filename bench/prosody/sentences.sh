#!/usr/bin/env bash
# Collects the real Polish sentences the prosody is measured on, from texts Debian ships. The tuning set
# (sentences.txt): the Polish manual pages of section 1 (manpages-pl), two books' worth of quotations
# among the Polish fortunes (fortunes-pl: Pratchett and Sapkowski in translation) and the questions of
# the Polish message catalogues of the installed programs. The check set (check.txt), which nothing is
# tuned on: the manual pages of sections 5, 7 and 8, other fortunes (Seneca, Winnie-the-Pooh, jokes on
# science, love and children, Zen, sayings) and the catalogues' other sentences.
# Keeps sentences of 4 to 25 words made of letters, spaces and , ; : - alone (digits and symbols are
# silent or spelt in mowa), with their one mark at the end, and takes them evenly spread through each
# source, questions and exclamations first. Writes them in UTF-8, one a line.
# Usage: bench/prosody/sentences.sh OUTPUT [tuning|check]   (default: tuning; needs perl, groff,
#        gettext's msgunfmt, manpages-pl, fortunes-pl)
set -euo pipefail
output=$1
set=${2:-tuning}
tmp=$(mktemp -d /tmp/mowa-sentences-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# sentences < TEXT: the text's plain prose sentences, one a line; paragraphs end at blank lines and "%".
sentences() {
    perl -CSD -Mutf8 -e '
        local $/; my $all = <STDIN>; $all =~ s/\r//g;
        for my $para (split /\n\s*\n|\n%\n/, $all) {
            $para =~ s/\s+/ /g; $para =~ s/^ //;
            for my $s (split /(?<=[.!?])\s+(?=\p{Lu})/, $para) {
                $s =~ s/\s+$//;
                next unless $s =~ /^\p{Lu}[\p{Ll}\p{Lu} ,;:\-]*\p{Ll}[.!?]$/;
                next if $s =~ /(^|\s)-(?!\s)|(?<!\s)-(\s|$)|--/;  # a dash stands between spaces
                next if $s =~ /\p{Lu}{2}/;                          # no acronyms
                next unless $s =~ /[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]/;              # Polish, not an untranslated line
                next if $s =~ /\b(the|this|is|of|and|will|not|if)\b/;
                next if $s =~ /\b(dup\w*|pieprz\w*|rzyg\w*|kurw\w*|jeba\w*|chuj\w*|pierd\w*)\b/i;
                my $words = () = $s =~ /\S+/g;
                print "$s\n" if $words >= 4 && $words <= 25;
            }
        }'
}
# pick COUNT FILE: COUNT lines spread evenly through FILE, questions and exclamations first.
pick() {
    local count=$1 file=$2
    { grep -E '[?!]$' "$file" || true; grep -E '[.]$' "$file" || true; } > "$tmp/ordered"
    awk -v n="$count" -v total="$(wc -l < "$tmp/ordered")" 'BEGIN { srand(1) }
        { line[NR] = $0 }
        END { marked = 0; for (i = 1; i <= total; ++i) if (line[i] ~ /[?!]$/) ++marked
              half = int(n / 2); if (marked < half) half = marked
              for (k = 0; k < half; ++k) print line[1 + int(k * marked / half)]
              rest = n - half; plain = total - marked
              for (k = 0; k < rest && k < plain; ++k) print line[marked + 1 + int(k * plain / rest)] }' "$tmp/ordered"
}

# pages SECTION...: the manual pages of those sections as plain text.
pages() {
    for section in "$@"; do
        for page in /usr/share/man/pl/man$section/*; do
            case $page in *.gz) zcat "$page" ;; *) cat "$page" ;; esac | groff -k -t -man -Tutf8 -P-cbou 2>/dev/null || true
        done
    done | sed 's/^ *//'
}
# catalogues: the translations of the installed programs' Polish message catalogues.
catalogues() {
    for catalogue in /usr/share/locale/pl/LC_MESSAGES/*.mo; do
        msgunfmt "$catalogue" 2>/dev/null | sed -n 's/^msgstr[^"]*"\(.*\)"$/\1/p' | sed 's/\\n/ /g' | sed 's/$/\n/'
    done
}
fortunes=/usr/share/games/fortunes/pl

case $set in
tuning)
    pages 1 | sentences | awk '!seen[$0]++' > "$tmp/pages"
    for source in pratchett sapkowski; do
        sentences < "$fortunes/$source" | awk '!seen[$0]++' > "$tmp/$source"
    done
    catalogues | sentences | awk '!seen[$0]++' > "$tmp/messages"
    {
        pick 60 "$tmp/pages"
        pick 45 "$tmp/pratchett"
        pick 45 "$tmp/sapkowski"
        grep -E "[?]$" "$tmp/messages" | head -n 30
    } | awk '!seen[$0]++' > "$output"
    ;;
check)
    # Nothing of the tuning set: its sentences are left out wherever they come from.
    "$0" "$tmp/tuning" tuning 2>/dev/null
    pages 5 7 8 | sentences | awk '!seen[$0]++' > "$tmp/pages"
    for source in seneka puchatek nauka milosc dzieci zen misc; do
        sentences < "$fortunes/$source"
    done | awk '!seen[$0]++' > "$tmp/fortunes"
    catalogues | sentences | awk '!seen[$0]++' > "$tmp/messages"
    grep -E "[?]$" "$tmp/messages" | tail -n +31 > "$tmp/questions"
    grep -vE "[?]$" "$tmp/messages" > "$tmp/statements"
    {
        pick 60 "$tmp/pages"
        pick 50 "$tmp/fortunes"
        pick 30 "$tmp/statements"
        pick 20 "$tmp/questions"
    } | awk '!seen[$0]++' | grep -vxF -f "$tmp/tuning" > "$output"
    ;;
*)
    echo "sentences: the set is tuning or check, not $set" >&2
    exit 2
    ;;
esac
echo "$(wc -l < "$output") sentences: $(grep -c '[.]$' "$output") statements, $(grep -c '[?]$' "$output") questions, $(grep -c '[!]$' "$output") exclamations" >&2

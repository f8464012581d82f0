#!/usr/bin/env bash
# Collects the real Polish sentences the prosody is measured on, from texts Debian ships: the Polish
# manual pages (manpages-pl), two books' worth of quotations among the Polish fortunes (fortunes-pl:
# Pratchett and Sapkowski in translation) and the Polish message catalogues of the installed programs.
# Keeps sentences of 4 to 25 words made of letters, spaces and , ; : - alone (digits and symbols are
# silent or spelt in mowa), with their one mark at the end, and takes them evenly spread through each
# source, questions and exclamations first. Writes them in UTF-8, one a line.
# Usage: bench/prosody/sentences.sh OUTPUT   (needs perl, groff, gettext's msgunfmt, manpages-pl, fortunes-pl)
set -euo pipefail
output=$1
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

for page in /usr/share/man/pl/man1/*; do
    case $page in *.gz) zcat "$page" ;; *) cat "$page" ;; esac | groff -k -t -man -Tutf8 -P-cbou 2>/dev/null || true
done | sed 's/^ *//' | sentences | awk '!seen[$0]++' > "$tmp/pages"
for source in pratchett sapkowski; do
    sentences < "/usr/share/games/fortunes/pl/$source" | awk '!seen[$0]++' > "$tmp/$source"
done
for catalogue in /usr/share/locale/pl/LC_MESSAGES/*.mo; do
    msgunfmt "$catalogue" 2>/dev/null | sed -n 's/^msgstr[^"]*"\(.*\)"$/\1/p' | sed 's/\\n/ /g' | sed 's/$/\n/'
done | sentences | awk '!seen[$0]++' > "$tmp/messages"

{
    pick 60 "$tmp/pages"
    pick 45 "$tmp/pratchett"
    pick 45 "$tmp/sapkowski"
    grep -E "[?]$" "$tmp/messages" | head -n 30
} | awk '!seen[$0]++' > "$output"
echo "$(wc -l < "$output") sentences: $(grep -c '[.]$' "$output") statements, $(grep -c '[?]$' "$output") questions, $(grep -c '[!]$' "$output") exclamations" >&2

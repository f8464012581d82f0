#!/usr/bin/env python3
"""Collects candidate sentences for the normalisation set from Polish texts that ship in Debian.

Usage: tests/normalize_real/collect.py POOL.tsv

For each package below, the files of the installed package are read where it is installed; otherwise
the package is fetched with `apt-get download` and unpacked with `dpkg -x` into a temporary folder.
The texts are cut into sentences, and every sentence of prose (see `is_prose`) with something for the normaliser to read (a
digit, a Roman numeral, an abbreviation, an address, a symbol) is written to POOL.tsv as
`package<TAB>file<TAB>categories<TAB>sentence`. The sentences of the set were drawn from this pool
(see README.md in this folder); this script is not part of the test command.
"""
import gzip
import html.parser
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# package -> the kind of text and the paths (globs under the package's root) to read.
SOURCES = [
    ("fortunes-pl", "fortune", ["usr/share/games/fortunes/pl/*"]),
    ("manpages-pl", "man", ["usr/share/man/pl/man*/*"]),
    ("manpages-pl-dev", "man", ["usr/share/man/pl/man*/*"]),
    ("gnome-user-docs", "mallard", ["usr/share/help/pl/gnome-help/*.page"]),
    ("kicad-doc-pl", "html", ["usr/share/doc/kicad/help/pl/*.html"]),
    ("debian-edu-doc-legacy-pl", "html", ["usr/share/doc/debian-edu-doc-legacy-pl/*.html"]),
    ("mc-data", "mchelp", ["usr/share/mc/help/mc.hlp.pl", "usr/share/mc/hints/mc.hint.pl"]),
    ("aptitude-common", "plain", ["usr/share/aptitude/help-pl.txt", "usr/share/aptitude/mine-help-pl.txt"]),
    # Message catalogues: the Polish .mo files of these packages.
] + [(p, "mo", ["usr/share/locale/pl/LC_MESSAGES/*.mo"]) for p in [
    "mc-data", "aptitude-common", "gnucash-common", "coreutils", "tar", "wget", "grep", "sed",
    "findutils", "diffutils", "dpkg", "apt", "libapt-pkg6.0", "man-db", "procps", "psmisc", "make",
    "bash", "gnupg-l10n", "libc-l10n", "systemd", "pulseaudio", "gettext", "gettext-base", "git",
    "libglib2.0-data", "libgtk2.0-common", "xz-utils", "adduser", "login", "libpam-runtime",
    "packagekit", "polkitd", "postgresql-15", "postgresql-client-15", "libgnutls30", "appstream",
    "libgstreamer1.0-0", "libgstreamer-plugins-base1.0-0", "xdg-user-dirs", "software-properties-common",
    "libdpkg-perl", "libelf1", "libidn2-0",
]]

ABBREVIATIONS = ("np m.in ul prof dr tzw godz tel r w tys mln mld itd itp tj tzn ok ang wg zob przyp "
                 "al pl os woj pow gm św mgr inż im nr ds br s str ww jw cdn etc ks gen min max "
                 "ew tel dot zł gr proc").split()
ABBREV_BEFORE_CAPITAL = set("np m.in ul prof dr tzw godz tel tj tzn ok ang wg zob al pl św mgr inż im nr ks gen "
                            "dot por ur zm ob ds r w".split())
MONTHS = ("stycznia lutego marca kwietnia maja czerwca lipca sierpnia września października "
          "listopada grudnia styczeń luty marzec kwiecień maj czerwiec lipiec sierpień wrzesień "
          "październik listopad grudzień").split()

L = "a-ząćęłńóśźż"
CATEGORIES = [
    ("time", r"\b\d{1,2}[:.]\d{2}\b(?![.:]\d)"),
    ("date", r"\b\d{1,2}\.\d{1,2}\.\d{2,4}\b|\b\d{1,2}\s+(?:" + "|".join(MONTHS) + r")\b"),
    ("year", r"\b(?:1[5-9]|20)\d\d\b"),
    ("roman", r"\b(?:[IVXLC]{2,}|[IVX]\b(?=\s*w\.))\b"),
    ("ordinal", r"\b\d+\.\s+[" + L + r"]"),
    ("range", r"\b\d+\s?[-–]\s?\d+\b"),
    ("unit", r"\d\s?(?:[kKMGT]i?B|B|bit|bitów|bity|[kMG]?Hz|ms|min|mm|cm|km|m|kg|g|h|s|px|dpi|pt|%|°C|°|mil|cali|V|W|A)\b|\d\s?%"),
    ("money", r"\bzł\b|\bgr\b|\bPLN\b|\$|€|\bUSD\b|\bEUR\b"),
    ("abbreviation", r"(?<![\w.])(?:" + "|".join(re.escape(a) for a in ABBREVIATIONS) + r")\.(?!\w)|\b(?:dr|mln|mld|wg|nr|zł)\b"),
    ("address", r"@|\bwww\.|https?://|\b[\w-]+\.(?:pl|org|com|net|edu|gov)\b"),
    ("file", r"\b[\w-]+\.(?:txt|pdf|conf|cfg|c|h|so|gz|tar|deb|html?|png|jpe?g|wav|mp3|ogg|sh|py|pl|exe|zip|doc|xml|ini|log)\b|(?<!\w)/(?:etc|usr|dev|var|home|tmp|proc|bin|lib|sys)\b"),
    ("phone", r"\btel\.|\btelefon|\b\d{3}[- ]\d{3}[- ]\d{3}\b|\b\d{2}[- ]\d{3}[- ]\d{2}[- ]\d{2}\b"),
    ("symbol", r"C\+\+|\d\s?[x*×]\s?\d|(?<!\w)[+=&#§~](?!\w)|\s[+]\s"),
    ("fraction", r"\b\d+/\d+\b"),
    ("compound", r"\b\d+-[" + L + r"]{3,}"),
    ("cardinal", r"\d"),
]
CATEGORY_RES = [(name, re.compile(rx)) for name, rx in CATEGORIES]
PLACEHOLDER = re.compile(r"%(?:\d+\$)?[-+ #0]*\d*(?:\.\d+)?(?:l|ll|h|z|j|t|L)?[diouxXeEfgGcspn%]|\{\w*\}|\$\{?\w+")


POLISH = re.compile(r"[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]|\b(?:jest|się|nie|na|do|od|że|to|jak|lub|oraz|przez|który|która|które|dla|po|ze|za|od|tylko|jako|może|być)\b")
NOT_PROSE = [
    re.compile(r"<\s*[@+]?[\w|^`-]+>|^\w{3} \d\d \d\d:\d\d|\*\*\*|^\[?\d\d:\d\d|^#\w+ \d|\[[\w-]+[>(]"),  # chat logs
    re.compile(r"[{};]|==|->|::|\|\||&&|\w\(\)|\b\w+\(\d\w*\)|^\s*-{1,2}\w|\[-"),  # code, man-page references, option syntax
    re.compile(r"[│─┌┐└┘├┤]"),  # tables drawn with lines
]


ENGLISH = re.compile(r"\b(?:the|and|of|is|are|with|this|that|you|will|from|be|can|which|if|an)\b", re.I)


def is_prose(sentence):
    """A sentence someone would read aloud: Polish words, mostly letters, no code or chat log."""
    words = re.findall(r"[A-Za-zĄĆĘŁŃÓŚŹŻąćęłńóśźż]{2,}", sentence)
    letters = sum(c.isalpha() or c.isspace() for c in sentence)
    return (25 <= len(sentence) <= 280 and len(words) >= 4 and letters >= 0.75 * len(sentence)
            and POLISH.search(sentence) is not None and len(ENGLISH.findall(sentence)) < 2 and not any(rx.search(sentence) for rx in NOT_PROSE))


def categories(sentence):
    return [name for name, rx in CATEGORY_RES if rx.search(sentence)]


def split_sentences(paragraph):
    """Cuts a paragraph at '.', '!', '?' (with closing quotes or brackets) followed by white space and
    a capital letter, a digit or an opening quote, unless the dot ends a known abbreviation, an initial or
    a number."""
    paragraph = re.sub(r"\s+", " ", paragraph).strip()
    out, start = [], 0
    for m in re.finditer(r"[.!?…]+[\"'”»)]*(?=\s+[\"'„«(]?[A-ZĄĆĘŁŃÓŚŹŻ0-9])", paragraph):
        before = paragraph[start:m.start()]
        word = re.search(r"(\S+)$", before)
        word = word.group(1).lower() if word else ""
        if m.group(0).startswith(".") and (word.strip("(\"'„") in ABBREV_BEFORE_CAPITAL or
                                           re.fullmatch(r"\W*[A-ZĄĆĘŁŃÓŚŹŻ]", before[-2:] if len(before) >= 2 else before) or
                                           re.search(r"\d$", before)):
            continue
        out.append(paragraph[start:m.end()].strip())
        start = m.end()
    out.append(paragraph[start:].strip())
    return [s for s in out if s]


def fortune_paragraphs(text):
    for cookie in re.split(r"\n%\n", text):
        # A cookie's lines are one paragraph unless a blank line parts them.
        for para in re.split(r"\n\s*\n", cookie):
            yield para


def man_paragraphs(path):
    raw = open(path, "rb").read()
    if path.endswith(".gz"):
        raw = gzip.decompress(raw)
    # Wide lines and no hyphenation, so that every filled paragraph is one line with its words whole.
    out = subprocess.run(["groff", "-k", "-t", "-man", "-Tutf8", "-P-cbou", "-rLL=2000n", "-rHY=0"],
                         input=raw, capture_output=True).stdout.decode("utf-8", "replace")
    for line in out.split("\n"):
        yield line


class HtmlText(html.parser.HTMLParser):
    BLOCKS = {"p", "li", "td", "th", "dd", "dt", "h1", "h2", "h3", "h4", "h5", "h6", "div", "br", "tr",
              "pre", "title", "table", "ul", "ol", "blockquote"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts, self.skip = [""], 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.skip += 1
        if tag in self.BLOCKS:
            self.parts.append("")

    def handle_endtag(self, tag):
        if tag in ("script", "style"):
            self.skip -= 1
        if tag in self.BLOCKS:
            self.parts.append("")

    def handle_data(self, data):
        if not self.skip:
            self.parts[-1] += data


def html_paragraphs(path):
    p = HtmlText()
    p.feed(open(path, encoding="utf-8", errors="replace").read())
    return p.parts


def mallard_paragraphs(path):
    root = ET.parse(path).getroot()
    for el in root.iter():
        tag = el.tag.split("}")[-1]
        if tag in ("p", "title", "desc", "item") and el.find("{*}p") is None:
            yield "".join(el.itertext())


def mchelp_paragraphs(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    text = re.sub(r"\x01([^\x02]*)\x02[^\x03]*\x03", r"\1", text)  # a link shows its first part
    text = re.sub(r"[\x00-\x08\x0b-\x1f]", "", text)
    return re.split(r"\n\s*\n", text)


def plain_paragraphs(path):
    return re.split(r"\n\s*\n", open(path, encoding="utf-8", errors="replace").read())


def mo_messages(path):
    data = open(path, "rb").read()
    magic = struct.unpack("<I", data[:4])[0]
    e = "<" if magic == 0x950412de else ">"
    _, _, n, _, trans = struct.unpack(e + "5I", data[:20])
    for i in range(n):
        length, offset = struct.unpack(e + "2I", data[trans + 8 * i: trans + 8 * i + 8])
        for form in data[offset:offset + length].split(b"\0"):
            text = form.decode("utf-8", "replace")
            if text and not text.startswith("Project-Id-Version"):
                yield text


def package_files(package, tmp):
    """The package's files as (path to read, path in the package), from the installed package or from
    its .deb unpacked into tmp."""
    installed = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True)
    if installed.stdout.endswith(" installed"):
        listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout.split("\n")
        return [(p, p) for p in listed if p and os.path.isfile(p)]
    folder = os.path.join(tmp, package)
    if not os.path.isdir(folder):
        subprocess.run(["apt-get", "download", package], cwd=tmp, check=True, capture_output=True)
        deb = [f for f in os.listdir(tmp) if f.startswith(package + "_") and f.endswith(".deb")][0]
        subprocess.run(["dpkg", "-x", os.path.join(tmp, deb), folder], check=True)
    files = []
    for dirpath, _, names in os.walk(folder):
        for n in names:
            p = os.path.join(dirpath, n)
            files.append((p, "/" + os.path.relpath(p, folder)))
    return files


def main():
    import fnmatch
    out = open(sys.argv[1], "w", encoding="utf-8")
    seen = set()
    with tempfile.TemporaryDirectory() as tmp:
        for package, kind, patterns in SOURCES:
            files = sorted(package_files(package, tmp), key=lambda f: f[1])
            for pattern in patterns:
                for path, name in files:
                    if not fnmatch.fnmatch(name, "/" + pattern) or name.endswith((".dat", ".u8")):
                        continue
                    if kind == "fortune":
                        paras = fortune_paragraphs(open(path, encoding="utf-8", errors="replace").read())
                    elif kind == "man":
                        paras = man_paragraphs(path)
                    elif kind == "html":
                        paras = html_paragraphs(path)
                    elif kind == "mallard":
                        paras = mallard_paragraphs(path)
                    elif kind == "mchelp":
                        paras = mchelp_paragraphs(path)
                    elif kind == "plain":
                        paras = plain_paragraphs(path)
                    else:
                        paras = mo_messages(path)
                    for para in paras:
                        for s in split_sentences(para):
                            if kind == "mo" and PLACEHOLDER.search(s):
                                continue  # a template, not text anyone reads as it stands
                            cats = categories(s)
                            if not cats or s in seen or not is_prose(s):
                                continue
                            seen.add(s)
                            out.write(f"{package}\t{name}\t{','.join(cats)}\t{s}\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws candidate sentences from the pool that collect.py writes, in a fixed random order.

Usage: tests/normalize_real/draw.py [--seed N] [--exclude SET.txt]... [--kind KIND] POOL.tsv

Prints, for each group of sources, the pool's sentences in the order of a shuffle with a fixed seed,
at most a few per file, as `group<TAB>package<TAB>file<TAB>sentence`. The sentences of the set were
taken from the top of each group's list, skipping those that JUDGING.md says are not taken.

dev.txt and heldout.txt were drawn with the default seed, 18. A further set is drawn with a seed of
its own and `--exclude` for every set drawn before: a pool sentence that holds a sentence of those
sets, or is held by one (a long line was sometimes cut), is left out before the shuffle, white space
not counted. `--kind` keeps only the sentences that collect.py marked with that kind (`time`,
`roman`, `fraction`, ...), to find the few sentences of the rare kinds in the same order.
"""
import argparse
import collections
import random
import re

SEED = 18
PER_FILE = {"fortunes": 5, "manuals": 2, "documentation": 8, "catalogues": 6}
DOCS = {"gnome-user-docs", "kicad-doc-pl", "mc-data", "debian-edu-doc-legacy-pl", "aptitude-common"}


def group(package, path):
    if package == "fortunes-pl":
        return "fortunes"
    if package.startswith("manpages-pl"):
        return "manuals"
    if path.endswith(".mo"):
        return "catalogues"
    if package in DOCS:
        return "documentation"
    return "catalogues"


def squeezed(text):
    return re.sub(r"\s+", "", text)


def set_sentences(path):
    """The sentences (`< ` lines) of a set file, without their white space."""
    return [squeezed(line[2:]) for line in open(path, encoding="utf-8") if line.startswith("< ")]


def main():
    parser = argparse.ArgumentParser(description="Lists the pool's sentences in a fixed random order.")
    parser.add_argument("--seed", type=int, default=SEED, help=f"seed of the shuffle (default {SEED})")
    parser.add_argument("--exclude", action="append", default=[], metavar="SET.txt",
                        help="leave out the sentences of this set (may be given more than once)")
    parser.add_argument("--kind", help="only the sentences of this kind (a category of collect.py)")
    parser.add_argument("pool", metavar="POOL.tsv")
    args = parser.parse_args()
    drawn = [s for path in args.exclude for s in set_sentences(path)]
    rows = collections.defaultdict(list)
    for line in open(args.pool, encoding="utf-8"):
        package, path, cats, sentence = line.rstrip("\n").split("\t")
        if args.kind and args.kind not in cats.split(","):
            continue
        bare = squeezed(sentence)
        if any(d in bare or bare in d for d in drawn):
            continue
        rows[group(package, path)].append((package, path, sentence))
    for name in ("fortunes", "manuals", "documentation", "catalogues"):
        pool = sorted(rows[name])
        random.Random(args.seed).shuffle(pool)
        taken = collections.Counter()
        for package, path, sentence in pool:
            if taken[path] < PER_FILE[name]:
                taken[path] += 1
                print(f"{name}\t{package}\t{path}\t{sentence}")


if __name__ == "__main__":
    main()

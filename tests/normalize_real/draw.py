#!/usr/bin/env python3
"""Draws candidate sentences from the pool that collect.py writes, in a fixed random order.

Usage: tests/normalize_real/draw.py POOL.tsv

Prints, for each group of sources, the pool's sentences in the order of a shuffle with a fixed seed,
at most a few per file, as `group<TAB>package<TAB>file<TAB>sentence`. The sentences of the set were
taken from the top of each group's list, skipping those that JUDGING.md says are not taken.
"""
import collections
import random
import sys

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


def main():
    rows = collections.defaultdict(list)
    for line in open(sys.argv[1], encoding="utf-8"):
        package, path, cats, sentence = line.rstrip("\n").split("\t")
        rows[group(package, path)].append((package, path, sentence))
    for name in ("fortunes", "manuals", "documentation", "catalogues"):
        pool = sorted(rows[name])
        random.Random(SEED).shuffle(pool)
        taken = collections.Counter()
        for package, path, sentence in pool:
            if taken[path] < PER_FILE[name]:
                taken[path] += 1
                print(f"{name}\t{package}\t{path}\t{sentence}")


if __name__ == "__main__":
    main()

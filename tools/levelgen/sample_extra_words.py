#!/usr/bin/env python3
"""Draws a seeded random sample of the extra words the puzzle levels accept
(every level's validWords, each word once), for a reader to judge how many
are not words. The same seed and levels give the same sample.

    sample_extra_words.py [--seed N] [--count N] [ASSET_DIR]
"""
import argparse
import glob
import json
import os
import random


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=33)
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("assets", nargs="?",
                    default=os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
    a = ap.parse_args()
    words = set()
    for path in glob.glob(os.path.join(a.assets, "levels", "World_0", "SubWorld_0", "Level_*.json")):
        with open(path, encoding="utf-8") as f:
            words.update(w for w in json.load(f)["validWords"].split("|") if w)
    population = sorted(words)
    sample = random.Random(a.seed).sample(population, min(a.count, len(population)))
    print("# %d of %d distinct extra words, seed %d" % (len(sample), len(population), a.seed))
    for w in sorted(sample):
        print(w)


if __name__ == "__main__":
    main()

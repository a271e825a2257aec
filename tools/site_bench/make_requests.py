#!/usr/bin/env python3
"""Rank request paths for the benchmark, one a line, computed the game's way:
sec is the decimal digits of K1 x id x idx followed by those of K2 x id x idx
(Python's integers are exact however long the products).

  make_requests.py OUT_PREFIX COUNT FIRST_ID INDEX [FILES] [--k1 3 --k2 7]

INDEX is "uniform" (1 to 9999, seeded random), "varied" (a spread of
indexes like real players', seeded random), or a whole number. Identities are
FIRST_ID, FIRST_ID + 1, ...; the lines are dealt round-robin into FILES files
OUT_PREFIX.0 ... (one per wrk thread)."""
import argparse
import random

parser = argparse.ArgumentParser()
parser.add_argument("prefix")
parser.add_argument("count", type=int)
parser.add_argument("first_id", type=int)
parser.add_argument("index")
parser.add_argument("files", type=int, nargs="?", default=1)
parser.add_argument("--k1", type=int, default=3)
parser.add_argument("--k2", type=int, default=7)
parser.add_argument("--seed", type=int, default=5)
a = parser.parse_args()

rnd = random.Random(a.seed)


def index():
    if a.index == "uniform":
        return rnd.randint(1, 9999)
    if a.index == "varied":
        # Most players near the bottom, a few far up.
        return min(9999, int(rnd.paretovariate(1.2)))
    return int(a.index)


outs = [open(f"{a.prefix}.{i}", "w") for i in range(a.files)]
for n in range(a.count):
    pid = a.first_id + n
    idx = index()
    sec = f"{a.k1 * pid * idx}{a.k2 * pid * idx}"
    outs[n % a.files].write(f"/app/quarn5_stats/?idxnr={idx:05d}&id={pid}&sec={sec}&lang=en\n")
for o in outs:
    o.close()

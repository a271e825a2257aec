#!/usr/bin/env python3
"""Median latency of rank requests at index 1, one after the other over one
keep-alive connection, each for a new identity.

  latency.py PORT COUNT FIRST_ID [--k1 3 --k2 7]

Prints "median_ms=X"; exits 1 on any answer other than 200."""
import argparse
import http.client
import statistics
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("port", type=int)
parser.add_argument("count", type=int)
parser.add_argument("first_id", type=int)
parser.add_argument("--k1", type=int, default=3)
parser.add_argument("--k2", type=int, default=7)
a = parser.parse_args()

conn = http.client.HTTPConnection("127.0.0.1", a.port, timeout=10)
times = []
for n in range(a.count):
    pid = a.first_id + n
    path = f"/app/quarn5_stats/?idxnr=00001&id={pid}&sec={a.k1 * pid}{a.k2 * pid}&lang=en"
    start = time.perf_counter()
    conn.request("GET", path)
    r = conn.getresponse()
    r.read()
    times.append(time.perf_counter() - start)
    if r.status != 200:
        print(f"answer {r.status} to {path}", file=sys.stderr)
        sys.exit(1)
print(f"median_ms={statistics.median(times) * 1000:.3f}")

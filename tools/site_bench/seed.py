#!/usr/bin/env python3
"""Seeds players straight into a quarn-site SQLite database whose schema the
service has already made (much faster than growing it over HTTP); the service
reads its standing from the players table when it starts.

  seed.py DATABASE COUNT FIRST_ID INDEX [--seed 5] [--days-ago 30]

INDEX is "uniform" (1 to 9999) or "varied" (the spread of make_requests.py).
Identities are FIRST_ID, FIRST_ID + 1, ...; the players were first and last
seen DAYS_AGO days ago, so that a rank request for one of them writes."""
import argparse
import random
import sqlite3
import time

parser = argparse.ArgumentParser()
parser.add_argument("database")
parser.add_argument("count", type=int)
parser.add_argument("first_id", type=int)
parser.add_argument("index", choices=["uniform", "varied"])
parser.add_argument("--seed", type=int, default=5)
parser.add_argument("--days-ago", type=int, default=30)
a = parser.parse_args()

rnd = random.Random(a.seed)
day = int(time.time()) // 86400 - a.days_ago


def index():
    if a.index == "uniform":
        return rnd.randint(1, 9999)
    return min(9999, int(rnd.paretovariate(1.2)))


db = sqlite3.connect(a.database)
version = db.execute("SELECT COALESCE(MAX(version), 0) FROM schema_version").fetchone()[0]
if version < 1:
    raise SystemExit("seed.py: the service has not made its schema in this database yet")
with db:
    db.executemany("INSERT INTO players (id, idx, first_day, last_day) VALUES (?, ?, ?, ?)",
                   ((a.first_id + n, index(), day, day) for n in range(a.count)))
print(db.execute("SELECT COUNT(*) FROM players").fetchone()[0])
db.close()

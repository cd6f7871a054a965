#!/usr/bin/env python3
"""Runs two bench_olap binaries in turn (A B A B ...) and prints, for every
query shape and thread count, each one's per-run medians as min / median /
max over the rounds, with the ratio of the medians and the memory floor of
each shape from the same runs.

  compare_olap.py [--rounds N] [--pin CPUS] [--facts N] NEW OLD

NEW and OLD are bench_olap programs (OLD: a build of an earlier tree); each
run is `taskset -c CPUS PROGRAM --facts N --no-sql --no-duckdb`. The machine's
load is printed before and after.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys

QUERY = re.compile(r"^  (\S.*) \((\d+) cells\)$")
AGGREGATE = re.compile(r"^\s+Aggregate,\s+(\d+) threads\s+([\d.]+) ms")
FLOOR = re.compile(r"^\s+read-only pass over its columns, 1 thread\s+([\d.]+) ms")


def run(program, facts, pin):
    """{(query, threads): ms} and {query: floor ms} of one run."""
    cmd = [program, "--facts", str(facts), "--no-sql", "--no-duckdb"]
    if pin:
        cmd = ["taskset", "-c", pin] + cmd
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    times, floors, query = {}, {}, None
    for line in out.splitlines():
        if m := QUERY.match(line):
            query = m.group(1)
        elif query and (m := AGGREGATE.match(line)):
            times[(query, int(m.group(1)))] = float(m.group(2))
        elif query and (m := FLOOR.match(line)):
            floors[query] = float(m.group(1))
    if not times:
        sys.exit(f"compare_olap: no figures from {' '.join(cmd)}")
    return times, floors


def spread(values):
    return f"{min(values):6.2f} / {statistics.median(values):6.2f} / {max(values):6.2f}"


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--pin", default="")
    parser.add_argument("--facts", type=int, default=10_000_000)
    parser.add_argument("new")
    parser.add_argument("old")
    args = parser.parse_args()
    for program in (args.new, args.old):
        if not os.access(program, os.X_OK):
            sys.exit(f"compare_olap: {program} is not a program")
    print(f"load before: {load()}; {args.rounds} rounds, {args.facts} facts, cpus {args.pin or 'all'}")
    runs = {"new": [], "old": []}
    for _ in range(args.rounds):
        for name, program in (("new", args.new), ("old", args.old)):
            runs[name].append(run(program, args.facts, args.pin))
    print(f"load after: {load()}")
    print("ms, min / median / max over the rounds of each run's median of 7")
    keys = [k for k in runs["new"][0][0] if all(k in t for r in runs.values() for t, _ in r)]
    for query in dict.fromkeys(q for q, _ in keys):
        print(f"  {query}")
        for name in ("new", "old"):
            floors = [f[query] for _, f in runs[name] if query in f]
            if floors:
                print(f"    memory floor ({name} layout)  {spread(floors)}")
        for q, threads in keys:
            if q != query:
                continue
            new = [t[(q, threads)] for t, _ in runs["new"]]
            old = [t[(q, threads)] for t, _ in runs["old"]]
            ratio = statistics.median(new) / statistics.median(old)
            print(f"    {threads:2d} threads  new {spread(new)}   old {spread(old)}   new/old {ratio:.2f}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""How much faster monrd.read(..., threads=N) reads a large column than one thread does.

    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build --target monrd_python
    /usr/bin/python3 bench/python/threads_speed.py --build build

Ten million de_DE amounts («-1.234,56 €», the corpus of read_speed.py), read with the default
(guarded) read as a numpy array of str and as a pandas Series of objects, on 1, 2, 4, 8 and all
the cores this process may run on. Times are of the clock (the point is the wait), each the
median of --rounds rounds; a round times every column and thread count one after the other,
and a speed-up is taken within a round, then its median. The table is Markdown.
"""

import argparse
import os
import platform
import statistics
import sys
import time
from pathlib import Path

import numpy as np
import pandas as pd

sys.path.insert(0, str(Path(__file__).resolve().parent))
from read_speed import FORMAT, LOCALE, corpus  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=Path("build"), help="the CMake build folder")
    parser.add_argument("--n", type=int, default=10_000_000, help="amounts in the corpus")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    sys.path.insert(0, str(args.build.resolve() / "python"))
    import monrd

    cores = len(os.sched_getaffinity(0))
    counts = sorted({c for c in (1, 2, 4, 8, cores) if c <= cores})
    texts, values = corpus(args.n)
    columns = {"numpy array of str": np.array(texts), "pandas Series of object": pd.Series(texts, dtype=object)}
    del texts
    monrd.read(["1,00 €"], FORMAT, locale=LOCALE)  # runtime and locale made before timing

    seconds = {(column, c): [] for column in columns for c in counts}
    for _ in range(args.rounds):
        for column, values_in in columns.items():
            for c in counts:
                start = time.perf_counter()
                result = monrd.read(values_in, FORMAT, locale=LOCALE, threads=c)
                seconds[(column, c)].append(time.perf_counter() - start)
                got = np.asarray(result, dtype=np.float64)
                if not np.array_equal(got, values):
                    sys.exit(f"{column}, threads={c}: the reading differs from the corpus")
                del result, got

    def speedup(column, c):
        return statistics.median(one / many for one, many in zip(seconds[(column, 1)], seconds[(column, c)]))

    print(f"{args.n:,} de_DE amounts, {FORMAT}, default read; {cores} cores ({platform.processor() or platform.machine()}), "
          f"medians of {args.rounds} rounds, every reading checked against the corpus\n")
    print("| Column | threads | seconds | reads per second | times one thread |")
    print("|---|---:|---:|---:|---:|")
    for column in columns:
        for c in counts:
            median = statistics.median(seconds[(column, c)])
            print(f"| {column} | {c} | {median:.3f} | {args.n / median / 1e6:.1f} M | {speedup(column, c):.1f}x |")
    numpy_all = speedup("numpy array of str", cores)
    print(f"\nnumpy array of str on all {cores} cores: {numpy_all:.1f}x one thread (target >= 6x: "
          f"{'met' if numpy_all >= 6 else 'missed'}); pandas Series of object: "
          f"{speedup('pandas Series of object', cores):.1f}x")


if __name__ == "__main__":
    main()

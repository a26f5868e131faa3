#!/usr/bin/python3
"""How fast monrd.read is from Python, against the C++ batch read and a pandas str.replace chain.

    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build --target monrd_python monrd_batch_rate
    /usr/bin/python3 bench/python/read_speed.py --build build

One million de_DE amounts («-1.234,56 €», 0.01 to 9,999,999.99, about 30% negative, fixed
seed), read on one core (this process and the C++ baseline pinned to the same CPU). Times are
CPU times of the reading thread, so that waits on a busy machine count for no column; each is
the median of --rounds interleaved runs over the whole corpus. The table is Markdown.
Every read is strict (the host's read path, mode="strict"), in Python as in the C++ baseline,
so that the difference is what the Python side adds.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
import pandas as pd

LOCALE, FORMAT, MODE = "de_DE.UTF-8", "NLMNLEUR", "strict"


def corpus(n, seed=2024):
    rng = np.random.default_rng(seed)
    magnitude = rng.integers(0, 9, n)  # the nine magnitudes of 0.01 .. 9,999,999.99 evenly
    cents = np.maximum(1, (rng.random(n) * 10.0 ** (magnitude + 1)).astype(np.int64))
    cents = np.minimum(cents, 999_999_999) * rng.choice([1, -1], n, p=[0.7, 0.3])
    whole, frac = np.divmod(np.abs(cents), 100)
    texts = [("-" if c < 0 else "") + f"{w:,}".replace(",", ".") + f",{f:02d} €"
             for c, w, f in zip(cents.tolist(), whole.tolist(), frac.tolist())]
    return texts, cents / 100


def pandas_chain(series):
    return (series.str.replace("€", "", regex=False).str.replace(".", "", regex=False)
            .str.replace(",", ".", regex=False).str.strip().astype(float))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=Path("build"), help="the CMake build folder")
    parser.add_argument("--n", type=int, default=1_000_000, help="amounts in the corpus")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=None, help="the CPU to pin to (default: the first allowed)")
    args = parser.parse_args()

    sys.path.insert(0, str(args.build.resolve() / "python"))
    import monrd

    cpu = args.cpu if args.cpu is not None else min(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})  # the baseline started below inherits it

    texts, values = corpus(args.n)
    as_str = np.array(texts)
    as_list = list(texts)
    as_series = pd.Series(texts, dtype=object)
    monrd.read(as_list[:10], FORMAT, locale=LOCALE, mode=MODE)  # runtime and locale made before timing
    runs = [
        ("monrd.read(numpy array of str)", lambda: monrd.read(as_str, FORMAT, locale=LOCALE, mode=MODE)),
        ("monrd.read(list of str)", lambda: monrd.read(as_list, FORMAT, locale=LOCALE, mode=MODE)),
        ("monrd.read(pandas Series of object)", lambda: monrd.read(as_series, FORMAT, locale=LOCALE, mode=MODE)),
        ("pandas str.replace chain + astype(float)", lambda: pandas_chain(as_series)),
    ]

    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("\n".join(texts) + "\n")
        lines = f.name
    # Rounds interleave the columns, so that a busy moment of the machine costs every column alike;
    # ratios are taken within a round, then their median.
    seconds = {name: [] for name, _ in [("cpp", None)] + runs}
    clock = {name: [] for name in seconds}
    correct = {}
    try:
        for _ in range(args.rounds):
            out = subprocess.run([str(args.build / "bench" / "python" / "monrd_batch_rate"), FORMAT,
                                  LOCALE, lines, "3"], check=True, capture_output=True, text=True).stdout
            words = out.split()
            seconds["cpp"].append(float(words[words.index("ns_per_read") + 1]) * 1e-9 * args.n)
            clock["cpp"].append(float(words[words.index("wall_ns_per_read") + 1]) * 1e-9 * args.n)
            correct["cpp"] = int(words[words.index("read") + 1]) / args.n
            for name, run in runs:
                start, cpu_start = time.perf_counter(), time.thread_time()
                result = run()
                seconds[name].append(time.thread_time() - cpu_start)
                clock[name].append(time.perf_counter() - start)
                correct[name] = float(np.mean(np.asarray(result, dtype=np.float64) == values))
    finally:
        os.unlink(lines)

    chain = runs[-1][0]
    names = ["cpp"] + [name for name, _ in runs]
    labels = {"cpp": "C++ batch read (Runtime::read over a span)"}

    def ratio(numerator, denominator):
        return statistics.median(n / d for n, d in zip(seconds[numerator], seconds[denominator]))

    print(f"{args.n:,} de_DE amounts, {FORMAT}, one core (CPU {cpu}), medians of {args.rounds} "
          "interleaved rounds\n")
    print("| Column | reads per CPU second | ns/read | reads per second of the clock | correct "
          "| share of the C++ rate | times the pandas chain |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name in names:
        median = statistics.median(seconds[name])
        print(f"| {labels.get(name, name)} | {args.n / median / 1e6:.2f} M | {median / args.n * 1e9:.1f} | "
              f"{args.n / statistics.median(clock[name]) / 1e6:.2f} M | {correct[name]:.2%} | "
              f"{ratio('cpp', name):.0%} | {ratio(chain, name):.1f}x |")
    numpy_column = runs[0][0]
    share, times = ratio("cpp", numpy_column), ratio(chain, numpy_column)
    print(f"\nnumpy array of str: {share:.0%} of the C++ batch rate (target >= 80%: "
          f"{'met' if share >= 0.8 else 'missed'}), {times:.1f}x the pandas chain "
          f"(target >= 3x: {'met' if times >= 3 else 'missed'})")


if __name__ == "__main__":
    main()

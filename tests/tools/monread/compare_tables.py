#!/usr/bin/python3
"""Two monread binaries on the same random tables: the output, the messages and the exit status
must be the same, byte for byte. For a change to the table mode that must not change what it
writes (how rows are kept, parsed or matched against the columns):

    /usr/bin/python3 tests/tools/monread/compare_tables.py OLD/bin/monread build/bin/monread

OLD is a build of the revision before the change. The tables are made from pieces that matter to
the table mode: amounts, empty and quoted fields, quotes, delimiters and line breaks inside
quotes, every line ending, a byte-order mark, blank lines, short and long rows, wide rows, and now
and then a malformed field. Each is run with several column choices and options. Everything is
written in a temporary folder of its own, removed at the end.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

PIECES = ["12", "1.234,56 \u20ac", "-850,00 \u20ac", "0,50", "abc", "", " ", "x y", "a;b", "a,b",
          'say "hi"', "two\nlines", "cr\r", "crlf\r\n", "\ufeffmark", "\t", "amount", "fee"]
ENDINGS = ["\n", "\r\n", "\r"]


def field(rnd, delimiter, quote):
    text = rnd.choice(PIECES) if rnd.random() < 0.9 else "".join(rnd.choice(PIECES) for _ in range(3))
    special = any(c in text for c in (delimiter, quote, "\n", "\r"))
    if special or rnd.random() < 0.15:
        return quote + text.replace(quote, quote + quote) + quote
    if rnd.random() < 0.01:  # malformed: a quote inside an unquoted field, or text after one
        return rnd.choice([text + quote + "x", quote + text + quote + "x"])
    return text


def table(rnd, delimiter, quote):
    width = rnd.choice([1, 2, 3, 4, 6]) if rnd.random() < 0.95 else rnd.randint(50, 3000)
    header = rnd.sample(["amount", "fee", "id", "text", "note", "amount"], k=min(width, 6))
    header += [f"c{i}" for i in range(len(header), width)]
    rows = [delimiter.join(header)]
    for _ in range(rnd.randint(0, 12)):
        if rnd.random() < 0.05:
            rows.append("")  # a blank line
            continue
        n = width if rnd.random() < 0.8 else rnd.randint(1, width + 2)
        rows.append(delimiter.join(field(rnd, delimiter, quote) for _ in range(n)))
    text = ""
    for row in rows:
        text += row + rnd.choice(ENDINGS)
    if rnd.random() < 0.2:
        text = text.rstrip("\r\n")  # no line break after the last row
    if rnd.random() < 0.1:
        text = "\ufeff" + text
    return text.encode("utf-8")


def variants(rnd, delimiter, quote):
    base = ["--locale", "de_DE.UTF-8", "--csv", "-d", delimiter, "-q", quote]
    columns = rnd.choice([["-c", "amount"], ["-c", "1"], ["-c", "2,1"], ["-c", "amount,fee"],
                          ["-c", "3"], ["-c", "2,2"], ["-c", "9"], ["-c", "id"]])
    yield base + columns + ["NLMNLEUR"]
    yield base + ["--replace", "--output", "fixed"] + columns + ["NLMNLEUR"]
    yield base + ["-H", "--strict", "-c", rnd.choice(["1", "2", "1,3", "3,1"]), "NLMNLEUR"]


def run(binary, args, path):
    r = subprocess.run([binary] + args + [path], capture_output=True, env={"PATH": "/usr/bin:/bin"})
    return r.returncode, r.stdout, r.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--tables", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    a = parser.parse_args()
    rnd = random.Random(a.seed)
    runs = 0
    with tempfile.TemporaryDirectory(prefix="compare-tables-") as folder:
        path = os.path.join(folder, "table.csv")
        for n in range(a.tables):
            delimiter, quote = rnd.choice([(",", '"'), (";", '"'), ("\t", '"'), (";", "'")])
            data = table(rnd, delimiter, quote)
            with open(path, "wb") as f:
                f.write(data)
            for args in variants(rnd, delimiter, quote):
                runs += 1
                old, new = run(a.old, args, path), run(a.new, args, path)
                if old != new:
                    print(f"table {n} (seed {a.seed}) differs with {args}:\n  input {data!r}\n"
                          f"  old {old!r}\n  new {new!r}")
                    return 1
    print(f"{a.tables} tables, {runs} runs: the same output, messages and exit status")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Amounts as Babel (CLDR data through Python) writes them, read by monread --lenient and --auto
in the matching locale: no read may give a wrong number. Skipped when Babel is not installed.

Usage: babel_amounts.py MONREAD "de_DE:EUR,en_US:USD,..."
       babel_amounts.py --print "de_DE:EUR,..."   the fields alone, a line each: locale, code,
                                                  amount and field with a tab between
"""
import decimal
import random
import subprocess
import sys

try:
    from babel import Locale, UnknownLocaleError
    from babel.numbers import format_currency, get_currency_precision
except ImportError:
    print("Babel is not installed: skipped")
    sys.exit(77)

monread, locales = sys.argv[1], sys.argv[2].split(",")
rng = random.Random(20261218)
values = [0, 0.5, 1, 12.34, 999.99, 1000, 1234.56, -1234.56, 1234567.89, -0.99]
values += [rng.randrange(1, 10**10) / 100 * rng.choice((1, -1)) for _ in range(20)]

totals = {}
wrong = []
for entry in locales:
    source, code = entry.split(":")
    try:
        Locale.parse(source)
    except (UnknownLocaleError, ValueError):
        continue
    digits = get_currency_precision(code)
    quantum = decimal.Decimal(1).scaleb(-digits)
    amounts = [decimal.Decimal(str(v)).quantize(quantum, decimal.ROUND_HALF_EVEN) for v in values]
    fields = [format_currency(a, code, locale=source) for a in amounts]
    if monread == "--print":
        for field, amount in zip(fields, amounts):
            print(f"{source}\t{code}\t{amount}\t{field}")
        continue
    for mode in ("--lenient", "--auto"):
        run = subprocess.run([monread, "--locale", source + ".UTF-8", mode, "NLMNL" + code],
                             input="\n".join(fields) + "\n", capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{source} {mode}: monread exit {run.returncode}: {run.stderr}")
            sys.exit(1)
        exact = refused = 0
        for field, amount, line in zip(fields, amounts, run.stdout.splitlines()):
            if line == ".":
                refused += 1
            elif decimal.Decimal(line) == amount:
                exact += 1
            else:
                wrong.append(f"{source} {mode} «{field}» read {line}, not {amount}")
        t = totals.setdefault(mode, [0, 0])
        t[0] += exact
        t[1] += exact + refused

if monread == "--print":
    sys.exit(0)
for mode, (exact, total) in totals.items():
    print(f"Babel amounts, {mode}: {exact} of {total} exact ({100 * exact / max(total, 1):.2f}%)")
for w in wrong[:20]:
    print("wrong:", w)
sys.exit(1 if wrong else 0)

#!/usr/bin/python3
"""The locales whose written currency symbol differs from the currency table's local symbol.

Reads the C library's locale sources (/usr/share/i18n/locales, the `locales` package), follows
their `copy` lines, and for every locale whose int_curr_symbol is one of the 40 currencies compares
its currency_symbol with the table's (modules/currency/lconv_monetary.def). NLMNL formats strip
the table's symbol, so where the two differ a locale's own amounts keep its symbol; "$" alone
still reads, as the comma reader drops it.

  tools/locale_symbols.py                 # the list, one locale a line
  tools/locale_symbols.py --check docs/design.md   # every such locale named in the file, else exit 1
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "api", "read_modes"))
sys.dont_write_bytecode = True  # run by the tests: nothing written beside the sources
from currency_sources import LOCALES, currencies, decode, monetary_section  # noqa: E402


def table_symbols():
    rows = {}
    for line in open(os.path.join(ROOT, "modules/currency/lconv_monetary.def")):
        m = re.match(r'LCONV_ROW\((\w+), "((?:[^"\\]|\\.)*)"', line)
        if m:
            rows[m.group(1)] = decode(m.group(2).replace('\\"', '"'))
    return {code: rows[code] for code in currencies()}


def differing():
    table = table_symbols()
    found = []
    for name in sorted(os.listdir(LOCALES)):
        if "_" not in name or name.startswith("translit") or name.startswith("iso"):
            continue
        items = monetary_section(name)
        code = items.get("int_curr_symbol", "").strip()
        symbol = items.get("currency_symbol")
        if code in table and symbol is not None and symbol != table[code]:
            found.append((name, code, symbol, table[code], symbol.replace("$", "") == ""))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", metavar="FILE", help="fail unless FILE names every such locale")
    args = parser.parse_args()
    found = differing()
    if not found:
        sys.exit("no locale sources found in " + LOCALES + " (install the locales package)")
    if args.check:
        text = open(args.check, encoding="utf-8").read()
        missing = [f for f in found if f[0] not in text and f[0].split("_")[0] + "_*" not in text
                   and "*_" + f[0].split("_")[1].split("@")[0] not in text]
        for name, code, symbol, table, reads in missing:
            print(f"{args.check} does not name {name} ({code}: writes {symbol}, table {table})")
        sys.exit(1 if missing else 0)
    for name, code, symbol, table, reads in found:
        print(f"{name}\t{code}\twrites {symbol}\ttable {table}" + ("\t(reads: only $)" if reads else ""))


if __name__ == "__main__":
    main()

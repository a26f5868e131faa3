#!/usr/bin/env python3
"""Writes the named seeds of the fuzz targets (fuzz/corpus/<target>/) from the readable tables
below, in the input layouts that tests/support/fake_host/fuzz_scenario.h and text_fuzz.cpp
describe, and the fuzz dictionary fuzz/monetary.dict, whose symbols and codes come from the
currency list and the currency table. Run it after changing a layout, a table or the currency
list; the files it writes are kept in the tree, and the test fuzz_files_current (--check) fails
while they differ from what it would write. The corpus folders also keep inputs the fuzzers
found (named by their SHA-1, merged in with -merge=1); this script leaves those alone, but after
a change of layout they mean something else: delete them and merge anew.

    python3 fuzz/make_seeds.py [--check]
"""
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
CURRENCY = HERE.parent / "modules" / "currency"

# The currencies in item order, from the one list; the input formats are NLMNL in this order,
# then NLMNI in the same.
CODES = re.findall(r"^CURRENCY\((\w+),", (CURRENCY / "currency_list.def").read_text(), re.M)


def local(code):
    return CODES.index(code)


def international(code):
    return len(CODES) + CODES.index(code)


def local_symbols():
    """Each listed currency's local symbol from the currency table, in UTF-8."""
    rows = dict(re.findall(r'^LCONV_ROW\((\w+), "((?:[^"\\]|\\.)*)"', (CURRENCY / "lconv_monetary.def").read_text(), re.M))
    decode = lambda text: re.sub(r"<U([0-9A-F]{4})>", lambda m: chr(int(m.group(1), 16)),
                                 text.replace('\\"', '"')).encode()
    return [(code, decode(rows[code])) for code in CODES]


NBSP = b"\xc2\xa0"      # U+00A0
NNBSP = b"\xe2\x80\xaf"  # U+202F
RSQUO = b"\xe2\x80\x99"  # U+2019
EURO = b"\xe2\x82\xac"

# Locale items 157, 158, 160, 161, 168, 169: decimal point, separator, positive sign, negative
# sign, p_sign_posn, n_sign_posn; None is a failing query.
LOCALES = {
    "en_us": [b".", b",", b"", b"-", b"1", b"1"],
    "de_de": [b",", b".", b"", b"-", b"1", b"1"],
    "fr_fr": [b",", NNBSP, b"", b"-", b"1", b"1"],
    "nbsp": [b",", NBSP, b"", b"-", b"1", b"1"],
    "de_ch": [b".", RSQUO, b"", b"-", b"1", b"4"],
    "apostrophe": [b".", b"'", b"", b"-", b"1", b"1"],
    "blank_sep": [b",", b" ", b"", b"-", b"1", b"1"],
    "parens": [b".", b",", b"", b"-", b"1", b"0"],
    "plus": [b".", b",", b"+", b"-", b"1", b"1"],
    "sep_is_point": [b".", b".", b"", b"-", b"1", b"1"],
    "empty": [b"", b"", b"", b"", b"0", b"0"],
    "failing": [None] * 6,
    "bad_numbers": [b".", b",", b"", b"-", b"x", b"-1"],
    "wide_numbers": [b".", b",", b"", b"-", b"256", b"9999999"],
}

# Host byte: bits 0-1 wzifmn mode (read, fail, fail first, store), 2-3 transcoder mode (UTF-8,
# single byte, fail on call n, filler), 4-5 character table (identity, lower hex, scrambled).
READ, FAIL, FAIL_FIRST, STORE = 0, 1, 2, 3
UTF8, SINGLE, FAIL_ON_CALL, FILLER = 0, 4, 8, 12
LOWER_HEX, SCRAMBLED = 16, 32


def read_input(fmt, field, locale="en_us", w=None, d=2, flags=0, textlen=None, host=0,
               numeric_parameter=0, transcode_parameter=0):
    if w is None:
        w = min(len(field), 32)
    if textlen is None:
        textlen = min(len(field), 64)
    out = bytes([fmt, w & 0xFF, d & 0xFF, flags, textlen & 0xFF, host, numeric_parameter,
                 transcode_parameter])
    for item in LOCALES[locale]:
        out += b"\x80" if item is None else bytes([len(item)]) + item
    return out + field


READ_SEEDS = {
    "usd_local": read_input(local("USD"), b"US$1,234.56"),
    "usd_local_parens": read_input(local("USD"), b"(US$1,234.56)", "parens"),
    "usd_dollar_only": read_input(local("USD"), b"$1,234.56"),
    "usd_code": read_input(international("USD"), b"USD 1,234.56"),
    "usd_code_trailing_minus": read_input(international("USD"), b"1,234.56USD-"),
    "usd_code_twice": read_input(international("USD"), b"USDUSD"),
    "usd_lower_case": read_input(international("USD"), b"usd 12"),
    "usd_rebuilt_symbol": read_input(local("USD"), b"UUS$S$5"),
    "usd_symbol_only": read_input(local("USD"), b"US$"),
    "blanks_only": read_input(local("USD"), b"     "),
    "empty_parentheses": read_input(local("USD"), b"()", "parens"),
    "sign_inside": read_input(local("USD"), b"12-34"),
    "plus_sign": read_input(local("USD"), b"1,234.50+", "plus"),
    "eur_de": read_input(local("EUR"), b"1.234,50 " + EURO, "de_de"),
    "eur_de_negative": read_input(local("EUR"), b"-1.234,50 " + EURO, "de_de"),
    "eur_code_de": read_input(international("EUR"), b"EUR 1.234,56", "de_de"),
    "eur_sign_in_code_reader": read_input(international("EUR"), EURO + b" 1.234,56", "de_de"),
    "eur_fr": read_input(local("EUR"), b"1" + NNBSP + b"234,56" + NNBSP + EURO, "fr_fr"),
    "eur_fr_latin1": read_input(local("EUR"), b"1 234,56 \xa4", "fr_fr", host=SINGLE),
    "nbsp_pairs": read_input(local("HUF"), b"1" + NBSP + b"000" + NBSP + b"000 Ft", "nbsp"),
    "nbsp_lone_byte": read_input(local("HUF"), b"12,5" + NBSP, "nbsp"),
    "chf_apostrophe": read_input(local("CHF"), b"SFr. 1'234.50", "apostrophe"),
    "chf_de_ch": read_input(international("CHF"), b"CHF 1" + RSQUO + b"234.50-", "de_ch"),
    "sek_blank": read_input(local("SEK"), b"1 234,50 kr", "blank_sep"),
    "dkk_kr": read_input(local("DKK"), b"kr 1.234,50", "de_de"),
    "zar_r": read_input(local("ZAR"), b"R 1.234,50 R", "de_de"),
    "aed": read_input(local("AED"), "د.إ. 1,234.560-".encode(), "en_us"),
    "rub_failing_second": read_input(local("RUB"), "1 234,56 руб".encode(), "blank_sep",
                                     host=FAIL_ON_CALL, transcode_parameter=1),
    "rur": read_input(local("RUR"), "12,50 р.".encode(), "blank_sep"),
    "ils": read_input(local("ILS"), 'ש"ח 12.5000'.encode(), "en_us"),
    "jpy": read_input(local("JPY"), "￥1,234".encode(), "en_us", d=0),
    "czk_lower_hex": read_input(local("CZK"), "1 234,5000 Kč".encode(), "blank_sep",
                                host=LOWER_HEX),
    "thb_filler": read_input(local("THB"), b"\xa0\xa0 12.50", "en_us", host=FILLER,
                             transcode_parameter=1),
    "scrambled_table": read_input(local("EGP"), b"12.500", "en_us", host=SCRAMBLED,
                                  transcode_parameter=7),
    "separator_is_point": read_input(local("USD"), b"1.234.567", "sep_is_point"),
    "empty_conventions": read_input(local("USD"), b"1,234.56", "empty"),
    "failing_queries": read_input(local("USD"), b"(1,234.56)", "failing"),
    "bad_numbers": read_input(local("USD"), b"(12)", "bad_numbers"),
    "wide_numbers": read_input(local("USD"), b"12-", "wide_numbers"),
    "empty_field": read_input(local("USD"), b"", textlen=0),
    "negative_textlen": read_input(international("USD"), b"USD 12", textlen=-1),
    "most_negative_textlen": read_input(local("USD"), b"US$12", textlen=-128),
    "long_field": read_input(international("USD"), b"USD 1,234,567,890.12" + b"9" * 20, w=32),
    "field_of_64": read_input(local("USD"), b"1" * 64, w=40, flags=1),
    "range_check_w": read_input(local("USD"), b"US$12", w=0, flags=1),
    "range_check_d": read_input(local("USD"), b"US$12", w=32, d=32, flags=1),
    "negative_w": read_input(local("USD"), b"US$12", w=-5),
    "wzifmn_fails": read_input(local("USD"), b"-12", host=FAIL),
    "wzifmn_fails_first": read_input(local("USD"), b"5-", host=FAIL_FIRST),
    "wzifmn_negative_zero": read_input(local("USD"), b"-0", host=STORE, numeric_parameter=2),
    "wzifmn_nan": read_input(local("USD"), b"-1", host=STORE, numeric_parameter=0),
    "nul_in_field": read_input(local("USD"), b"1\x002.5"),
}


def text_input(routine, *parts, module=0):
    out = bytes([routine | (0x80 if module else 0)])
    for p in parts:
        out += bytes([p & 0xFF]) if isinstance(p, int) else p
    return out


def int32(v):
    return (v & 0xFFFFFFFF).to_bytes(4, "little")


WZSTLEN, MIN, WZSTPOS, WZSTNDX, WZSTDEL, WZSTJLS, ZIFMCMA = range(7)

TEXT_SEEDS = {
    "wzstlen": text_input(WZSTLEN, 0, b"abc"),
    "wzstlen_null": text_input(WZSTLEN, 1),
    "min": text_input(MIN, int32(-3), int32(5)),
    "min_extremes": text_input(MIN, int32(-2**31), int32(2**31 - 1), module=1),
    "wzstpos": text_input(WZSTPOS, 0, 3, int32(ord("c")), b"abc"),
    "wzstpos_high_bits": text_input(WZSTPOS, 0, 127, int32(0x128), b"ab(c"),
    "wzstpos_null": text_input(WZSTPOS, 1, 3, int32(ord("a")), b"abc"),
    "wzstndx": text_input(WZSTNDX, 0, 6, 2, 2, b"ca", b"abcabc"),
    "wzstndx_empty_pattern": text_input(WZSTNDX, 0, 0, 0, 0),
    "wzstndx_past_end": text_input(WZSTNDX, 0, 2, 3, 3, b"abc", b"abc"),
    "wzstndx_nul_pattern": text_input(WZSTNDX, 2, 127, -1, 0, b"", b"xyz"),
    "wzstdel": text_input(WZSTDEL, 0, 8, 1, 1, b",", b"a,b,,c  "),
    "wzstdel_nul_mode": text_input(WZSTDEL, 0, -1, -1, 1, b"-", b"x-y-"),
    "wzstdel_everything": text_input(WZSTDEL, 0, 4, 1, 1, b"x", b"xxxx"),
    "wzstdel_long_tail": text_input(WZSTDEL, 0, 127, 1, 1, b"z", b"z" * 200 + b"a"),
    "wzstdel_empty_set": text_input(WZSTDEL, 2, 5, -1, 0, b"", b"abcde"),
    "wzstjls_left": text_input(WZSTJLS, 0, ord("L"), b"  ab    "),
    "wzstjls_right": text_input(WZSTJLS, 0, ord("r"), b"  ab    "),
    "wzstjls_centre": text_input(WZSTJLS, 0, ord("C"), b"abc     "),
    "wzstjls_measure": text_input(WZSTJLS, 3, ord("x"), b"  ab    "),
    "wzstjls_blank": text_input(WZSTJLS, 0, ord("L"), b"        "),
    # zifmcma: w, d, flags, textlen, host byte, wzifmn parameter, field
    "zifmcma": text_input(ZIFMCMA, 10, 2, 0, 127, READ, 0, b"(1,234.50)"),
    "zifmcma_decorations": text_input(ZIFMCMA, 9, 0, 0, 127, READ, 0, b"$ 1,000 %"),
    "zifmcma_double_minus": text_input(ZIFMCMA, 3, 0, 0, 127, READ, 0, b"--5"),
    "zifmcma_trailing_minus": text_input(ZIFMCMA, 2, 0, 0, 127, READ, 0, b"5-"),
    "zifmcma_sign_only": text_input(ZIFMCMA, 2, 0, 0, 127, READ, 0, b"(-"),
    "zifmcma_paren_inside": text_input(ZIFMCMA, 3, 0, 0, 127, READ, 0, b"1(2"),
    "zifmcma_range": text_input(ZIFMCMA, 32, 32, 1, 127, READ, 0, b"12"),
    "zifmcma_long": text_input(ZIFMCMA, 40, 0, 0, 40, READ, 0, b"1" * 40),
    "zifmcma_fails_twice": text_input(ZIFMCMA, 3, 0, 0, 127, FAIL, 0, b"-12"),
    "zifmcma_negative_zero": text_input(ZIFMCMA, 2, 0, 0, 127, STORE, 2, b"-0", module=1),
}


# csv: delimiter (% 4: , ; tab |), quote (bit 0: " or '), chunk size - 1, then the text.
CSV_SEEDS = {
    "csv_ledger": bytes([1, 0, 6]) + 'id;text;amount\r\n1;"Kaffee; groß";"1.234,56 €"\r\n'.encode(),
    "csv_doubled_quotes": bytes([0, 0, 0]) + b'a,"say ""hi""",c\n',
    "csv_line_break": bytes([0, 0, 2]) + b'"two\r\nlines",2\n3,4',
    "csv_tabs": bytes([2, 0, 3]) + b"a\tb\n1\t\n",
    "csv_single_quote": bytes([3, 1, 1]) + b"'it''s'|x\n",
    "csv_unterminated": bytes([0, 0, 4]) + b'a,b\n1,"open\n',
    "csv_stray_quote": bytes([0, 0, 4]) + b'a,b\n1,x"y\n',
    "csv_blank_lines": bytes([0, 0, 0]) + b"a\n\n\r\n,\n",
    "csv_byte_order_mark": bytes([0, 0, 1]) + b'\xef\xbb\xbf"amount",b\n\xef\xbb\xbf1,2\n',
    "csv_lone_cr": bytes([0, 0, 2]) + b'a,b\r1,"x\ry"\r\n2,3\r',
}


DICTIONARY_HEAD = """# libFuzzer dictionary for both targets: the signs and separators the readers rewrite, the
# multi-byte separators of real locales, and every symbol the modules strip, as they look in a
# field written in UTF-8 (local symbols) or ASCII (three-letter codes). Written by
# fuzz/make_seeds.py: the symbols and codes come from the currency list and table.

open="("
close=")"
minus="-"
plus="+"
comma=","
point="."
blank=" "
apostrophe="'"
dollar="$"
percent="%"
exponent="E"
nbsp="\\xC2\\xA0"
narrow_nbsp="\\xE2\\x80\\xAF"
right_quote="\\xE2\\x80\\x99"
escape_start="<U"
eur_latin9="\\xA4"
"""


def dictionary_value(data):
    out = ""
    for b in data:
        c = chr(b)
        if c in '"\\':
            out += "\\" + c
        elif 0x20 <= b < 0x7F:
            out += c
        else:
            out += f"\\x{b:02X}"
    return '"' + out + '"'


def dictionary():
    lines = [DICTIONARY_HEAD, "# local symbols (one entry for a symbol several currencies share)"]
    seen = set()
    for code, symbol in local_symbols():
        if symbol not in seen:
            seen.add(symbol)
            lines.append(f"{code.lower()}={dictionary_value(symbol)}")
    lines += ["", "# three-letter codes"] + [f"code_{code.lower()}={dictionary_value(code.encode())}" for code in CODES]
    return ("\n".join(lines) + "\n").encode()


def files():
    """Every file this script writes, by path."""
    out = {}
    for target, seeds in (("read", READ_SEEDS), ("text", TEXT_SEEDS), ("csv", CSV_SEEDS)):
        for name, data in seeds.items():
            out[HERE / "corpus" / target / name] = data
    out[HERE / "monetary.dict"] = dictionary()
    return out


if __name__ == "__main__":
    wanted = files()
    if sys.argv[1:] == ["--check"]:
        stale = [p for p, data in wanted.items() if not p.exists() or p.read_bytes() != data]
        for p in stale:
            print(f"{p.relative_to(HERE.parent)} differs from what fuzz/make_seeds.py writes", file=sys.stderr)
        if stale:
            print("run: /usr/bin/python3 fuzz/make_seeds.py", file=sys.stderr)
        sys.exit(1 if stale else 0)
    for p, data in wanted.items():
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_bytes(data)
    print(f"{len(wanted)} files written")

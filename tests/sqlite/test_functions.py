"""monread, monread_minor_units and the two tables through Python's sqlite3 module."""

import re
import sqlite3
import subprocess
from pathlib import Path

import pytest

from conftest import one, open_with_extension

# amount, format, locale, options: value, minor units
READS = [
    ("1.234,56 €", "NLMNLEUR", "de_DE.UTF-8", "", 1234.56, 123456),
    ("1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", "strict", 1.23456, None),
    ("1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", "lenient", None, None),
    ("€1,234.56", "NLMNLEUR", None, "auto", 1234.56, 123456),
    ("USD 1,234.56-", "NLMNIUSD", "en_US.UTF-8", "Lenient", -1234.56, -123456),
    ("12,50 CR", "NLMNIEUR", "de_DE.UTF-8", "bank_markers", 12.5, 1250),
    ("12,50 DR", "NLMNIEUR", "de_DE.UTF-8", "strict,bank_markers", -12.5, -1250),
    ("￥1,235", "NLMNLJPY", "ja_JP.UTF-8", "", 1235.0, 1235),
    ("1 234,56 €", "NLMNLEUR", "fr_FR.UTF-8", "", 1234.56, 123456),
    ("CHF 1'234.50", "NLMNICHF", "de_CH.UTF-8", "", 1234.5, 123450),
    ("R$ 1.234,56", "NLMNLBRL", "pt_BR.UTF-8", "", 1234.56, 123456),
    ("", "NLMNLEUR", "de_DE.UTF-8", "", None, None),
    ("   ", "NLMNLEUR", "de_DE.UTF-8", "", None, None),
    ("nichts", "NLMNLEUR", "de_DE.UTF-8", "", None, None),
    ("$5 $100.00", "NLMNLUSD", "en_US.UTF-8", "", None, None),
]


@pytest.mark.parametrize("amount, format, locale, options, value, units", READS)
def test_reads_in_locales_and_modes(db, amount, format, locale, options, value, units):
    row = db.execute("SELECT monread(?1, ?2, ?3, ?4), typeof(monread(?1, ?2, ?3, ?4)), "
                     "monread_minor_units(?1, ?2, ?3, ?4), typeof(monread_minor_units(?1, ?2, ?3, ?4))",
                     (amount, format, locale, options)).fetchone()
    assert row == (value, "null" if value is None else "real", units, "null" if units is None else "integer")


def test_the_three_argument_form_is_the_lenient_read(db):
    for amount, format, locale, options, value, _ in READS:
        if options == "" and locale:
            assert one(db, "SELECT monread(?, ?, ?)", amount, format, locale) == value


def test_a_null_amount_is_null_whatever_the_other_arguments(db):
    assert one(db, "SELECT monread(NULL, 'NLMNLEUX', 'xx')") is None
    assert one(db, "SELECT monread_minor_units(NULL, 'NLMNLEUR')") is None


ERRORS = [
    ("SELECT monread('1', 'NLMNLEUX', 'de_DE.UTF-8')", 'unknown input format "NLMNLEUX" (closest: NLMNLEUR)'),
    ("SELECT monread_minor_units('1', 'NLMNLEUR0.', 'de_DE.UTF-8')", "width 0 is out of range"),
    ("SELECT monread('1', 'NLMNLEUR', 'xx_YY.UTF-8')", 'locale "xx_YY.UTF-8" is not available'),
    ("SELECT monread('1', 'NLMNLEUR', 'de_DE.UTF-8', 'lenient, quick')", 'unknown read option "quick"'),
    ("SELECT monread('1', 'NLMNLEUR', 'de_DE.UTF-8', 'strict, auto')", 'two read modes, "strict" and "auto"'),
    ("SELECT monread('1', 'NLMNLEUR', NULL)", "the locale is NULL or empty"),
    ("SELECT monread('1', 'NLMNLEUR', '', 'strict')", "the locale is NULL or empty"),
    ("SELECT monread('1', NULL)", "the input format is NULL"),
    ("SELECT monread('1', 'NLMNLEUR', 'de_DE.UTF-8', NULL)", "the read options are NULL"),
    ("SELECT * FROM monread_explain('1', 'NLMNLEUX', 'de_DE.UTF-8')", 'unknown input format "NLMNLEUX"'),
    ("SELECT * FROM monread_explain('1', 'NLMNLEUR', 'de_DE.UTF-8', 'fast')", 'unknown read option "fast"'),
    ("SELECT * FROM monread_explain WHERE amount = '1'", "monread_explain needs an amount and an input format"),
]


@pytest.mark.parametrize("sql, message", ERRORS)
def test_errors_are_sql_errors_with_the_apis_message(db, sql, message):
    with pytest.raises(sqlite3.OperationalError, match=re.escape(message)):
        db.execute(sql).fetchall()
    assert one(db, "SELECT monread('5 €', 'NLMNLEUR', 'de_DE.UTF-8')") == 5.0  # and the connection reads on


def test_a_statement_run_again_with_other_arguments_resolves_them_again(db):
    # The same prepared statement (Python keeps it): what a constant argument resolved to is
    # kept only while the statement runs with it.
    sql = "SELECT monread(?, ?, ?, ?)"
    assert one(db, sql, "1.234,56 €", "NLMNLEUR", "de_DE.UTF-8", "") == 1234.56
    assert one(db, sql, "$1,234.56", "NLMNLUSD", "en_US.UTF-8", "") == 1234.56
    assert one(db, sql, "1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", "") is None
    assert one(db, sql, "1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", "strict") == 1.23456
    assert one(db, sql, "1,234.56 €", "NLMNLEUR", "", "auto") == 1234.56
    assert one(db, sql, "1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", "") is None


def test_arguments_that_change_from_row_to_row(db):
    db.execute("CREATE TABLE t(amount, format, locale, options)")
    rows = [("1.234,56 €", "NLMNLEUR", "de_DE.UTF-8", ""), ("$1,234.56", "NLMNLUSD", "en_US.UTF-8", ""),
            ("1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", "auto"), ("1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", ""),
            ("1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", "strict"), ("1.234,56 €", "NLMNLEUR", "en_US.UTF-8", "")] * 3
    db.executemany("INSERT INTO t VALUES (?, ?, ?, ?)", rows)
    got = [r[0] for r in db.execute("SELECT monread(amount, format, locale, options) FROM t ORDER BY rowid")]
    assert got == [1234.56, 1234.56, 1234.56, None, 1.23456, None] * 3
    # The locale constant and the mode not: automatic rows consult no locale, the others this one.
    got = [r[0] for r in db.execute("SELECT monread(amount, format, 'de_DE.UTF-8', options) FROM t ORDER BY rowid")]
    assert got == [1234.56, None, 1234.56, None, 1.23456, 1234.56] * 3


def test_the_two_argument_form_reads_in_the_environments_locale_on_every_row(db, monkeypatch):
    sql = "SELECT monread(?, 'NLMNLEUR'), monread_minor_units(?, 'NLMNLEUR')"
    for variable in ("LC_ALL", "LC_MONETARY", "LANG"):
        monkeypatch.delenv(variable, raising=False)
    monkeypatch.setenv("LC_MONETARY", "de_DE.UTF-8")
    assert db.execute(sql, ("1.234,56 €",) * 2).fetchone() == (1234.56, 123456)
    monkeypatch.setenv("LC_ALL", "en_US.UTF-8")
    assert db.execute(sql, ("1.234,56 €",) * 2).fetchone() == (None, None)
    monkeypatch.setenv("LC_ALL", "xx_YY.UTF-8")
    with pytest.raises(sqlite3.OperationalError, match='locale "xx_YY.UTF-8" is not available'):
        db.execute(sql, ("1",) * 2).fetchone()


def test_the_explanation_is_the_read(db):
    rows = db.execute("SELECT step, stage, item, content, hex, status "
                      "FROM monread_explain('−1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8')").fetchall()
    assert [r[0] for r in rows] == list(range(1, len(rows) + 1))
    assert rows[0][1:5] == ("field", "15 bytes", "−1.234,56 €", "E2 88 92 31 2E 32 33 34 2C 35 36 20 E2 82 AC")
    assert rows[1][2].startswith("NLMNLEUR (w 8, d 2), locale de_DE.UTF-8")  # the prepared text's width
    assert [r[1] for r in rows[2:4]] == ["mode", "prepared"]
    assert rows[-1][1:4] == ("result", "a number", "-1234.56")
    assert float(rows[-1][3]) == one(db, "SELECT monread('−1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8')")
    # The two-argument form reads in the environment's locale, the options argument as monread's.
    stages = [r[0] for r in db.execute("SELECT stage FROM monread_explain('12', 'NLMNLEUR', NULL, 'auto')")]
    assert stages[0] == "field" and "mode" in stages and stages[-1] == "result"


def test_the_formats_table_is_the_runtimes(db, build_dir, source_dir):
    rows = db.execute("SELECT name, currency, module, min_width, max_width, default_width, default_decimals "
                      "FROM monread_formats").fetchall()
    listing = subprocess.run([build_dir / "bin" / "monread", "--list"], check=True, capture_output=True,
                             text=True).stdout.splitlines()[1:]
    assert [(r[0], str(r[5]), str(r[6]), r[2]) for r in rows] == [tuple(line.split()) for line in listing]
    currencies = re.findall(r"^CURRENCY\((\w+),", (source_dir / "modules/currency/currency_list.def").read_text(), re.M)
    assert len(rows) == 2 * len(currencies)
    assert {(r[1], r[2]) for r in rows} == {(c, m) for c in currencies for m in ("monrdloc", "monrdint")}
    assert all(r[0].endswith(r[1]) and r[3] == 1 and r[4] == 32 for r in rows)


def test_the_extension_stays_loaded_when_its_connection_closes(extension):
    # SQLite unloads an extension when the connection that loaded it closes. Unloaded, it would
    # take libmonrd with it while the modules, which the process's runtime entered, stay loaded
    # with a host block that is gone; and a copy loaded again would make a runtime of its own.
    for _ in range(3):
        connection = open_with_extension(extension)
        assert one(connection, "SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8')") == 1234.56
        assert one(connection, "SELECT count(*) FROM monread_formats") > 0
        connection.close()
        maps = Path("/proc/self/maps").read_text()
        assert f"{extension}.so" in maps and "/libmonrd.so." in maps


# amount, locale, options, default currency: value, currency (the arguments change from row to row)
ANY_ROWS = [
    ("$5.00", "en_US.UTF-8", "", None, 5.0, "USD"),
    ("$5.00", "en_AU.UTF-8", "", None, 5.0, "AUD"),
    ("$5.00", None, "", None, None, None),
    ("$5.00", "", "lenient", "cad", 5.0, "CAD"),
    ("12", None, "auto", "EUR", 12.0, "EUR"),
    ("1.234,56 €", "en_US.UTF-8", "", None, None, None),
    ("1.234,56 €", None, "", None, 1234.56, "EUR"),
    ("5 € $3", None, "", "USD", None, None),
]


def test_reads_of_any_currency_whose_arguments_change_from_row_to_row(db):
    db.execute("CREATE TABLE t(amount, locale, options, currency)")
    db.executemany("INSERT INTO t VALUES (?, ?, ?, ?)", [row[:4] for row in ANY_ROWS])
    got = db.execute("SELECT monread_any_value(amount, locale, options, currency), "
                     "monread_any_currency(amount, locale, options, currency) FROM t ORDER BY rowid").fetchall()
    assert got == [row[4:] for row in ANY_ROWS]

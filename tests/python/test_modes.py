"""Lenient and automatic reads from Python, and their guard: no mode may give a wrong number."""

import numpy as np
import pandas as pd
import pytest

import monrd

DE, US, FR = "de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"

# (input format, locale or None for "auto", mode, field, value): text as other software writes it.
PREPARED = [
    ("NLMNLEUR", DE, "lenient", "1.234,56\u00a0€", 1234.56),
    ("NLMNIEUR", DE, "lenient", "1.234,56 €", 1234.56),
    ("NLMNLEUR", FR, "lenient", "\u22121\u00a0234,56\u00a0€", -1234.56),
    ("NLMNIUSD", None, "auto", "USD 1,234.56", 1234.56),
    ("NLMNLEUR", None, "auto", "1.234,56 €", 1234.56),
    ("NLMNLJPY", None, "auto", "￥1,235", 1235.0),
]


@pytest.mark.parametrize("fmt, locale, mode, field, expected", PREPARED)
def test_prepared_reads(fmt, locale, mode, field, expected):
    assert monrd.read([field], fmt, locale=locale, mode=mode)[0] == expected


def test_bank_markers():
    got = monrd.read(["1.234,56 DR", "5,00 CR"], "NLMNLEUR", locale=DE, mode="lenient",
                     bank_markers=True)
    np.testing.assert_array_equal(got, [-1234.56, 5.0])


def amounts(locale):
    """Amounts as the locale writes them, and their values."""
    cents = np.random.default_rng(7).integers(1, 10**9, 2000) * np.random.default_rng(8).choice([1, -1], 2000)
    texts, values = [], []
    for c in cents.tolist():
        whole, frac = divmod(abs(c), 100)
        grouped = f"{whole:,}"
        if locale == DE:
            text = grouped.replace(",", ".") + f",{frac:02d} €"
        else:
            text = "$" + grouped + f".{frac:02d}"
        texts.append(("-" if c < 0 else "") + text)
        values.append(c / 100)
    return texts, np.array(values)


@pytest.mark.parametrize("written_in, read_in, fmt", [(DE, US, "NLMNLEUR"), (US, DE, "NLMNLUSD")])
@pytest.mark.parametrize("mode", ["lenient", "auto"])
def test_the_wrong_locale_gives_no_wrong_value(written_in, read_in, fmt, mode):
    texts, values = amounts(written_in)
    got = monrd.read(texts, fmt, locale=None if mode == "auto" else read_in, mode=mode)
    read = ~np.isnan(got)
    assert np.array_equal(got[read], values[read]), "a prepared read gave a wrong number"


def test_a_refused_field_is_reported_as_refused():
    with pytest.raises(monrd.ReadError, match="did not read: refused"):
        monrd.read(["256.216,39 €"], "NLMNLEUR", locale=US, mode="lenient", errors="raise")


def test_explain_shows_the_mode():
    e = monrd.explain("256.216,39 €", "NLMNLEUR", locale=US, mode="lenient")
    assert e["mode"] == "lenient" and e["missing"] == "refused" and e["guard_reason"]


def test_modes_keep_the_series():
    s = pd.Series(["1.234,56 €"], index=["x"])
    assert monrd.read(s, "NLMNLEUR", mode="auto").index.tolist() == ["x"]

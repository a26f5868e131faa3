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


def test_the_modes_and_options_of_the_librarys_one_table():
    # "automatic" is the API's name of "auto": every door takes both, in any case.
    assert monrd.read("€1,234.56", "NLMNLEUR", mode="automatic") == 1234.56
    assert monrd.read("€1,234.56", "NLMNLEUR", mode="AUTO") == 1234.56
    assert monrd.explain("1.234,56 €", "NLMNLEUR", locale="de_DE.UTF-8", mode="Strict")["mode"] == "strict"
    e = monrd.explain("1.234,56 DR", "NLMNLEUR", locale="de_DE.UTF-8", bank_markers=True)
    assert e["settings"] == "lenient, bank_markers" and e["value"] == -1234.56
    # An option set False is as good as left out.
    assert np.isnan(monrd.read("1.234,56 DR", "NLMNLEUR", locale="de_DE.UTF-8", bank_markers=False))


@pytest.mark.parametrize("call, error, message", [
    (lambda: monrd.read("1 €", "NLMNLEUR", locale="de_DE.UTF-8", mode="fuzzy"), ValueError, "mode: one of"),
    (lambda: monrd.read("1 €", "NLMNLEUR", locale="de_DE.UTF-8", mode="bank_markers"), ValueError, "mode: one of"),
    (lambda: monrd.read("1 €", "NLMNLEUR", locale="de_DE.UTF-8", bank_marker=True), TypeError, "the read options are bank_markers"),
    (lambda: monrd.read("1 €", "NLMNLEUR", locale="de_DE.UTF-8", bank_markers="yes"), TypeError, "True or False"),
    (lambda: monrd.read_minor_units(["1 €"], "NLMNLEUR", locale="de_DE.UTF-8", strict=True), TypeError, "unexpected keyword argument 'strict'"),
    (lambda: monrd.explain("1 €", "NLMNLEUR", mode=3), TypeError, "mode: a str"),
])
def test_bad_modes_and_options_are_refused_before_any_read(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_explain_gives_the_steps_every_door_shows():
    e = monrd.explain("12 EUR", "NLMNIEUR", locale="de_DE.UTF-8", mode="strict")
    stages = [step["stage"] for step in e["steps"]]
    assert stages[:2] == ["field", "input format"] and stages[-1] == "result"
    assert "symbol" in stages and stages.count("convention") == len(e["conventions"])
    field = e["steps"][0]
    assert field["content"] == "12 EUR" and field["bytes"] == b"12 EUR" and field["status"] is None
    assert e["steps"][-1]["content"] == "12"


def test_the_options_are_documented_from_the_table():
    for name, is_mode, summary in monrd._monrd.read_settings():
        if not is_mode:
            assert name in monrd.read.__doc__ and summary in monrd.read.__doc__

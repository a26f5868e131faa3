"""monrd.read_any, monrd.explain_any and monrd.dask.read_any: the value and the currency of
each field of a mixed column, in the kind of the caller's input."""

import numpy as np
import pandas as pd
import pytest

import monrd

MIXED = ["1.234,56 €", "USD 1,234.56-", "CHF 99.–", "$5.00", "5,00 kr", "¥1,200", "12", "5 € $3",
         "", None, "n/a"]
# Without a locale: the conventions from each field; a shared form or no form is refused.
VALUES = [1234.56, -1234.56, 99.0, np.nan, np.nan, np.nan, np.nan, np.nan, np.nan, np.nan, np.nan]
CURRENCIES = ["EUR", "USD", "CHF", None, None, None, None, None, None, None, None]


def test_a_list_gives_two_arrays():
    values, currencies = monrd.read_any(MIXED)
    assert values.dtype == np.float64 and currencies.dtype == object
    np.testing.assert_array_equal(values, VALUES)
    assert list(currencies) == CURRENCIES


def test_a_series_gives_a_frame_with_its_index():
    s = pd.Series(MIXED, index=[f"r{i}" for i in range(len(MIXED))], name="amount")
    frame = monrd.read_any(s)
    assert list(frame.columns) == ["value", "currency"]
    assert list(frame.index) == list(s.index)
    assert frame["value"].dtype == np.float64
    np.testing.assert_array_equal(frame["value"].to_numpy(), VALUES)
    assert [None if pd.isna(c) else c for c in frame["currency"]] == CURRENCIES


def test_an_array_keeps_its_shape_and_one_str_gives_a_pair():
    values, currencies = monrd.read_any(np.array([["5 €", "GBP 2"], ["x", "CHF 3"]]))
    assert values.shape == currencies.shape == (2, 2)
    assert currencies.tolist() == [["EUR", "GBP"], [None, "CHF"]]
    assert monrd.read_any("1.234,56 €") == (1234.56, "EUR")
    assert monrd.read_any("$5") == (pytest.approx(np.nan, nan_ok=True), None)


@pytest.mark.parametrize("field, locale, default, expected", [
    ("$5.00", "en_US.UTF-8", None, (5.0, "USD")),
    ("$5.00", "en_AU.UTF-8", None, (5.0, "AUD")),
    ("¥1,200", "ja_JP.UTF-8", None, (1200.0, "JPY")),
    ("¥1,200", "zh_CN.UTF-8", None, (1200.0, "CNY")),
    ("5,00 kr", "sv_SE.UTF-8", None, (5.0, "SEK")),
    ("$5.00", "en_AU.UTF-8", "CAD", (5.0, "CAD")),   # the caller knows the data: before the locale
    ("12", None, "eur", (12.0, "EUR")),               # a field without a form
    ("5 € USD", None, "USD", (None, None)),           # two currencies: refused whatever the default
])
def test_shared_forms_decided_by_the_default_currency_then_the_locale(field, locale, default, expected):
    value, currency = monrd.read_any(field, locale, default_currency=default)
    if expected[0] is None:
        assert np.isnan(value) and currency is None
    else:
        assert (value, currency) == expected


def test_errors_raise_names_the_field_and_why():
    with pytest.raises(monrd.ReadError) as failure:
        monrd.read_any(pd.Series(["5 €", "$5"], index=["a", "b"]), errors="raise")
    assert failure.value.position == 1 and failure.value.label == "b"
    assert failure.value.reason.startswith("refused: «$» could be AUD, CAD")
    # Missing values stay missing.
    values, _ = monrd.read_any(["5 €", None], errors="raise")
    assert values[0] == 5 and np.isnan(values[1])


@pytest.mark.parametrize("call, error", [
    (lambda: monrd.read_any(["5 €"], mode="strict"), ValueError),
    (lambda: monrd.read_any(["5 €"], default_currency="XYZ"), ValueError),
    (lambda: monrd.read_any(["5 €"], default_currency=1), TypeError),
    (lambda: monrd.read_any(["5 €"], "de_DE.UTF-8", mode="auto"), ValueError),
    (lambda: monrd.read_any(["5 €"], "xx_XX.UTF-8"), monrd.LocaleError),
    (lambda: monrd.read_any(["5 €"], fuzzy=True), TypeError),
    (lambda: monrd.read_any({"a": "5 €"}), TypeError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()


def test_explain_any_gives_the_forms_and_the_choice():
    e = monrd.explain_any("$5.00", "en_AU.UTF-8")
    assert e["forms"] == ["$"] and e["currency"] == "AUD" and e["input_format"] == "NLMNLAUD"
    assert "locale" in e["decided_by"]
    assert [s["stage"] for s in e["steps"]] == ["field", "locale", "form", "currency", "input format", "result"]
    refused = monrd.explain_any("$5.00")
    assert refused["missing"] == "refused" and refused["currency"] is None
    assert "USD" in refused["candidates"] and refused["refusal"]


def test_dask_gives_the_frame_of_the_single_process_read():
    dd = pytest.importorskip("dask.dataframe")
    import monrd.dask
    column = pd.Series(MIXED * 50, name="amount")
    ddf = dd.from_pandas(column.to_frame(), npartitions=4)
    lazy = monrd.dask.read_any(ddf["amount"], default_currency="USD")
    assert list(lazy.columns) == ["value", "currency"]
    got = lazy.compute()
    want = monrd.read_any(column, default_currency="USD")
    pd.testing.assert_frame_equal(got, want)
    with pytest.raises(ValueError):
        monrd.dask.read_any(ddf["amount"], mode="strict")

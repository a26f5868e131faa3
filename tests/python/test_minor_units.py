"""monrd.read_minor_units: exact integers of the input format's decimals."""

import numpy as np
import pandas as pd
import pytest

import monrd

DE = "de_DE.UTF-8"

# (input format, locale, field, units or None)
UNITS = [
    ("NLMNLEUR", DE, "1.234,50 €", 123450),
    ("NLMNLEUR", DE, "-0,01 €", -1),
    ("NLMNLEUR", DE, "9.999.999,99 €", 999999999),
    ("NLMNLJPY", "ja_JP.UTF-8", "￥1,235", 1235),        # no decimals
    ("NLMNIAED", "ar_AE.UTF-8", "AED 12", 12000),         # three decimals, none written
    ("NLMNLEUR12.3", DE, "1,2345 €", None),              # not a whole number of thousandths
    ("NLMNLEUR", DE, "x", None),
    ("NLMNLEUR", DE, "", None),
]


@pytest.mark.parametrize("fmt, locale, field, expected", UNITS)
def test_units_of_one_field(fmt, locale, field, expected):
    assert monrd.read_minor_units(field, fmt, locale=locale) == expected


def test_cents_are_exact_where_floats_are_not():
    # 0.29 * 100 is 28.999999999999996 as a double; its cents are still 29.
    fields = [f"{c // 100},{c % 100:02d} €" for c in range(0, 100000, 7)]
    got = monrd.read_minor_units(fields, "NLMNLEUR", locale=DE)
    np.testing.assert_array_equal(got.filled(-1), np.arange(0, 100000, 7))


def test_masked_array_for_lists_and_arrays():
    got = monrd.read_minor_units(np.array(["1,50 €", "x", ""]), "NLMNLEUR", locale=DE)
    assert isinstance(got, np.ma.MaskedArray) and got.dtype == np.int64
    assert got.mask.tolist() == [False, True, True] and got[0] == 150


def test_nullable_int64_series_for_a_series():
    s = pd.Series(["1,50 €", None, "2 €"], index=["a", "b", "c"], name="amount")
    got = monrd.read_minor_units(s, "NLMNLEUR", locale=DE)
    assert str(got.dtype) == "Int64" and got.name == "amount" and list(got.index) == ["a", "b", "c"]
    assert got.tolist() == [150, pd.NA, 200]


def test_raise_says_when_units_are_not_exact():
    with pytest.raises(monrd.ReadError, match=r"field 1 \('1,2345 €'\) did not read: not exact in minor units"):
        monrd.read_minor_units(["1 €", "1,2345 €"], "NLMNLEUR12.3", locale=DE, mode="strict", errors="raise")
    # Guarded, more places than the currency has are refused; fewer decimals than it has can
    # still leave an amount that is not a whole number of units.
    with pytest.raises(monrd.ReadError, match=r"field 1 \('1,2345 €'\) did not read: refused"):
        monrd.read_minor_units(["1 €", "1,2345 €"], "NLMNLEUR12.3", locale=DE, errors="raise")
    with pytest.raises(monrd.ReadError, match=r"field 1 \('1,25 €'\) did not read: not exact in minor units"):
        monrd.read_minor_units(["1 €", "1,25 €"], "NLMNLEUR12.1", locale=DE, errors="raise")
